// Button codes and key characters. A button's code is its slot in the skin and
// says what the button does; a skin binds keys to buttons through the
// characters below, the arrow, Insert and Delete keys through control
// characters of their own.
#pragma once

#include <cstdint>

namespace vistello {

constexpr int kButtonCount = 48;

enum ButtonCode : int {
  kCodeDigit0 = 0, kCodeDigit1 = 1, kCodeDigit2 = 2, kCodeDigit3 = 3, kCodeDigit4 = 4,
  kCodeDigit5 = 5, kCodeDigit6 = 6, kCodeDigit7 = 7, kCodeDigit8 = 8, kCodeDigit9 = 9,
  // Hexadecimal digits: a skin may carry them, pressing one does nothing, silently.
  kCodeHexA = 10, kCodeHexB = 11, kCodeHexC = 12, kCodeHexD = 13, kCodeHexE = 14, kCodeHexF = 15,
  kCodePoint = 16,
  kCodeAdd = 17, kCodeSubtract = 18, kCodeMultiply = 19, kCodeDivide = 20,
  kCodeEquals = 21,
  kCodeAllClear = 22,
  kCodeClear = 23,
  kCodeSquareRoot = 24,
  // Spare codes: a skin gives them any meaning; the engine only plays their sound.
  kCodeSpare25 = 25, kCodeSpare26 = 26, kCodeSpare27 = 27, kCodeSpare28 = 28, kCodeSpare29 = 29,
  kCodeSignChange = 30,
  kCodePercent = 31,
  kCodeZeros = 32,
  // Memory register 0: clear, recall, add the shown number, subtract it.
  kCodeMemoryClear = 33, kCodeMemoryRecall = 34, kCodeMemoryAdd = 35, kCodeMemorySubtract = 36,
  kCodeBackspace = 37,  // drops the last typed character of the entry
  kCodeSpare38 = 38, kCodeSpare39 = 39, kCodeSpare40 = 40, kCodeSpare41 = 41, kCodeSpare42 = 42,
  kCodeSpare43 = 43, kCodeSpare44 = 44, kCodeSpare45 = 45, kCodeSpare46 = 46, kCodeSpare47 = 47,
};

constexpr bool IsDigitCode(int code) { return code >= kCodeDigit0 && code <= kCodeDigit9; }
constexpr bool IsHexCode(int code) { return code >= kCodeHexA && code <= kCodeHexF; }
constexpr bool IsOperatorCode(int code) { return code >= kCodeAdd && code <= kCodeDivide; }
constexpr bool IsSpareCode(int code) {
  return (code >= kCodeSpare25 && code <= kCodeSpare29) || (code >= kCodeSpare38 && code <= kCodeSpare47);
}
constexpr ButtonCode DigitCode(int digit) { return static_cast<ButtonCode>(kCodeDigit0 + digit); }

// Characters that press buttons without being printable. The arrow, Insert
// and Delete keys produce no character of their own and are given these.
enum KeyChar : std::uint8_t {
  kKeyBackspace = 0x08,
  kKeyTab = 0x09,
  kKeyEnter = 0x0D,
  kKeyInsert = 0x10,
  kKeyEscape = 0x1B,
  kKeyRight = 0x1C,
  kKeyLeft = 0x1D,
  kKeyUp = 0x1E,
  kKeyDown = 0x1F,
  kKeySpace = 0x20,
  kKeyDelete = 0x7F,
};

}  // namespace vistello
