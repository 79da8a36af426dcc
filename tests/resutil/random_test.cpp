/*
 * Checks SubtractiveRandom's seeding, range and table refresh, and how DeriveArchiveKey uses its
 * draws. Draws seeds a new generator on each call, so equal seeds give sequences that can be
 * compared. The key tests show the first eight draws as the key words, the next four as
 * counterBase and the 33rd as CheckWordFor's result, each word stored little-endian.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "resutil/ArchiveKey.h"
#include "resutil/SubtractiveRandom.h"

namespace vistello {
namespace {

std::vector<std::int32_t> Draws(std::int32_t seed, int n) {
  SubtractiveRandom r;
  r.SeedRandom(seed);
  std::vector<std::int32_t> out;
  for (int i = 0; i < n; ++i) out.push_back(r.Draw());
  return out;
}

TEST(SubtractiveRandom, FixedSeedRepeatsAndSeedsDiffer) {
  EXPECT_EQ(Draws(161803398, 200), Draws(161803398, 200));
  EXPECT_NE(Draws(1, 60), Draws(2, 60));
}

TEST(SubtractiveRandom, SeedZeroVaries) {
  // Seed 0 draws from the clock and a runtime random number.
  const auto a = Draws(0, 60);
  bool differs = false;
  // Up to eight more tries, so one chance repeat does not fail the test.
  for (int i = 0; i < 8 && !differs; ++i) differs = Draws(0, 60) != a;
  EXPECT_TRUE(differs);
}

TEST(SubtractiveRandom, InRangeSeedsStayInRange) {
  for (std::int32_t seed : {1, 12345, 999999999}) {
    for (std::int32_t v : Draws(seed, 2000)) {
      // Seeds in 0..999999999 keep every draw inside that range.
      ASSERT_GE(v, 0);
      ASSERT_LE(v, 999999999);
    }
  }
}

TEST(SubtractiveRandom, OutOfRangeSeedsCanLeaveTheRange) {
  // Each subtraction is corrected at most once, so such seeds are not reduced.
  for (std::int32_t seed : {-2000000000, 2000000000}) {
    bool outside = false;
    for (std::int32_t v : Draws(seed, 2000)) outside = outside || v < 0 || v > 999999999;
    EXPECT_TRUE(outside) << seed;
  }
}

TEST(SubtractiveRandom, RefreshFollowsTheFirstDraws) {
  // The 56th draw comes after a refresh: it is T[1] - T[32] of the previous table.
  const auto d = Draws(777, 56);
  // Example: if d[0] = 5 and d[31] = 9, the result is -4 + 1000000000 = 999999996.
  std::int32_t expected = d[0] - d[31];
  if (expected < 0) expected += 1000000000;
  EXPECT_EQ(d[55], expected);
}

TEST(ArchiveKey, DrawsBecomeLittleEndianWords) {
  const auto d = Draws(4242, 12);
  const ArchiveKey k = DeriveArchiveKey(4242);
  for (int i = 0; i < 12; ++i) {
    const std::uint8_t* p = i < 8 ? k.key.data() + 4 * i : k.counterBase.data() + 4 * (i - 8);
    // p[0] is the lowest byte of the word.
    const std::uint32_t word = p[0] | p[1] << 8 | p[2] << 16 | static_cast<std::uint32_t>(p[3]) << 24;
    EXPECT_EQ(word, static_cast<std::uint32_t>(d[i])) << i;
  }
}

TEST(ArchiveKey, CheckWordIsTheThirtyThirdDraw) {
  for (std::int32_t seed : {1, 99, 123456789}) {
    const auto d = Draws(seed, 33);
    // These seeds give a nonzero 33rd draw.
    ASSERT_NE(d[32], 0);
    EXPECT_EQ(CheckWordFor(seed), static_cast<std::uint32_t>(d[32]));
  }
}

}  // namespace
}  // namespace vistello
