// A build without picture codecs: JPEG entries and PNG files are refused.
#include "resutil/writer/GraphicCodecs.h"

namespace vistello {

bool EncodeJpegFile(const GraphicPicture&, int, std::vector<std::uint8_t>&) { return false; }

bool ReadPngPicture(const std::string& path, GraphicPicture&, std::string& error) {
  error = path + ": PNG files are not read in this build";
  return false;
}

bool WritePngBgra(const std::string& path, int, int, const std::uint8_t*, std::int64_t, std::string& error) {
  error = path + ": PNG files are not written in this build";
  return false;
}

}  // namespace vistello
