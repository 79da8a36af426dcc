/*
 * Checks FormatResult, which renders a value in at most a given number of digits. It reports
 * through `overflow` when the value does not fit as a plain number, and through the optional tiny
 * flag when the value rounds to zero. Also checks TrimNumber, which strips trailing zeros after
 * the point. Each table row gives the input, the digit count, the expected text and both flags.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/Format.h"

namespace vistello {
namespace {

TEST(FormatResult, Forms) {
  struct Case {
    Extended v;
    int digits;
    const char* text;
    bool overflow;
    bool roundsToZero;
  };
  const Extended inf = std::numeric_limits<Extended>::infinity();
  // Values too big for the digits come back scaled with overflow set (1e12 at 12 digits gives
  // 10000), up to 1e20, where the text becomes a signed INF. Values too small give a zero text
  // with overflow and tiny both set. The sign of an exact zero is dropped.
  const Case cases[] = {
      {17, 12, "17", false, false},
      {1.0L / 3, 12, "0.333333333333", false, false},
      {0.25L, 12, "0.25", false, false},
      {0.00001L, 12, "0.00001", false, false},
      {-0.00001L, 12, "-0.00001", false, false},
      {0.000012345678901234L, 12, "0.00001234568", false, false},
      {1e-13L, 12, "0.00000000000", true, true},
      {-1e-13L, 12, "-0.00000000000", true, true},
      {1e-5L, 3, "0.00", true, true},  // too small for three digits
      {0.0L, 12, "0", false, false},
      {-0.0L, 12, "0", false, false},
      {999999999999.0L, 12, "999999999999", false, false},
      {1e12L, 12, "10000", true, false},
      {-5e12L, 12, "-50000", true, false},
      {123456789012345.6L, 12, "1234567.89012", true, false},
      {9.99999999999e19L, 12, "999999999999", true, false},
      {1e20L, 12, "+INF", true, false},
      {-1e20L, 12, "-INF", true, false},
      {81, 1, "8e-07", true, false},  // scaled text may carry an exponent
      {inf, 12, "+INF", false, false},
      {-inf, 12, "-INF", false, false},
  };
  for (const auto& c : cases) {
    bool tiny = false;
    // tiny starts false for every case, so a true left from an earlier case cannot let a wrong
    // result pass.
    const FormattedResult r = FormatResult(c.v, c.digits, &tiny);
    EXPECT_EQ(r.text, c.text) << static_cast<double>(c.v) << " D=" << c.digits;
    EXPECT_EQ(r.overflow, c.overflow) << c.text;
    EXPECT_EQ(tiny, c.roundsToZero) << c.text;
  }
}

TEST(FormatResult, TooSmallTextHasDigitCountMinusOneZeros) {
  for (int d : {1, 2, 12, 23}) {
    // Called without the tiny pointer, so that argument may be omitted.
    const FormattedResult r = FormatResult(1e-30L, d);
    EXPECT_TRUE(r.overflow);
    // The zero text has d digits in all: a leading 0 and d-1 zeros after the point, so d=12 gives
    // "0." followed by 11 zeros.
    EXPECT_EQ(r.text, "0." + std::string(static_cast<std::size_t>(d - 1), '0'));
  }
}

TEST(TrimNumber, Rules) {
  struct Case {
    const char* in;
    const char* out;
  };
  const Case cases[] = {
      {"0.25000", "0.25"}, {"10.000", "10"}, {"100", "100"},  {"3.10", "3.1"},
      {"0.000", "0"},      {"-0.00", "-0"},  {"+INF", "+INF"}, {"0", "0"},
      {"5.", "5"},         {"", ""},         {"-", "-"},
  };
  // Only zeros after a point are removed, then a bare point; integers such as 100, words such as
  // +INF, the sign of -0 and empty or sign-only input are left as they are.
  for (const auto& c : cases) EXPECT_EQ(TrimNumber(c.in), c.out) << c.in;
}

}  // namespace
}  // namespace vistello
