// Everything the main window needs for sound on Windows: the waveOut device,
// PlaySound, the hand-off through a message-only window, the debug log
// beside the program, the program's WAVE resources, the wave player and the
// button sounds. Create it with the main window on the GUI thread;
// destroying it (or Shutdown) stops any sound and ends the feeder threads.
#pragma once

#include "sound/ButtonSounds.h"
#include "sound/DebugLogFile.h"
#include "sound/WavePlayer.h"
#include "sound/win32/GuiHandoff.h"
#include "sound/win32/ModuleWaveResources.h"
#include "sound/win32/WaveOutDevice.h"

namespace vistello::app {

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
  sound::WinWaveOut device_;
  sound::WinSimpleSound simple_;
  sound::WinGuiHandoff handoff_;
  sound::DebugLogFile logFile_;
  sound::ModuleWaveResources resources_;
  sound::WavePlayer player_;
  sound::ButtonSounds sounds_;
};

}  // namespace vistello::app
