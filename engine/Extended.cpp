#include "engine/Extended.h"

#include "engine/ReadExtended.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <optional>

namespace vistello {

namespace {
constexpr int kBias = 16383;
constexpr std::uint64_t kIntegerBit = std::uint64_t{1} << 63;
}  // namespace

ExtendedBytes ToStoredBytes(Extended v) {
  std::uint64_t mant = 0;
  unsigned exp = 0;
  const bool neg = std::signbit(v);
  if (std::isnan(v)) {
    exp = 0x7FFF;
    mant = kIntegerBit | (kIntegerBit >> 1);  // quiet NaN; payloads are not kept
  } else if (std::isinf(v)) {
    exp = 0x7FFF;
    mant = kIntegerBit;
  } else if (v != 0) {
    int e = 0;
    const Extended f = std::frexp(std::fabs(v), &e);  // f in [0.5, 1)
    const int biased = e - 1 + kBias;
    if (biased >= 1) {
      exp = static_cast<unsigned>(biased);
      mant = static_cast<std::uint64_t>(std::ldexp(f, 64));
    } else {  // subnormal: exponent field 0, scale 2^(1 - bias - 63)
      mant = static_cast<std::uint64_t>(std::ldexp(std::fabs(v), kBias - 1 + 63));
    }
  }
  const unsigned se = (neg ? 0x8000u : 0u) | exp;
  ExtendedBytes b{};
  for (int i = 0; i < 8; ++i) b[i] = static_cast<std::uint8_t>(mant >> (8 * i));
  b[8] = static_cast<std::uint8_t>(se);
  b[9] = static_cast<std::uint8_t>(se >> 8);
  return b;
}

Extended FromStoredBytes(const ExtendedBytes& b) {
  std::uint64_t mant = 0;
  for (int i = 0; i < 8; ++i) mant |= std::uint64_t{b[i]} << (8 * i);
  const unsigned se = b[8] | (unsigned{b[9]} << 8);
  const bool neg = (se & 0x8000u) != 0;
  const int exp = static_cast<int>(se & 0x7FFFu);
  Extended v;
  if (exp == 0x7FFF) {
    v = (mant << 1) == 0 ? std::numeric_limits<Extended>::infinity()
                         : std::numeric_limits<Extended>::quiet_NaN();
  } else if (exp == 0) {
    v = std::ldexp(static_cast<Extended>(mant), 1 - kBias - 63);
  } else {
    v = std::ldexp(static_cast<Extended>(mant), exp - kBias - 63);
  }
  return neg ? -std::fabs(v) : std::fabs(v);
}

namespace {

std::string NonFinite(Extended v) {
  std::string s = std::signbit(v) ? "-" : "+";
  s += std::isnan(v) ? "NAN" : "INF";
  return s;
}

// Without a precision, the shortest text that reads back as v.
std::string Print(Extended v, std::chars_format fmt, std::optional<int> precision) {
  if (!std::isfinite(v)) return NonFinite(v);
  // Fixed notation of the largest extended value needs 4933 integer digits, the
  // shortest of the smallest one 4953 characters.
  char buf[5120 + 64];
  std::to_chars_result r{};
  if (precision) {
    r = std::to_chars(buf, buf + sizeof buf, v, fmt, std::clamp(*precision, 0, 5120));
  } else {
    r = std::to_chars(buf, buf + sizeof buf, v, fmt);
  }
  if (r.ec != std::errc{}) return NonFinite(v);  // cannot happen with this buffer
  return std::string(buf, r.ptr);
}

// Whether the unsigned number text [p, end) (significand, then an optional
// exponent) is below one. Judged by the position of the first non-zero digit
// and the exponent, so "0.000...1" without an exponent counts as small.
bool BelowOne(const char* p, const char* end, bool hex) {
  const auto isDigit = [hex](char c) {
    return (c >= '0' && c <= '9') || (hex && ((c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')));
  };
  long long lead = 0;  // integer digits, or minus the zeros after the point that precede the first non-zero digit
  bool point = false;
  bool nonZero = false;
  for (; p < end; ++p) {
    if (*p == '.') {
      point = true;
    } else if (!isDigit(*p)) {
      break;
    } else if (nonZero || *p != '0') {
      nonZero = true;
      if (!point) ++lead;
    } else if (point) {
      --lead;
    }
  }
  long long exponent = 0;
  if (p < end && (hex ? (*p == 'p' || *p == 'P') : (*p == 'e' || *p == 'E'))) {
    ++p;
    const bool negative = p < end && *p == '-';
    if (p < end && (*p == '-' || *p == '+')) ++p;
    constexpr long long kCap = 1'000'000'000;  // far past any range; keeps the sum from overflowing
    for (; p < end && *p >= '0' && *p <= '9'; ++p) exponent = std::min(exponent * 10 + (*p - '0'), kCap);
    if (negative) exponent = -exponent;
  }
  // A hexadecimal digit stands for four binary places, the exponent for one.
  return (hex ? 4 * lead : lead) + exponent <= 0;
}

bool IsSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

}  // namespace

std::string FormatG(Extended v, int precision) {
  return Print(v, std::chars_format::general, precision);
}

std::string FormatF(Extended v, int decimals) {
  return Print(v, std::chars_format::fixed, decimals);
}

std::string FormatE(Extended v, int decimals) {
  return Print(v, std::chars_format::scientific, decimals);
}

std::string FormatShortestF(Extended v) {
  return Print(v, std::chars_format::fixed, std::nullopt);
}

ParsedNumber ParseNumber(std::string_view text) {
  ParsedNumber out;
  std::size_t i = 0;
  while (i < text.size() && IsSpace(text[i])) ++i;
  bool neg = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    neg = text[i] == '-';
    ++i;
  }
  const char* first = text.data() + i;
  const char* last = text.data() + text.size();
  std::chars_format fmt = std::chars_format::general;
  if (last - first > 2 && first[0] == '0' && (first[1] == 'x' || first[1] == 'X')) {
    fmt = std::chars_format::hex;
    first += 2;
  }
  Extended v = 0;
  std::from_chars_result r{first, std::errc::invalid_argument};
  // from_chars would take a second sign; strtold does not.
  if (first < last && *first != '-' && *first != '+') r = ReadExtended(first, last, v, fmt);
  if (r.ec == std::errc::invalid_argument) {
    if (fmt == std::chars_format::hex) {  // "0x" with no hex digits: strtold reads the "0"
      out.malformed = true;
      out.value = neg ? -0.0L : 0.0L;
      return out;
    }
    out.malformed = !text.empty();  // nothing converted: the whole text is left
    out.value = 0;
    return out;
  }
  if (r.ec == std::errc::result_out_of_range) {
    // Overflow gives infinity, underflow 0; the text's magnitude tells which.
    v = BelowOne(first, r.ptr, fmt == std::chars_format::hex) ? 0.0L : std::numeric_limits<Extended>::infinity();
  }
  out.value = neg ? -v : v;
  out.malformed = r.ptr != last;
  out.infinite = std::isinf(out.value);
  return out;
}

}  // namespace vistello
