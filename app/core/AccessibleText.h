// What assistive technologies read for the calculator's buttons and display.
#pragma once

#include <string>

#include "app/core/Language.h"
#include "engine/Calculator.h"

namespace vistello::app {

// A button's name in `language`: its digit, what its operation is called, or
// "ボタン n" ("Button n") for the codes without a name; the zeros key says as
// many zeros as it enters.
std::string ButtonName(int code, int zeroKeyCount, Language language = Language::Japanese);

// The number the display shows as text: sign, digits, point, exponent mark,
// " E" when the error indicator is lit and " M" when the memory indicator is.
std::string ShownNumber(const CalculatorState& state, int digits, bool memoryLit = false);

}  // namespace vistello::app
