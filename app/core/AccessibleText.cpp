#include "app/core/AccessibleText.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "engine/ButtonCodes.h"

namespace vistello::app {

std::string ButtonName(int code, int zeroKeyCount) {
  if (code >= kCodeDigit0 && code <= kCodeDigit0 + 9) return std::string(1, static_cast<char>('0' + code));
  switch (code) {
    case kCodePoint: return "小数点";
    case kCodeAdd: return "足す";
    case kCodeSubtract: return "引く";
    case kCodeMultiply: return "掛ける";
    case kCodeDivide: return "割る";
    case kCodeEquals: return "イコール";
    case kCodeAllClear: return "オールクリア";
    case kCodeClear: return "クリア";
    case kCodeSquareRoot: return "平方根";
    case kCodeSignChange: return "符号反転";
    case kCodePercent: return "パーセント";
    case kCodeMemoryClear: return "メモリークリア";
    case kCodeMemoryRecall: return "メモリー呼び出し";
    case kCodeMemoryAdd: return "メモリー加算";
    case kCodeMemorySubtract: return "メモリー減算";
    case kCodeBackspace: return "一文字削除";
    case kCodeZeros: return std::string(static_cast<std::size_t>(std::clamp(zeroKeyCount, 1, 9)), '0');
    default: return "ボタン " + std::to_string(code);
  }
}

std::string ShownNumber(const CalculatorState& s, int digits, bool memoryLit) {
  std::string text;
  if (s.minus) text += '-';
  const int shown = std::clamp(digits, 0, static_cast<int>(s.cells.size()));
  for (int l = 0; l < shown; ++l) {
    const std::uint8_t cell = s.cells[static_cast<std::size_t>(l)];
    if (cell <= 9) {
      text += static_cast<char>('0' + cell);
    } else if (cell == kGlyphMinus) {
      text += '-';
    } else if (cell == kGlyphE || cell == kGlyphEPlus || cell == kGlyphEMinus) {
      text += cell == kGlyphEMinus ? "E-" : "E";
    } else if (cell == kGlyphInfinity) {
      text += "∞";
    }
    if (s.fpFlag && s.fpClmn == l) text += '.';
  }
  if (s.errorFlag) text += " E";
  if (memoryLit) text += " M";
  return text;
}

}  // namespace vistello::app
