// LoadGraphic over arbitrary graphic entry content: every storage kind (the
// JPEG decoder included), depth and conversion. The first input byte picks the
// call and the entry's encryption; the rest is the entry's content, stored in
// a writer-made archive on a scratch file.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "render/DirectBmp.h"
#include "resutil/ResArchive.h"
#include "resutil/writer/ArchiveWriter.h"
#include "skin/Graphic.h"

using namespace vistello;

namespace {

const std::string& ScratchFile() {
  static const std::string path = [] {
    const char* dir = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    return std::string(dir) + "/fuzz_graphic_" + std::to_string(getpid()) + ".brsc";
  }();
  return path;
}

// Reads every byte of the picture, so that a wrong row table or stride shows.
unsigned Touch(const DirectBmp& b) {
  unsigned sum = 0;
  const std::int64_t used = b.Depth() == 0 ? 0 : (std::int64_t{b.Width()} * b.Depth() + 7) / 8;
  for (int y = 0; y < b.Height(); ++y) {
    const std::uint8_t* row = b.Row(y);
    for (std::int64_t x = 0; x < used; ++x) sum += row[x];
  }
  return sum;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const std::uint8_t flags = data[0];
  const bool force32 = flags & 1;
  const bool headerOnly = (flags & 0x0E) == 0x0E;  // rarely: it reads nothing past the header
  ArchiveWriter writer({.keySeed = (flags & 0x10) != 0 ? 4242u : 0u});
  const int type = writer.AddType(FourCC("CCGf"));
  writer.AddEntry(type, ArchiveEntry{.id = 1, .mode = static_cast<std::uint8_t>(flags >> 5 & 3),
                                     .content = std::vector<std::uint8_t>(data + 1, data + size)});
  if (!WriteArchiveFile(ScratchFile(), writer.Build())) return 0;
  ResArchive archive;
  if (OpenArchive(archive, ScratchFile(), kArchiveOwnerTag, kArchiveMagic) != kStatusOk) __builtin_trap();
  DirectBmp target;
  skin::GraphicHeaderBytes header{};
  static volatile unsigned sink;
  if (skin::LoadGraphic(archive, {0, 0}, target, force32, headerOnly, &header)) sink = sink + Touch(target);
  // Loading again into a used target must replace it cleanly.
  if (skin::LoadGraphic(archive, {0, 0}, target, !force32, false)) sink = sink + Touch(target);
  CloseArchive(archive);
  return 0;
}
