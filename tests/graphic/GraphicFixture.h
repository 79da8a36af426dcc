// Test helpers: graphic entries in archives written by the project's writer.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "resutil/ResArchive.h"
#include "resutil/writer/ArchiveWriter.h"
#include "resutil/writer/GraphicWriter.h"

namespace vistello::testing {

using Bytes = std::vector<std::uint8_t>;

struct Crypt {
  std::uint32_t keySeed = 0;
  std::uint8_t mode = 0;
};
inline void PrintTo(const Crypt& c, std::ostream* os) { *os << "seed " << c.keySeed << " mode " << int{c.mode}; }

// A scratch file per test, removed with the object.
class ScratchFile {
 public:
  explicit ScratchFile(const std::string& suffix) {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = "graphic-" + std::string(info->test_suite_name()) + "-" + info->name() + suffix;
    for (char& c : name) c = (c == '/' ? '_' : c);
    path_ = (std::filesystem::path(::testing::TempDir()) / name).string();
  }
  ~ScratchFile() { std::filesystem::remove(path_); }
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

// Writes an archive whose CCGf type holds `contents` as entries 0, 1, ... (ids
// 1, 2, ...) and opens it.
class GraphicArchive {
 public:
  explicit GraphicArchive(const std::vector<Bytes>& contents, Crypt crypt = {}) : file_(".brsc") {
    ArchiveWriter writer({.keySeed = crypt.keySeed});
    const int type = writer.AddType(FourCC("CCGf"));
    std::uint32_t id = 1;
    for (const Bytes& c : contents) writer.AddEntry(type, ArchiveEntry{.id = id++, .mode = crypt.mode, .content = c});
    EXPECT_TRUE(WriteArchiveFile(file_.Path(), writer.Build()));
    EXPECT_EQ(OpenArchive(archive_, file_.Path(), kArchiveOwnerTag, kArchiveMagic), kStatusOk);
  }
  ResArchive& Archive() { return archive_; }
  const std::string& Path() const { return file_.Path(); }

 private:
  ScratchFile file_;
  ResArchive archive_;
};

inline Bytes Noise(std::size_t n, std::uint32_t seed) {
  Bytes b(n);
  std::uint32_t x = seed * 2654435761u + 7;
  for (auto& v : b) {
    x = x * 1103515245u + 12345u;
    v = static_cast<std::uint8_t>(x >> 16);
  }
  return b;
}

// A picture with noisy rows (runs of repeated bytes so that LZSS has matches)
// and, for indexed depths, a palette of every index.
inline GraphicPicture NoisyPicture(int width, int height, int depth, std::uint32_t seed) {
  GraphicPicture p = MakeGraphicPicture(width, height, depth);
  const Bytes noise = Noise(p.rows.size(), seed);
  for (std::size_t i = 0; i < p.rows.size(); ++i) p.rows[i] = (i / 7) % 3 == 0 ? 0x5A : noise[i];
  if (depth <= 8) {
    for (int i = 0; i < (1 << depth); ++i) p.palette.push_back((0x010203u * static_cast<std::uint32_t>(i) ^ 0x00806040u) & 0xFFFFFFu);
  }
  return p;
}

}  // namespace vistello::testing
