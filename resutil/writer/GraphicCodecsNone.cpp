// A build without libpng: PNG files are refused (JPEG entries are written by
// platform/win32/JpegEncoderWic.cpp).
#include "resutil/writer/GraphicCodecs.h"

namespace vistello {

bool ReadPngPicture(const std::string& path, GraphicPicture&, std::string& error) {
  error = path + ": PNG files are not read in this build";
  return false;
}

bool ReadPngSize(const std::string& path, std::uint32_t&, std::uint32_t&, std::string& error) {
  error = path + ": PNG files are not read in this build";
  return false;
}

bool WritePngBgra(const std::string& path, int, int, const std::uint8_t*, std::int64_t, std::string& error) {
  error = path + ": PNG files are not written in this build";
  return false;
}

}  // namespace vistello
