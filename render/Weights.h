// Blend weights of alpha values: W(a) and 256 - W(a).
#pragma once

#include <array>
#include <cstdint>

namespace vistello {

struct WeightTables {
  std::array<uint16_t, 256> weight;    // W(a): a below 128, a + 1 from 128 on (0..256, never 128)
  std::array<uint16_t, 256> inverse;   // 256 - W(a)
};

constexpr WeightTables MakeWeightTables() {
  WeightTables t{};
  for (unsigned a = 0; a < 256; ++a) {
    const unsigned w = a < 128 ? a : a + 1;
    t.weight[a] = static_cast<uint16_t>(w);
    t.inverse[a] = static_cast<uint16_t>(256 - w);
  }
  return t;
}

// Constant-initialised: the tables exist before any code runs, on every thread.
inline constexpr WeightTables kWeights = MakeWeightTables();

constexpr unsigned Weight(uint8_t a) { return kWeights.weight[a]; }
constexpr unsigned InverseWeight(uint8_t a) { return kWeights.inverse[a]; }

}  // namespace vistello
