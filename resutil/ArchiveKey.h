// Key material of an archive, built at run time from numbers in its trailer.
#pragma once

#include <array>
#include <cstdint>

namespace vistello {

struct ArchiveKey {
  std::array<std::uint8_t, 32> key{};          // AES-256 key
  std::array<std::uint8_t, 16> counterBase{};  // counter base for SetMode
};

// Seeds SubtractiveRandom with `seed`; 8 draws form the key and 4 more the counter
// base, each draw stored as a little-endian 32-bit word.
ArchiveKey DeriveArchiveKey(std::int32_t seed);

// The first non-zero value among draws 33, 65, 97, ... after seeding with `seed`.
// Gives up with 0 (which matches no stored check word) should a seed never yield one.
std::uint32_t CheckWordFor(std::int32_t seed);

}  // namespace vistello
