// Writes seeds for fuzz_graphic into the folder given: a flag byte and a
// writer-made graphic entry of each storage kind and depth.
#include <cstdio>
#include <string>
#include <vector>

#include "resutil/writer/GraphicWriter.h"

using namespace vistello;

// Returns 2 without exactly one folder argument, 1 as soon as a seed cannot be written, and 0
// otherwise.
int main(int argc, char** argv) {
  if (argc != 2) return 2;
  const std::string dir = argv[1];
  int n = 0;
  // Each seed is the flag byte followed by the entry content, in files named seed0, seed1 and so
  // on; a failed open, short write or failed close counts as failure.
  auto write = [&](std::uint8_t flags, const std::vector<std::uint8_t>& content) {
    const std::string path = dir + "/seed" + std::to_string(n++);
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) return false;
    std::fputc(flags, f);
    const bool ok = std::fwrite(content.data(), 1, content.size(), f) == content.size();
    return std::fclose(f) == 0 && ok;
  };
  for (int depth : {1, 2, 4, 8, 15, 16, 24, 32}) {
    // The width varies with depth, so rows end at different bit offsets: depth 1 gives width 6 and
    // depth 24 gives width 8.
    GraphicPicture p = MakeGraphicPicture(5 + depth % 7, 3, depth);
    for (std::size_t i = 0; i < p.rows.size(); ++i) p.rows[i] = static_cast<std::uint8_t>(i * 37 / 5);
    // Paletted depths get 1 << depth colours, except depth 8, which gets 260.
    if (depth <= 8) p.palette.assign(depth == 8 ? 260 : (1u << depth), 0x00406080);
    for (GraphicStorage s : {GraphicStorage::Plain, GraphicStorage::Lzss}) {
      // Odd depths set flag bit 0, which makes fuzz_graphic load them with force32.
      if (!write(depth % 2 == 0 ? 0 : 1, BuildGraphicEntry(p, s))) return 1;
      if (!write(0x51, BuildGraphicEntry(p, s))) return 1;  // force32, enciphered mode 2
    }
  }
  GraphicPicture photo = MakeGraphicPicture(24, 16, 24);
  for (std::size_t i = 0; i < photo.rows.size(); ++i) photo.rows[i] = static_cast<std::uint8_t>(i * i / 97);
  for (int quality : {20, 90}) {
    if (!write(0, BuildGraphicEntry(photo, GraphicStorage::Jpeg, quality))) return 1;
    // 0x71 sets force32 and the nonzero key seed, and its bits 5 and 6 give mode 3.
    if (!write(0x71, BuildGraphicEntry(photo, GraphicStorage::Jpeg, quality))) return 1;
  }
  return 0;
}
