// The subtractive lagged pseudo-random generator (table of 55, lags 24 and 55,
// modulus 1,000,000,000). It derives archive keys and check words, and picks
// button-sound variants.
#pragma once

#include <array>
#include <cstdint>

namespace vistello {

class SubtractiveRandom {
 public:
  // A fixed seed gives the same sequence every time. Seed 0 is replaced by one
  // taken from the clock and a runtime random number, so it differs per run.
  // Draws stay in 0..999,999,999 only for seeds in that range: each subtraction
  // is corrected by adding the modulus at most once.
  void SeedRandom(std::int32_t seed);
  std::int32_t Draw();

 private:
  void Refresh();

  int index_ = 55;
  std::array<std::int32_t, 56> table_{};  // table_[1..55]; [0] unused
};

}  // namespace vistello
