// The calculator's 80-bit extended value: arithmetic, its 10-byte stored form,
// and locale-independent printing and parsing.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace vistello {

using Extended = long double;

// Stored form: 64-bit significand little-endian (explicit integer bit), then
// the sign-and-exponent word little-endian. Built arithmetically, so it does
// not depend on how the host lays out long double.
using ExtendedBytes = std::array<std::uint8_t, 10>;
ExtendedBytes ToStoredBytes(Extended v);
Extended FromStoredBytes(const ExtendedBytes& b);

// "%.*Lg" and "%0.*Lf" as the C library prints them in the "C" locale, except
// that non-finite values read "+INF", "-INF", "+NAN", "-NAN" (sign from the
// sign bit).
std::string FormatG(Extended v, int precision);
std::string FormatF(Extended v, int decimals);
// "%.*Le": one digit before the point, `decimals` after it, then the exponent.
std::string FormatE(Extended v, int decimals);
// The shortest fixed-notation text (no exponent) that reads back as exactly v;
// of several such texts the one nearest to v. Non-finite values as above.
std::string FormatShortestF(Extended v);

struct ParsedNumber {
  Extended value = 0;
  bool malformed = false;  // characters were left unparsed
  bool infinite = false;   // the value is plus or minus infinity
};
// strtold syntax in the "C" locale: leading white space, an optional sign,
// decimal or "0x" hexadecimal significand with exponent, "inf"/"infinity",
// "nan". Out-of-range values become infinity (overflow) or zero (underflow).
ParsedNumber ParseNumber(std::string_view text);

}  // namespace vistello
