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

// Drops a fraction's trailing zeros and then a trailing point; a text ending in a
// non-digit ("+INF") is kept whole and the first character always stays.
std::string TrimNumber(std::string text);

}  // namespace vistello
