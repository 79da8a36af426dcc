// Test helpers: archives written to a scratch folder with the project's writer.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "resutil/Aes.h"
#include "resutil/ArchiveKey.h"
#include "resutil/writer/ArchiveWriter.h"

namespace vistello::testing {

using Bytes = std::vector<std::uint8_t>;

class ScratchDir {
 public:
  ScratchDir() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = "resutil-" + std::string(info->test_suite_name()) + "-" + info->name();
    for (char& c : name) c = c == '/' ? '_' : c;
    path_ = std::filesystem::path(::testing::TempDir()) / name;
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  ~ScratchDir() { std::filesystem::remove_all(path_); }

  std::string Write(const std::string& name, const Bytes& bytes) const {
    const std::string p = (path_ / name).string();
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return p;
  }
  std::string Path(const std::string& name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

inline Bytes Pattern(std::size_t n, std::uint32_t seed) {
  Bytes b(n);
  std::uint32_t x = seed * 2654435761u + 1;
  for (auto& v : b) {
    x = x * 1103515245u + 12345u;
    v = static_cast<std::uint8_t>(x >> 16);
  }
  return b;
}

inline Bytes Concat(const Bytes& a, const Bytes& b) {
  Bytes out(a.size() + b.size());
  std::copy(a.begin(), a.end(), out.begin());
  std::copy(b.begin(), b.end(), out.begin() + static_cast<std::ptrdiff_t>(a.size()));
  return out;
}

// The content keystream of an archive seeded with `keySeed`.
inline Bytes Keystream(std::uint32_t keySeed, std::size_t n) {
  const ArchiveKey k = DeriveArchiveKey(static_cast<std::int32_t>(keySeed));
  AesKeyState key;
  AesCipherState cipher;
  SetKey(&key, 1, 256, k.key.data());
  SetMode(&cipher, 4, k.counterBase.data());
  Bytes ks(n, 0);
  CtrStream(&cipher, &key, ks.data(), static_cast<std::int64_t>(n), ks.data());
  return ks;
}

}  // namespace vistello::testing
