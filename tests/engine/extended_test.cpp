/*
 * Checks the Extended type at three points: its ten-byte stored form (ToStoredBytes and
 * FromStoredBytes), its text output (FormatG, FormatF and FormatShortestF) and its text input
 * (ParseNumber). The byte tests compare against fixed hex spellings and round-trip random normal
 * bit patterns. The format tests pin printf-style results. For the shortest fixed form they check
 * three things: the text reads back exactly, no text with one decimal fewer does, and it is the
 * nearest text at its own length. The parse tests cover strtold-style syntax, overflow and
 * underflow, and that a string_view is never read past its end.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/Extended.h"

namespace vistello {
namespace {

// Writes each byte as two upper-case hex digits, high nibble first and in storage order, so byte 0
// leads the string; the expected spellings below follow that order.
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
    // The streamed double only labels a failure message; the check itself is on the exact bytes.
    EXPECT_EQ(Hex(ToStoredBytes(c.v)), c.hex) << static_cast<double>(c.v);
    const Extended back = FromStoredBytes(ToStoredBytes(c.v));
    EXPECT_EQ(back, c.v);
    // 0.0 and -0.0 compare equal, so the sign bit is checked on its own to catch a lost negative
    // zero.
    EXPECT_EQ(std::signbit(back), std::signbit(c.v));
  }
}

TEST(ExtendedBytes, NaNKeepsSignAndStaysNaN) {
  const Extended nan = std::numeric_limits<Extended>::quiet_NaN();
  // copysign turns the quiet NaN into a NaN with its sign bit set, so both signs are tried.
  for (Extended v : {nan, std::copysign(nan, -1.0L)}) {
    const ExtendedBytes b = ToStoredBytes(v);
    // Byte 9 is the high byte of the sign-and-exponent word (see the random test below), so a
    // NaN's all-ones exponent shows as 0x7F in its low seven bits whatever the sign.
    EXPECT_EQ(b[9] & 0x7F, 0x7F);
    const Extended back = FromStoredBytes(b);
    EXPECT_TRUE(std::isnan(back));
    EXPECT_EQ(std::signbit(back), std::signbit(v));
  }
}

// The fixed seed keeps the 20000 bit patterns the same on every run.
TEST(ExtendedBytes, RandomRoundTripIsExact) {
  std::mt19937_64 rng(12345);
  for (int i = 0; i < 20000; ++i) {
    ExtendedBytes b{};
    std::uint64_t m = rng() | (std::uint64_t{1} << 63);  // normal numbers carry the integer bit
    // The 64-bit significand fills bytes 0 to 7, lowest byte first.
    for (int k = 0; k < 8; ++k) b[k] = static_cast<std::uint8_t>(m >> (8 * k));
    // The modulo gives 0 to 0xFFFE. The next line then drops exponents 0x7FFF (infinity and NaN)
    // and 0 (zero and subnormals), so only normal numbers with the integer bit set remain, and
    // each of these must come back bit for bit.
    const unsigned se = static_cast<unsigned>(rng() % 0xFFFF);
    if ((se & 0x7FFF) == 0x7FFF || (se & 0x7FFF) == 0) continue;
    b[8] = static_cast<std::uint8_t>(se);
    b[9] = static_cast<std::uint8_t>(se >> 8);
    // Comparing bytes rather than values means the sign and every significand bit must survive
    // decoding and re-encoding.
    EXPECT_EQ(ToStoredBytes(FromStoredBytes(b)), b);
  }
}

// Infinity and NaN ignore the precision and are spelled with an explicit sign, including a plus
// for positive values, in both the G and the F forms.
TEST(ExtendedFormat, NonFiniteSpelling) {
  const Extended inf = std::numeric_limits<Extended>::infinity();
  const Extended nan = std::numeric_limits<Extended>::quiet_NaN();
  EXPECT_EQ(FormatG(inf, 12), "+INF");
  EXPECT_EQ(FormatG(-inf, 12), "-INF");
  EXPECT_EQ(FormatG(nan, 12), "+NAN");
  EXPECT_EQ(FormatG(std::copysign(nan, -1.0L), 12), "-NAN");
  EXPECT_EQ(FormatF(-inf, 32), "-INF");
}

// Expectations follow the C printf %g and %f rules. In the last case the largest value needs 4933
// integer digits, plus the point and two decimals.
TEST(ExtendedFormat, MatchesPrintfRules) {
  EXPECT_EQ(FormatG(1.0L / 3, 12), "0.333333333333");
  // For %g the exponent 12 is not below the precision 12, so exponent form is used, and trailing
  // zeros are dropped.
  EXPECT_EQ(FormatG(1e12L, 12), "1e+12");
  // The exponent -5 is below -4, so %g switches to exponent form, with a two-digit exponent.
  EXPECT_EQ(FormatG(1e-5L, 12), "1e-05");
  EXPECT_EQ(FormatG(123456.0L, 0), "1e+05");  // precision 0 counts as 1
  // Fixed notation pads with zeros to exactly the requested 32 decimals.
  EXPECT_EQ(FormatF(0.25L, 32), "0.25000000000000000000000000000000");
  EXPECT_EQ(FormatF(-2.5L, 0), "-2");  // round half to even
  // the largest value in fixed notation needs thousands of digits
  EXPECT_EQ(FormatF(std::numeric_limits<Extended>::max(), 2).size(), 4933u + 3u);
}

// `text` (fixed notation) moved by one unit of its last digit, up or down in
// magnitude; empty when that leaves the digits (below zero).
std::string StepLastDigit(const std::string& text, int dir) {
  // Works on a copy. The carry starts as the direction, +1 or -1, and moves right to left through
  // the digits, skipping the point; a leading minus is left alone, since the step changes
  // magnitude.
  std::string t = text;
  const bool neg = !t.empty() && t[0] == '-';
  const std::size_t first = neg ? 1 : 0;
  int carry = dir;
  for (std::size_t i = t.size(); i-- > first && carry != 0;) {
    if (t[i] == '.') continue;
    int d = t[i] - '0' + carry;
    // Stepping 0.99 up: 9+1=10 writes 0 and carries 1, the next 9 does the same, then 0+1=1 with
    // no carry, giving 1.00. Stepping 0.00 down borrows through every digit.
    carry = d < 0 ? -1 : d > 9 ? 1 : 0;
    t[i] = static_cast<char>('0' + (d + 10) % 10);
  }
  // A borrow out of the first digit would make the magnitude negative, so the empty result tells
  // the caller there is no neighbour.
  if (carry < 0) return {};
  // A carry out of the first digit adds a leading 1 after any sign, so 9.9 stepped up becomes
  // 10.0.
  if (carry > 0) t.insert(first, 1, '1');
  // "09.5" after a borrow reads the same as "9.5"; keep the form to_chars gives.
  while (t.size() > first + 1 && t[first] == '0' && t[first + 1] != '.') t.erase(first, 1);
  return t;
}

// Counts the characters after the point; a text without a point has no decimals.
std::size_t Decimals(const std::string& text) {
  const std::size_t point = text.find('.');
  return point == std::string::npos ? 0 : text.size() - point - 1;
}

// The text must parse without trailing junk to exactly v, and its sign bit must match, so "-0" is
// not accepted for 0.
bool ReadsBack(const std::string& text, Extended v) {
  const ParsedNumber p = ParseNumber(text);
  return !p.malformed && p.value == v && std::signbit(p.value) == std::signbit(v);
}

// The texts with `decimals` decimals that read back as v, nearest first: the
// correctly rounded one, else a neighbour (the gap below a power of two is
// half the one above, so the nearest may fall outside while a neighbour does not).
std::string NearestReadingBack(Extended v, int decimals) {
  // The rounded text is tried first, then one unit above and one unit below. The first that reads
  // back wins, so an empty result means no text with this many decimals gives v. Empty steps (a
  // borrow below zero) are skipped.
  const std::string rounded = FormatF(v, decimals);
  for (const std::string& t : {rounded, StepLastDigit(rounded, 1), StepLastDigit(rounded, -1)}) {
    if (!t.empty() && ReadsBack(t, v)) return t;
  }
  return {};
}

TEST(ExtendedFormat, ShortestFixedReadsBackAndIsShortestAndNearest) {
  std::vector<Extended> values = {0.1L + 0.2L, 1.0L / 3, 2.0L / 3, std::sqrt(2.0L), 1e12L, -0.625L, 0.5L, 1.0L,
                                  std::numeric_limits<Extended>::min(), std::numeric_limits<Extended>::max(),
                                  std::numeric_limits<Extended>::epsilon(), 9.999999999999999999e-5L};
  // Powers of two and their neighbours: the one below has the smaller gap.
  for (int e = -80; e <= 80; e += 7) {
    // Each power of two is taken with its neighbours just below and just above, where the spacing
    // between values halves or stays the same.
    const Extended p = std::ldexp(1.0L, e);
    values.insert(values.end(), {p, std::nextafter(p, 0.0L), std::nextafter(p, 2 * p)});
  }
  std::mt19937_64 rng(2024);
  for (int i = 0; i < 3000; ++i) {
    // The significand has the integer bit set and is scaled by 2^(e-63), so each value lies in
    // [2^e, 2^(e+1)) with e from -200 to 199.
    const std::uint64_t m = rng() | (std::uint64_t{1} << 63);
    const int e = static_cast<int>(rng() % 400) - 200;
    values.push_back(std::ldexp(static_cast<Extended>(m), e - 63));
    // Quotients of small integers give long decimal expansions; the numerator may be 0, so zero is
    // tested too.
    const Extended a = static_cast<Extended>(rng() % 1000000) / static_cast<Extended>(rng() % 999 + 1);
    values.push_back(a * static_cast<Extended>(rng() % 1000 + 1) / 7);
  }
  // Magnitude 1e-300 has a fixed text with hundreds of leading zeros after the point.
  for (Extended v : {Extended{1}, Extended{-1}}) values.push_back(v * 1e-300L);
  for (Extended v : values) {
    // Each value is tried with both signs, so zero also appears as -0.
    for (Extended x : {v, -v}) {
      const std::string t = FormatShortestF(x);
      SCOPED_TRACE(FormatG(x, 25));
      ASSERT_EQ(t.find_first_of("eE"), std::string::npos) << t;
      EXPECT_TRUE(ReadsBack(t, x)) << t;
      const int d = static_cast<int>(Decimals(t));
      // The text must equal the nearest reading-back text at its own decimal count, so among texts
      // of equal length the closest one is chosen.
      EXPECT_EQ(NearestReadingBack(x, d), t);
      if (d > 0) {
        // Dropping one decimal leaves no text that reads back, which shows the text is the
        // shortest.
        EXPECT_EQ(NearestReadingBack(x, d - 1), "") << t;
      }
    }
  }
}

TEST(ExtendedFormat, ShortestFixedOfTheExtremes) {
  const Extended tiny = std::numeric_limits<Extended>::denorm_min();
  const std::string t = FormatShortestF(tiny);
  // find_first_not_of lands on the last character only when everything before it is zeros and the
  // point, so exactly one significant digit is present.
  EXPECT_EQ(t.find_first_not_of("0."), t.size() - 1) << "one significant digit";
  EXPECT_EQ(FormatShortestF(-tiny), "-" + t);
  // The largest value is an integer of 4933 digits, so the shortest fixed text has no point at
  // all.
  EXPECT_EQ(FormatShortestF(std::numeric_limits<Extended>::max()).size(), 4933u);
  EXPECT_EQ(FormatShortestF(-std::numeric_limits<Extended>::infinity()), "-INF");
  EXPECT_EQ(FormatShortestF(std::numeric_limits<Extended>::quiet_NaN()), "+NAN");
}

TEST(ExtendedParse, StrtoldSyntax) {
  struct Case {
    const char* text;
    Extended value;
    bool malformed;
    bool infinite;
  };
  const Extended inf = std::numeric_limits<Extended>::infinity();
  // Five thousand zeros put the digit far outside Extended's exponent range in either direction,
  // without any exponent in the text.
  const std::string kTinyFixed = "0." + std::string(5000, '0') + "1";
  const std::string kHugeFixed = "1" + std::string(5000, '0') + ".5";
  // 12abc still yields the 12 read before the junk and is flagged malformed; empty text yields 0
  // and is not malformed.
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
      // out of range without an exponent: the digits' position tells over- from underflow
      {kTinyFixed.c_str(), 0, false, false},
      {kHugeFixed.c_str(), inf, false, true},
      {"0.0001e-5000", 0, false, false},
      {"0.0001e5000", inf, false, true},
      {"10000e-4950", 0, false, false},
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
  // NaN never compares equal, so it is checked apart; the text -nan must give a NaN with its sign
  // bit set.
  const ParsedNumber n = ParseNumber("-nan");
  EXPECT_TRUE(std::isnan(n.value));
  EXPECT_TRUE(std::signbit(n.value));
}

// A text is its range: nothing after it is read, not even by the words (the
// address sanitizer sees a read past these exact-sized buffers).
TEST(ParseNumberTest, ReadsNothingPastTheText) {
  for (const std::string_view text : {"inf", "nan", "-infinity", "nan(1)", "12.5", "0x1p3"}) {
    // Each buffer holds exactly the text's bytes with no terminator, so any look for a NUL or at a
    // longer word would read past the allocation.
    const auto buffer = std::make_unique<char[]>(text.size());
    std::copy(text.begin(), text.end(), buffer.get());
    const ParsedNumber p = ParseNumber(std::string_view(buffer.get(), text.size()));
    EXPECT_FALSE(p.malformed) << text;
    // Only the spellings that contain "inf" may set infinite; nan, nan(1), 12.5 and 0x1p3 must
    // not.
    EXPECT_EQ(p.infinite, text.find("inf") != std::string_view::npos) << text;
  }
  const auto cut = std::make_unique<char[]>(5);
  std::copy_n("infinity", 5, cut.get());
  const ParsedNumber p = ParseNumber(std::string_view(cut.get(), 5));  // "infin": "inf" and two more characters
  EXPECT_TRUE(p.infinite);
  // "inf" is recognised, and the two characters left over make the text malformed, as the trailing
  // letters do in 12abc.
  EXPECT_TRUE(p.malformed);
}

}  // namespace
}  // namespace vistello
