// Writes well-formed archives into the folder given, as seeds for fuzz_archive.
#include <string>

#include "resutil/writer/ArchiveWriter.h"
#include "resutil/writer/LzssEncoder.h"

using namespace vistello;

// Writes eight archives, from 2 seeds, 2 check-word settings and 2 layouts, each holding one entry
// per mode from 0 to 3.
int main(int argc, char** argv) {
  if (argc != 2) return 2;
  const std::string dir = argv[1];
  int n = 0;
  for (std::uint32_t seed : {0u, 77u}) {
    for (bool checkWord : {false, true}) {
      for (std::uint8_t layout : {std::uint8_t{0}, std::uint8_t{13}}) {
        ArchiveWriter writer({.keySeed = seed, .layout = layout, .checkWord = checkWord});
        const int skins = writer.AddType(FourCC("Skin"));
        const int graphics = writer.AddType(FourCC("CCGf"));
        for (std::uint8_t mode = 0; mode < 4; ++mode) {
          std::vector<std::uint8_t> raw(600 + 300 * mode);
          // Runs of seven equal bytes scaled by the mode give the encoder repeats to match; for
          // mode 0 the content is all zeros.
          for (std::size_t i = 0; i < raw.size(); ++i) raw[i] = static_cast<std::uint8_t>((i / 7) * mode);
          ArchiveEntry e{.id = mode, .mode = mode};
          e.content = LzssEncode(raw.data(), raw.size());
          e.subChunks.push_back({FourCC("NAME"), {'s', 'k', 'i', 'n', 0}, mode});
          // Each entry's tail is as long as its mode number, from none up to three 0xAB bytes.
          e.tail.assign(mode, 0xAB);
          // Odd modes go to the Skin type and even modes to the graphic type.
          writer.AddEntry(mode % 2 ? skins : graphics, e);
        }
        if (!WriteArchiveFile(dir + "/seed" + std::to_string(n++) + ".brsc", writer.Build())) return 1;
      }
    }
  }
  return 0;
}
