#include "engine/Format.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace vistello {

std::string TrimNumber(std::string text) {
  // Only a fraction has zeros to spare: "100" keeps its zeros.
  if (text.find('.') == std::string::npos) return text;
  std::size_t len = text.size();
  for (std::size_t i = len; i >= 2; --i) {
    const char c = text[i - 1];
    if (c == '.') {
      len = i - 1;
      break;
    }
    if (c == '0') {
      len = i - 1;
      continue;
    }
    if (c >= '1' && c <= '9') break;
    return text;  // not a digit: the whole text stays
  }
  text.resize(len);
  return text;
}

std::string FormatForCopy(Extended v) {
  constexpr int kSignificant = 18;
  if (!std::isfinite(v) || v == 0) return FormatF(v, 0);
  // The decimal exponent once rounded to 18 digits ("9.99...e-01" may round up to "1.0...e+00").
  const std::string e = FormatE(v, kSignificant - 1);
  const int exponent = std::atoi(e.c_str() + e.find('e') + 1);
  return TrimNumber(FormatF(v, std::max(0, kSignificant - 1 - exponent)));
}

FormattedResult FormatResult(Extended v, int digitCount, bool* roundsToZero) {
  const int d = digitCount;
  // A zero result reads "0" whatever its sign: "-0" would be a plainly wrong display.
  if (v == 0) return {"0", false};

  std::string text = FormatG(v, d);
  if (text.find('e') == std::string::npos) return {text, false};

  if (text.find("e-") != std::string::npos) {
    std::string t = FormatF(v, d);
    const bool neg = !t.empty() && t[0] == '-';
    const std::size_t point = t.find('.');
    int k = point == std::string::npos ? static_cast<int>(t.size()) : static_cast<int>(point);
    if (neg) --k;
    if (k >= 1 && k <= d) {
      t = TrimNumber(FormatF(v, d - k));
      if (t == "0" || t == "-0" || t == "-") {
        if (roundsToZero) *roundsToZero = true;
        return {(neg ? "-0." : "0.") + std::string(static_cast<std::size_t>(d > 1 ? d - 1 : 0), '0'), true};
      }
      return {t, false};
    }
  }

  // Scaled overflow: the integer part shown times 10^-8.
  constexpr Extended kScale = 1e-8L;
  const Extended whole = std::trunc(v);
  const Extended m = std::fabs(whole) * kScale;
  Extended limit = 1;
  for (int i = 0; i < d && std::isfinite(limit); ++i) limit *= 10;
  if (std::trunc(m) < limit) {
    std::string s = FormatG(m, d);
    if (std::signbit(v)) s.insert(0, "-");
    return {s, true};
  }
  return {std::signbit(v) ? "-INF" : "+INF", true};
}

}  // namespace vistello
