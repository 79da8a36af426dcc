// Number to display text.
#pragma once

#include <string>

#include "engine/Extended.h"

namespace vistello {

struct FormattedResult {
  std::string text;
  bool overflow = false;
};

// Chooses between the plain, fixed-point and scaled-overflow forms for a
// display of `digitCount` digits. `roundsToZero`, when given, is set when a
// non-zero value is too small to show.
FormattedResult FormatResult(Extended v, int digitCount, bool* roundsToZero = nullptr);

// The copy of a value: rounded to 18 significant digits, though digits
// before the point are never rounded away; fixed notation, trailing zeros and
// a trailing point dropped. Past 18 digits an extended value carries binary
// noise (1 - 0.9 would copy as 0.10000000000000000002). Non-finite values
// read "+INF", "-NAN" and so on.
std::string FormatForCopy(Extended v);

// Drops a fraction's trailing zeros and then a trailing point; a text ending in a
// non-digit ("+INF") is kept whole and the first character always stays.
std::string TrimNumber(std::string text);

}  // namespace vistello
