#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>

#include "engine/Extended.h"

namespace vistello {
namespace {

std::string Hex(const ExtendedBytes& b) {
  static const char* digits = "0123456789ABCDEF";
  std::string s;
  for (auto c : b) {
    s += digits[c >> 4];
    s += digits[c & 15];
  }
  return s;
}

TEST(ExtendedBytes, KnownEncodings) {
  struct Case {
    Extended v;
    const char* hex;
  };
  const Case cases[] = {
      {1.0L, "0000000000000080FF3F"},
      {0.0L, "00000000000000000000"},
      {-0.0L, "00000000000000000080"},
      {-1.0L, "0000000000000080FFBF"},
      {2.0L, "00000000000000800040"},
      {0.5L, "0000000000000080FE3F"},
      {3.0L, "00000000000000C00040"},
      {10.0L, "00000000000000A00240"},
      {std::numeric_limits<Extended>::infinity(), "0000000000000080FF7F"},
      {-std::numeric_limits<Extended>::infinity(), "0000000000000080FFFF"},
      // smallest subnormal: significand 1, exponent field 0
      {std::ldexp(1.0L, -16445), "01000000000000000000"},
      // largest finite
      {std::numeric_limits<Extended>::max(), "FFFFFFFFFFFFFFFFFE7F"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Hex(ToStoredBytes(c.v)), c.hex) << static_cast<double>(c.v);
    const Extended back = FromStoredBytes(ToStoredBytes(c.v));
    EXPECT_EQ(back, c.v);
    EXPECT_EQ(std::signbit(back), std::signbit(c.v));
  }
}

TEST(ExtendedBytes, NaNKeepsSignAndStaysNaN) {
  const Extended nan = std::numeric_limits<Extended>::quiet_NaN();
  for (Extended v : {nan, std::copysign(nan, -1.0L)}) {
    const ExtendedBytes b = ToStoredBytes(v);
    EXPECT_EQ(b[9] & 0x7F, 0x7F);
    const Extended back = FromStoredBytes(b);
    EXPECT_TRUE(std::isnan(back));
    EXPECT_EQ(std::signbit(back), std::signbit(v));
  }
}

TEST(ExtendedBytes, RandomRoundTripIsExact) {
  std::mt19937_64 rng(12345);
  for (int i = 0; i < 20000; ++i) {
    ExtendedBytes b{};
    std::uint64_t m = rng() | (std::uint64_t{1} << 63);  // normal numbers carry the integer bit
    for (int k = 0; k < 8; ++k) b[k] = static_cast<std::uint8_t>(m >> (8 * k));
    const unsigned se = static_cast<unsigned>(rng() % 0xFFFF);
    if ((se & 0x7FFF) == 0x7FFF || (se & 0x7FFF) == 0) continue;
    b[8] = static_cast<std::uint8_t>(se);
    b[9] = static_cast<std::uint8_t>(se >> 8);
    EXPECT_EQ(ToStoredBytes(FromStoredBytes(b)), b);
  }
}

TEST(ExtendedFormat, NonFiniteSpelling) {
  const Extended inf = std::numeric_limits<Extended>::infinity();
  const Extended nan = std::numeric_limits<Extended>::quiet_NaN();
  EXPECT_EQ(FormatG(inf, 12), "+INF");
  EXPECT_EQ(FormatG(-inf, 12), "-INF");
  EXPECT_EQ(FormatG(nan, 12), "+NAN");
  EXPECT_EQ(FormatG(std::copysign(nan, -1.0L), 12), "-NAN");
  EXPECT_EQ(FormatF(-inf, 32), "-INF");
}

TEST(ExtendedFormat, MatchesPrintfRules) {
  EXPECT_EQ(FormatG(1.0L / 3, 12), "0.333333333333");
  EXPECT_EQ(FormatG(1e12L, 12), "1e+12");
  EXPECT_EQ(FormatG(1e-5L, 12), "1e-05");
  EXPECT_EQ(FormatG(123456.0L, 0), "1e+05");  // precision 0 counts as 1
  EXPECT_EQ(FormatF(0.25L, 32), "0.25000000000000000000000000000000");
  EXPECT_EQ(FormatF(-2.5L, 0), "-2");  // round half to even
  // the largest value in fixed notation needs thousands of digits
  EXPECT_EQ(FormatF(std::numeric_limits<Extended>::max(), 2).size(), 4933u + 3u);
}

TEST(ExtendedParse, StrtoldSyntax) {
  struct Case {
    const char* text;
    Extended value;
    bool malformed;
    bool infinite;
  };
  const Extended inf = std::numeric_limits<Extended>::infinity();
  const Case cases[] = {
      {"12", 12, false, false},
      {"12.", 12, false, false},
      {"005", 5, false, false},
      {"-3.10", -3.1L, false, false},
      {"  +7", 7, false, false},
      {"1e3", 1000, false, false},
      {"0x10", 16, false, false},
      {"inf", inf, false, true},
      {"-INF", -inf, false, true},
      {"1e99999", inf, false, true},
      {"-1e99999", -inf, false, true},
      {"1e-99999", 0, false, false},
      {"12abc", 12, true, false},
      {"abc", 0, true, false},
      {"--5", 0, true, false},
      {"-", 0, true, false},
      {"", 0, false, false},
  };
  for (const auto& c : cases) {
    const ParsedNumber p = ParseNumber(c.text);
    EXPECT_EQ(p.value, c.value) << c.text;
    EXPECT_EQ(p.malformed, c.malformed) << c.text;
    EXPECT_EQ(p.infinite, c.infinite) << c.text;
  }
  const ParsedNumber n = ParseNumber("-nan");
  EXPECT_TRUE(std::isnan(n.value));
  EXPECT_TRUE(std::signbit(n.value));
}

}  // namespace
}  // namespace vistello
