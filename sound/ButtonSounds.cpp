/*
 * Plays one randomly chosen sound variant of a pressed button through the wave player, retrying up
 * to kAttempts times with a pause, and records failures in the debug log. Between retries the
 * simple sound player is purged, and after the second failure the silent wave is primed through
 * the resources seam.
 */
#include "sound/ButtonSounds.h"

#include <algorithm>
#include <cstdio>
#include <thread>

#include "sound/SilentWave.h"

namespace vistello::sound {

ResourceStatus CompiledWaveResources::FindWave(std::string_view name, std::span<const std::uint8_t>& image) {
  if (name != kSilentWaveName) return ResourceStatus::NotFound;
  image = SilentWaveImage();
  return ResourceStatus::Found;
}

void SleepingWaiter::Wait(std::chrono::milliseconds time) { std::this_thread::sleep_for(time); }

ButtonSounds::ButtonSounds(WavePlayer& player, SimpleSoundPlayer& simple, SoundUi& ui, LogFileWriter& logFile)
    : player_(player), simple_(simple), ui_(ui), log_(logFile, ui) {
  random_.SeedRandom(0);
}

void ButtonSounds::PlayButtonSound(int code, int n, SoundVariants variants, int skinSlot, bool mute) {
  if (mute) return;
  // Caps n at the shorter of the two spans so that the index can never run past either; n 5 with
  // three data pointers gives 3.
  n = std::min({n, static_cast<int>(variants.data.size()), static_cast<int>(variants.size.size())});
  if (n <= 0) return;

  int attempts = 0;
  int variant = 0;
  char line[160];
  try {
    while (attempts < kAttempts) {
      // r * 10^-9 * n in extended precision: 0 .. n-1 for every draw.
      const long double r = random_.Draw();
      // With n 3, a draw of 500000000 gives 1.5, truncated to variant 1.
      variant = static_cast<int>(r * static_cast<long double>(1e-9) * n);
      variant = std::clamp(variant, 0, n - 1);
      const auto v = static_cast<std::size_t>(variant);
      if (player_.PlayWave(variants.data[v], variants.size[v])) break;
      simple_.Purge();
      // attempts is still 1 only when the second attempt has just failed, so the silent wave is
      // primed once per press.
      if (attempts == 1) PlaySilentWave();
      waiter_->Wait(kRetryPause);
      ++attempts;
    }
    // attempts counts failed tries, so a success after retries is logged too, without a beep.
    if (attempts > 0) {
      std::snprintf(line, sizeof line, text::kPlayFailed, skinSlot, code, variant, attempts);
      log_.Add(line, true);
    }
  } catch (...) {
    // Unlike a run of refusals, a thrown exception is logged with a beep.
    std::snprintf(line, sizeof line, text::kPlayException, skinSlot, code, variant);
    log_.Add(line, false);
  }
}

PrimingResult ButtonSounds::PlaySilentWave() {
  try {
    std::span<const std::uint8_t> image;
    switch (resources_->FindWave(kSilentWaveName, image)) {
      case ResourceStatus::NotFound:
        ui_.ErrorBeep();
        ui_.ShowError(SoundMessage::PrimingMissing);
        return PrimingResult::ResourceMissing;
      case ResourceStatus::NotLoadable:
        ui_.ErrorBeep();
        ui_.ShowError(SoundMessage::PrimingUnloadable);
        return PrimingResult::ResourceUnloadable;
      case ResourceStatus::Found: break;
    }
    // A refusal and a thrown exception both give Refused, with no dialog.
    return simple_.PlayImage(image.data(), image.size()) ? PrimingResult::Accepted : PrimingResult::Refused;
  } catch (...) {
    return PrimingResult::Refused;
  }
}

}  // namespace vistello::sound
