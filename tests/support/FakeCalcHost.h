// The one stand-in for the engine's host in tests and fuzz targets: every call
// has a default, and what the engine asks of the host is counted so that a
// test can check it. Header-only, so a fuzz build without the tests can use it.
//
// Defaults: every button present with two sounds, digit count and zero keys
// as SkinParams has them, auto clear off, sound on. Fuzz targets and tests
// that press many keys set `mute` so that no sound is recorded.
#pragma once

#include <utility>
#include <vector>

#include "engine/Calculator.h"

namespace vistello::testing {

class FakeCalcHost : public CalcHost {
 public:
  FakeCalcHost() {
    skin.present.fill(true);
    skin.soundCount.fill(2);
  }

  void Beep(BeepKind kind) override { ++(kind == BeepKind::Refusal ? refusals : parseBeeps); }
  void RepaintDisplay() override { ++repaints; }
  void PlayButtonSound(int code, int n) override { sounds.emplace_back(code, n); }
  SkinParams& Skin() override { return skin; }
  bool AutoClear() const override { return autoClear; }
  bool SoundMute() const override { return mute; }

  SkinParams skin;
  bool autoClear = false;
  bool mute = false;
  int refusals = 0;
  int parseBeeps = 0;
  int repaints = 0;
  std::vector<std::pair<int, int>> sounds;  // (button code, sound count) per sound played
};

}  // namespace vistello::testing
