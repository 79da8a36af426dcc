// Everything the main window needs for sound on Windows: the waveOut device,
// PlaySound, the hand-off through a message-only window, the debug log
// beside the program, the program's WAVE resources, the wave player and the
// button sounds. Create it with the main window on the GUI thread;
// destroying it (or Shutdown) stops any sound and ends the feeder threads.
#pragma once

#include "platform/DebugLogFile.h"
#include "platform/win32/GuiHandoff.h"
#include "platform/win32/WaveOutDevice.h"
#include "sound/ButtonSounds.h"
#include "sound/WavePlayer.h"

namespace vistello::platform {

// WAVE resources of the program file.
class ModuleWaveResources final : public sound::WaveResources {
 public:
  sound::ResourceStatus FindWave(std::string_view name, std::span<const std::uint8_t>& image) override;
};

class WinDesktopSound {
 public:
  // The beeps and the error dialog are the window's.
  explicit WinDesktopSound(sound::SoundUi& ui);
  ~WinDesktopSound() { player_.Shutdown(); }
  WinDesktopSound(const WinDesktopSound&) = delete;
  WinDesktopSound& operator=(const WinDesktopSound&) = delete;

  sound::ButtonSounds& Sounds() { return sounds_; }
  sound::WavePlayer& Player() { return player_; }
  void Shutdown() { player_.Shutdown(); }

 private:
  WinWaveOut device_;
  WinSimpleSound simple_;
  WinGuiHandoff handoff_;
  DebugLogFile logFile_;
  ModuleWaveResources resources_;
  sound::WavePlayer player_;
  sound::ButtonSounds sounds_;
};

}  // namespace vistello::platform
