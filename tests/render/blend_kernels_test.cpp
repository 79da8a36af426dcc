// Every blend kernel this processor runs must give exactly the weight formula.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "render/BlendKernels.h"
#include "render/Weights.h"

namespace vistello {
namespace {

// The weight formula written out plainly, independent of the tables and kernels.
unsigned RefW(unsigned a) { return a < 128 ? a : a + 1; }

unsigned RefK(unsigned alpha, unsigned opacity, bool invert) {
  unsigned k = invert ? 256 - RefW(alpha) : RefW(alpha);
  if (opacity < 255) k = (k * RefW(opacity)) >> 8;
  return k;
}

void RefPixel(uint8_t* d, const uint8_t* s, unsigned k) {
  if (k == 0) return;
  for (int c = 0; c < 3; ++c) d[c] = static_cast<uint8_t>((d[c] * (256 - k) + s[c] * k) >> 8);
  d[3] = 255;
}

TEST(Weights, TableValues) {
  EXPECT_EQ(Weight(0), 0u);
  EXPECT_EQ(Weight(127), 127u);
  EXPECT_EQ(Weight(128), 129u);
  EXPECT_EQ(Weight(255), 256u);
  for (unsigned a = 0; a < 256; ++a) {
    EXPECT_EQ(Weight(static_cast<uint8_t>(a)), RefW(a)) << a;
    EXPECT_NE(Weight(static_cast<uint8_t>(a)), 128u) << a;
    EXPECT_EQ(InverseWeight(static_cast<uint8_t>(a)), 256 - RefW(a)) << a;
  }
}

TEST(BlendKernels, ScalarAndSimdAvailable) {
  auto kernels = blend::Row32Kernels();
  ASSERT_GE(kernels.size(), 1u);
  EXPECT_STREQ(kernels.front().name, "scalar");
#ifdef VISTELLO_BLEND_X86
  ASSERT_GE(kernels.size(), 2u);
  EXPECT_STREQ(kernels[1].name, "sse2");
#endif
  EXPECT_EQ(blend::BestRow32(), kernels.back().fn);
}

class Row32KernelTest : public ::testing::TestWithParam<size_t> {
 protected:
  blend::Row32Kernel Kernel() const { return blend::Row32Kernels()[GetParam()]; }
};

// Every alpha in uniform runs (the kernels' fast paths for whole blocks of weight 0 and
// 256) and in a random stretch, over every opacity and both weight directions, on random
// colours and destination alphas. Runs are 27 long so each holds whole 8- and 4-pixel
// blocks as well as ragged edges.
TEST_P(Row32KernelTest, MatchesFormulaForAllAlphaAndOpacity) {
  constexpr int kRun = 27;
  constexpr int kRandom = 1001;
  constexpr int kCount = 256 * kRun + kRandom;
  std::mt19937 rng(4);
  std::vector<uint8_t> src(4 * kCount), dstInit(4 * kCount);
  for (auto& b : src) b = static_cast<uint8_t>(rng());
  for (auto& b : dstInit) b = static_cast<uint8_t>(rng());
  for (int i = 0; i < 256 * kRun; ++i) src[4 * i + 3] = static_cast<uint8_t>(i / kRun);
  // The random stretch includes runs of 0 and 255 of random length.
  for (int i = 256 * kRun; i < kCount;) {
    const int len = 1 + static_cast<int>(rng() % 12);
    const unsigned kind = rng() % 4;
    for (int j = 0; j < len && i < kCount; ++j, ++i) {
      src[4 * i + 3] = kind == 0 ? 0 : kind == 1 ? 255 : static_cast<uint8_t>(rng());
    }
  }
  const auto kernel = Kernel();
  std::vector<uint8_t> got(4 * kCount), want(4 * kCount);
  for (int invert = 0; invert < 2; ++invert) {
    for (unsigned opacity = 1; opacity < 256; ++opacity) {
      got = dstInit;
      want = dstInit;
      kernel.fn(got.data(), src.data(), kCount, RefW(opacity), invert != 0);
      for (int i = 0; i < kCount; ++i) {
        RefPixel(&want[4 * i], &src[4 * i], RefK(src[4 * i + 3], opacity, invert != 0));
      }
      if (got != want) {
        int i = 0;
        while (std::memcmp(&got[4 * i], &want[4 * i], 4) == 0) ++i;
        FAIL() << kernel.name << " opacity " << opacity << " invert " << invert << " pixel " << i
               << " alpha " << int{src[4 * i + 3]};
      }
    }
  }
}

// Every pair of source and destination channel values under every weight the formula can
// produce.
TEST_P(Row32KernelTest, MatchesFormulaForAllColourPairs) {
  struct Setting {
    unsigned alpha = 0, opacity = 0;
    bool invert = false, found = false;
  };
  Setting byK[257];
  for (int invert = 0; invert < 2; ++invert) {
    for (unsigned opacity = 1; opacity < 256; ++opacity) {
      for (unsigned alpha = 0; alpha < 256; ++alpha) {
        Setting& s = byK[RefK(alpha, opacity, invert != 0)];
        if (!s.found) s = {alpha, opacity, invert != 0, true};
      }
    }
  }
  constexpr int kPairs = 256 * 256;
  constexpr int kCount = (kPairs + 2) / 3;
  std::vector<uint8_t> src(4 * kCount), dstInit(4 * kCount, 0);
  for (int p = 0; p < kPairs; ++p) {
    const int at = 4 * (p / 3) + p % 3;
    src[at] = static_cast<uint8_t>(p >> 8);
    dstInit[at] = static_cast<uint8_t>(p & 0xFF);
  }
  const auto kernel = Kernel();
  std::vector<uint8_t> got, want;
  int weightsSeen = 0;
  for (unsigned k = 0; k <= 256; ++k) {
    const Setting& s = byK[k];
    if (!s.found) continue;
    ++weightsSeen;
    for (int i = 0; i < kCount; ++i) src[4 * i + 3] = static_cast<uint8_t>(s.alpha);
    got = dstInit;
    want = dstInit;
    kernel.fn(got.data(), src.data(), kCount, RefW(s.opacity), s.invert);
    for (int i = 0; i < kCount; ++i) RefPixel(&want[4 * i], &src[4 * i], k);
    ASSERT_EQ(got, want) << kernel.name << " weight " << k;
  }
  EXPECT_EQ(weightsSeen, 257);  // 128 comes only from a scaled weight
}

INSTANTIATE_TEST_SUITE_P(AllKernels, Row32KernelTest,
                         ::testing::Range<size_t>(0, blend::Row32Kernels().size()),
                         [](const auto& info) {
                           return std::string(blend::Row32Kernels()[info.param].name);
                         });

TEST(BlendKernels, Row24UsesPerPixelWeightOnly) {
  for (int invert = 0; invert < 2; ++invert) {
    for (unsigned alpha = 0; alpha < 256; ++alpha) {
      const uint8_t s[4] = {200, 17, 255, static_cast<uint8_t>(alpha)};
      uint8_t got[3] = {3, 250, 128};
      uint8_t want[4] = {3, 250, 128, 0};
      blend::Row24(got, s, 1, invert != 0);
      RefPixel(want, s, RefK(alpha, 255, invert != 0));
      EXPECT_EQ(std::memcmp(got, want, 3), 0) << alpha << " " << invert;
    }
  }
}

}  // namespace
}  // namespace vistello
