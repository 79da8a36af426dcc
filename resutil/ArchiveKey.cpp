#include "resutil/ArchiveKey.h"

#include "resutil/SubtractiveRandom.h"

namespace vistello {

namespace {

void StoreLe32(std::uint8_t* p, std::int32_t value) {
  const auto v = static_cast<std::uint32_t>(value);
  p[0] = static_cast<std::uint8_t>(v);
  p[1] = static_cast<std::uint8_t>(v >> 8);
  p[2] = static_cast<std::uint8_t>(v >> 16);
  p[3] = static_cast<std::uint8_t>(v >> 24);
}

}  // namespace

ArchiveKey DeriveArchiveKey(std::int32_t seed) {
  SubtractiveRandom random;
  random.SeedRandom(seed);
  ArchiveKey result;
  for (int i = 0; i < 8; ++i) StoreLe32(result.key.data() + 4 * i, random.Draw());
  for (int i = 0; i < 4; ++i) StoreLe32(result.counterBase.data() + 4 * i, random.Draw());
  return result;
}

std::uint32_t CheckWordFor(std::int32_t seed) {
  SubtractiveRandom random;
  random.SeedRandom(seed);
  // The check word comes from the archive, so the search is bounded.
  constexpr int kMaxTries = 1 << 16;
  for (int attempt = 0; attempt < kMaxTries; ++attempt) {
    for (int i = 0; i < 32; ++i) random.Draw();
    const std::int32_t value = random.Draw();
    if (value != 0) return static_cast<std::uint32_t>(value);
  }
  return 0;
}

}  // namespace vistello
