/*
 * Turns a 32-bit seed from an archive trailer into AES-256 key material and a check word, both
 * drawn from a SubtractiveRandom seeded with that seed. Each function seeds its own generator, so
 * results depend only on the seed and calls are repeatable.
 */
#include "resutil/ArchiveKey.h"

#include "resutil/Bytes.h"
#include "resutil/SubtractiveRandom.h"

namespace vistello {

ArchiveKey DeriveArchiveKey(std::int32_t seed) {
  SubtractiveRandom random;
  random.SeedRandom(seed);
  ArchiveKey result;
  for (int i = 0; i < 8; ++i) StoreU32(result.key.data() + 4 * i, static_cast<std::uint32_t>(random.Draw()));
  for (int i = 0; i < 4; ++i) StoreU32(result.counterBase.data() + 4 * i, static_cast<std::uint32_t>(random.Draw()));
  return result;
}

std::uint32_t CheckWordFor(std::int32_t seed) {
  SubtractiveRandom random;
  random.SeedRandom(seed);
  // The check word comes from the archive, so the search is bounded.
  constexpr int kMaxTries = 1 << 16;
  // Each attempt discards 32 draws and tests the 33rd; zero values are passed over so that 0 can
  // signal failure.
  for (int attempt = 0; attempt < kMaxTries; ++attempt) {
    for (int i = 0; i < 32; ++i) random.Draw();
    const std::int32_t value = random.Draw();
    if (value != 0) return static_cast<std::uint32_t>(value);
  }
  return 0;
}

}  // namespace vistello
