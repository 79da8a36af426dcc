// Button sounds: each accepted press plays one of the button's sound variants
// through the wave player, retrying when the player refuses it; failures go
// to the debug log. Also the silent-wave priming.
//
// Use (the main window, all on the GUI thread; the devices live in sound/alsa
// and sound/win32, and each front end's DesktopSound bundles them):
//
//   sound::AlsaWaveOut device;               // or sound::NoWaveOut
//   sound::AlsaSimpleSound simple;            // or sound::NoSimpleSound
//   app::QtGuiHandoff handoff;              // created on the GUI thread
//   sound::DebugLogFile logFile;              // "DebugMes.Err" beside the program
//   MyUi ui;                                  // beeps and the error dialog
//   sound::WavePlayer player(device, simple, handoff);   // with the window
//   sound::ButtonSounds sounds(player, simple, ui, logFile);
//
//   sounds.PlaySilentWave();                  // at start-up and after each skin load
//   sounds.PlayButtonSound(code, n, {entry.soundData, entry.soundSize}, slot, mute);
//   player.Shutdown();                        // when the window closes (the destructor does it too)
//
// Destroy in reverse order: sounds, player, then the devices and the hand-off.
#pragma once

#include <chrono>
#include <cstdint>
#include <span>
#include <string_view>

#include "resutil/SubtractiveRandom.h"
#include "sound/DebugLog.h"
#include "sound/WaveDevice.h"
#include "sound/WavePlayer.h"

namespace vistello::sound {

namespace text {
// The debug log's lines: a file format, read by whoever looks into the file, not the interface.
// Skin slot, button code, variant, failed attempts.
inline constexpr const char* kPlayFailed = "スキン%dのボタン%dの音声%dの再生に連続%d回失敗しました";
// Skin slot, button code, variant.
inline constexpr const char* kPlayException = "スキン%dのボタン%dの音声%dの再生に失敗しました（例外送出）";
}  // namespace text

enum class ResourceStatus { Found, NotFound, NotLoadable };

// The program's own resources, as far as the sound code needs them.
class WaveResources {
 public:
  virtual ~WaveResources() = default;
  virtual ResourceStatus FindWave(std::string_view name, std::span<const std::uint8_t>& image) = 0;
};

// The resources compiled into the program (the silent wave).
class CompiledWaveResources final : public WaveResources {
 public:
  ResourceStatus FindWave(std::string_view name, std::span<const std::uint8_t>& image) override;
};

// The pause between attempts; tests record it instead of sleeping.
class Waiter {
 public:
  virtual ~Waiter() = default;
  virtual void Wait(std::chrono::milliseconds time) = 0;
};

class SleepingWaiter final : public Waiter {
 public:
  void Wait(std::chrono::milliseconds time) override;
};

enum class PrimingResult {
  Accepted,            // the simple sound player took the silent wave
  Refused,             // it did not (no sound output, for one)
  ResourceMissing,     // message (1) has been shown
  ResourceUnloadable,  // message (2) has been shown
};

// A button's sound variants as the skin holds them (ButtonEntry's soundData
// and soundSize).
struct SoundVariants {
  std::span<const std::uint8_t* const> data;
  std::span<const std::uint32_t> size;
};

class ButtonSounds {
 public:
  static constexpr int kAttempts = 3;
  static constexpr std::chrono::milliseconds kRetryPause{100};

  // Seeds the variant generator from the clock, once.
  ButtonSounds(WavePlayer& player, SimpleSoundPlayer& simple, SoundUi& ui, LogFileWriter& logFile);

  // After an accepted press of button `code` with `n` variants, in skin slot
  // `skinSlot`. With `mute` set nothing happens at all.
  void PlayButtonSound(int code, int n, SoundVariants variants, int skinSlot, bool mute);

  // Starts the silent wave on the simple sound player and returns once it
  // has been accepted. Shows message (1) or (2) itself (error beep, then the
  // dialog) when the wave cannot be had; the result says which.
  PrimingResult PlaySilentWave();

  void DebugLogMessage(std::string_view text, bool quiet) { log_.Add(text, quiet); }
  const DebugLog& Log() const { return log_; }
  SubtractiveRandom& Random() { return random_; }

  // Test seams; both must outlive this object.
  void SetWaiter(Waiter& waiter) { waiter_ = &waiter; }
  void SetResources(WaveResources& resources) { resources_ = &resources; }

 private:
  WavePlayer& player_;
  SimpleSoundPlayer& simple_;
  SoundUi& ui_;
  DebugLog log_;
  SubtractiveRandom random_;
  CompiledWaveResources compiled_;
  SleepingWaiter sleeper_;
  WaveResources* resources_ = &compiled_;
  Waiter* waiter_ = &sleeper_;
};

}  // namespace vistello::sound
