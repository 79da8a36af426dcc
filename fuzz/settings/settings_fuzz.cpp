// Settings file bytes -> INI store -> settings and calculator state -> the
// start-up restore and a few keys -> save -> load again: no fault anywhere,
// and the saved state reads back as it was.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "app/Settings.h"
#include "engine/Calculator.h"
#include "engine/Extended.h"
#include "tests/support/FakeCalcHost.h"

namespace {

using namespace vistello;

// Values are compared by their stored bytes, so NaNs of the same sign count as equal while +0 and
// -0 differ.
bool Same(Extended a, Extended b) { return ToStoredBytes(a) == ToStoredBytes(b); }

// std::abort reports a failed check even in builds where assert would do nothing.
void Check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  // The input size picks the two feature flags from its low bits and a display width from 0 to 39
  // digits.
  const SettingsFeatures features{(size & 1) == 0, (size & 2) != 0};
  testing::FakeCalcHost host;
  host.skin.digitCount = static_cast<int>(size % 40);
  host.mute = true;

  SettingsStore store;
  store.OpenText(bytes);
  Calculator calc(host);
  AppSettings settings;
  ReadSettings(store, features, settings, calc);
  // The values compared below are the state after this restore and the key presses, not the state
  // as first read.
  RestoreCalculator(calc, true, settings.clearOnRun);
  for (int code : {kCodeDigit7, kCodePoint, kCodeSignChange, kCodeMultiply, kCodeDigit3, kCodeEquals, kCodeSquareRoot,
                   kCodePercent, kCodeZeros, kCodeDigit5})
    calc.PressButton(code);
  (void)calc.CopyText();

  // Saved over the same file, the state reads back unchanged.
  SettingsStore out;
  out.OpenText(bytes);
  WriteSettings(out, features, settings, calc);
  SettingsStore back;
  back.OpenText(out.Text());
  Calculator again(host);
  AppSettings settingsAgain;
  // The second calculator is only read, with no restore and no keys, so any difference from `calc`
  // comes from the save and load.
  ReadSettings(back, features, settingsAgain, again);

  const CalculatorState& a = calc.State();
  const CalculatorState& b = again.State();
  Check(settings.skin == settingsAgain.skin && settings.soundMute == settingsAgain.soundMute &&
        settings.clearOnRun == settingsAgain.clearOnRun && settings.formLeft == settingsAgain.formLeft &&
        settings.formTop == settingsAgain.formTop);
  Check(Same(a.inputVal, b.inputVal) && Same(a.answerVal, b.answerVal));
  Check(a.errorFlag == b.errorFlag && a.overflowRoundFlag == b.overflowRoundFlag &&
        a.allClearTrigger == b.allClearTrigger && a.prevValFlag == b.prevValFlag && a.minus == b.minus &&
        a.fpFlag == b.fpFlag);
  Check(a.inputCount == b.inputCount && a.inputLetter == b.inputLetter && a.inputSymbol == b.inputSymbol &&
        a.fpClmn == b.fpClmn);
  for (std::size_t i = 0; i < a.memVal.size(); ++i) Check(Same(a.memVal[i], b.memVal[i]));
  // The journal lines are compared only when the journal feature is on.
  if (features.journalEnabled) Check(calc.GetJournal().Lines() == again.GetJournal().Lines());
  return 0;
}
