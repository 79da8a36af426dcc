/*
 * A subtractive random generator over a 55-value table, indexed 1..55. SeedRandom fills the table
 * from the seed (or from the clock when the seed is 0) and stirs it three times. Draw then hands
 * out entries 1..55 in order and refreshes the whole table once they run out.
 */
#include "resutil/SubtractiveRandom.h"

#include <chrono>
#include <random>

namespace vistello {

namespace {

constexpr std::int32_t kModulus = 1000000000;

// Signed 32-bit subtraction with wrap-around, then one correction.
std::int32_t SubtractMod(std::int32_t a, std::int32_t b) {
  // The unsigned subtraction avoids signed overflow; one added kModulus fixes a negative
  // difference, for example 3 - 10 = -7 gives 999999993.
  auto r = static_cast<std::int32_t>(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b));
  if (r < 0) r = static_cast<std::int32_t>(static_cast<std::uint32_t>(r) + static_cast<std::uint32_t>(kModulus));
  return r;
}

std::int32_t SeedFromClock() {
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                      std::chrono::steady_clock::now().time_since_epoch())
                      .count();
  std::random_device device;
  const std::uint32_t extra = (device() % 32000u) << 14;
  const std::uint32_t s = static_cast<std::uint32_t>(ms) | extra;
  // Zero becomes 1, so a clock seed can never be 0.
  return s == 0 ? 1 : static_cast<std::int32_t>(s);
}

}  // namespace

void SubtractiveRandom::Refresh() {
  // Entries 1..24 subtract the entry 31 places later; entries 25..55 subtract the entry 24 places
  // earlier, which this pass has already updated.
  for (int i = 1; i <= 24; ++i) table_[i] = SubtractMod(table_[i], table_[i + 31]);
  for (int i = 25; i <= 55; ++i) table_[i] = SubtractMod(table_[i], table_[i - 24]);
}

void SubtractiveRandom::SeedRandom(std::int32_t seed) {
  if (seed == 0) seed = SeedFromClock();
  table_[55] = seed;
  std::int32_t a = seed;
  std::int32_t b = 1;
  for (int i = 1; i <= 54; ++i) {
    // 21 and 55 share no factor, so i = 1..54 fills each index 1..54 exactly once, and index 55
    // holds the seed.
    table_[(21 * i) % 55] = b;
    const std::int32_t c = SubtractMod(a, b);
    a = b;
    b = c;
  }
  Refresh();
  Refresh();
  Refresh();
  index_ = 55;
}

std::int32_t SubtractiveRandom::Draw() {
  // SeedRandom leaves index_ at 55, so the first Draw refreshes the table and returns table_[1].
  if (++index_ > 55) {
    Refresh();
    index_ = 1;
  }
  return table_[index_];
}

}  // namespace vistello
