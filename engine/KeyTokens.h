// One-character key tokens for driving the engine from text (the console and
// the tests): each token presses one button.
#pragma once

#include "engine/ButtonCodes.h"

namespace vistello {

// The token that pastes a text instead of pressing a button.
constexpr char kPasteToken = 'V';

// The button a token presses, or -1 for a character that is no token.
constexpr int TokenButtonCode(char c) {
  if (c >= '0' && c <= '9') return DigitCode(c - '0');
  switch (c) {
    case '.': return kCodePoint;
    case '+': return kCodeAdd;
    case '-': return kCodeSubtract;
    case '*': return kCodeMultiply;
    case '/': return kCodeDivide;
    case '=': return kCodeEquals;
    case 'A': return kCodeAllClear;
    case 'C': return kCodeClear;
    case 'r': return kCodeSquareRoot;
    case 'n': return kCodeSignChange;
    case '%': return kCodePercent;
    case 'z': return kCodeZeros;
    case 'L': return kCodeMemoryClear;
    case 'R': return kCodeMemoryRecall;
    case 'P': return kCodeMemoryAdd;
    case 'Q': return kCodeMemorySubtract;
    case 'B': return kCodeBackspace;
    default: return -1;
  }
}

}  // namespace vistello
