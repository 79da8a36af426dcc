/*
 * Builds the spoken text for the buttons and the display. ButtonName maps engine button codes to
 * catalogue texts in the given language; digits are spoken as themselves and the zeros key as a
 * run of zeros. ShownNumber walks a calculator state's display cells and spells them out with
 * sign, point, exponent mark and indicators.
 */
#include "app/core/AccessibleText.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "app/core/Texts.h"
#include "engine/ButtonCodes.h"

namespace vistello::app {

std::string ButtonName(int code, int zeroKeyCount, Language language) {
  // The ten codes from kCodeDigit0 up are named by the character '0' + code.
  if (code >= kCodeDigit0 && code <= kCodeDigit0 + 9) return std::string(1, static_cast<char>('0' + code));
  const auto text = [language](TextId id) { return std::string(Text(language, id)); };
  switch (code) {
    case kCodePoint: return text(TextId::ButtonPoint);
    case kCodeAdd: return text(TextId::ButtonAdd);
    case kCodeSubtract: return text(TextId::ButtonSubtract);
    case kCodeMultiply: return text(TextId::ButtonMultiply);
    case kCodeDivide: return text(TextId::ButtonDivide);
    case kCodeEquals: return text(TextId::ButtonEquals);
    case kCodeAllClear: return text(TextId::ButtonAllClear);
    case kCodeClear: return text(TextId::ButtonClear);
    case kCodeSquareRoot: return text(TextId::ButtonSquareRoot);
    case kCodeSignChange: return text(TextId::ButtonSignChange);
    case kCodePercent: return text(TextId::ButtonPercent);
    case kCodeMemoryClear: return text(TextId::ButtonMemoryClear);
    case kCodeMemoryRecall: return text(TextId::ButtonMemoryRecall);
    case kCodeMemoryAdd: return text(TextId::ButtonMemoryAdd);
    case kCodeMemorySubtract: return text(TextId::ButtonMemorySubtract);
    case kCodeBackspace: return text(TextId::ButtonBackspace);
    // The zero count is clamped to 1..9, so a count of 0 still says "0" and a count of 12 says
    // nine zeros.
    case kCodeZeros: return std::string(static_cast<std::size_t>(std::clamp(zeroKeyCount, 1, 9)), '0');
    // Any other code is named by its number through the catalogue's numbered-button template.
    default: return Fill(Text(language, TextId::ButtonNumbered), {std::to_string(code)});
  }
}

std::string ShownNumber(const CalculatorState& s, int digits, bool memoryLit) {
  std::string text;
  if (s.minus) text += '-';
  // Digits is clamped to the cells that exist, so a negative or oversized count never reads past
  // the cell array.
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
    // The point follows the cell at fpClmn. For example, cells 1, 2, 5 with fpClmn 1 read "12.5".
    if (s.fpFlag && s.fpClmn == l) text += '.';
  }
  if (s.errorFlag) text += " E";
  if (memoryLit) text += " M";
  return text;
}

}  // namespace vistello::app
