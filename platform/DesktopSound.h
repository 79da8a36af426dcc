// Everything the main window needs for sound, put together: the ALSA device
// and simple sound player, the Qt hand-off, the debug log beside the program,
// the desktop's beeps and dialogs, the wave player and the button sounds.
// Create it with the main window on the GUI thread; destroying it (or
// Shutdown) stops any sound and ends the feeder threads at once.
#pragma once

#include <string_view>

#include "platform/AlsaWaveOut.h"
#include "platform/DebugLogFile.h"
#include "platform/QtGuiHandoff.h"
#include "sound/ButtonSounds.h"
#include "sound/WavePlayer.h"

class QWidget;

namespace vistello::platform {

// Beeps and the error dialog through the desktop (platform/Desktop.h).
class DesktopSoundUi final : public sound::SoundUi {
 public:
  explicit DesktopSoundUi(QWidget* parent) : parent_(parent) {}
  void ErrorBeep() override;
  void StandardBeep() override;
  void ShowError(std::string_view text) override;

 private:
  QWidget* parent_;
};

class DesktopSound {
 public:
  explicit DesktopSound(QWidget* window);
  ~DesktopSound() { player_.Shutdown(); }
  DesktopSound(const DesktopSound&) = delete;
  DesktopSound& operator=(const DesktopSound&) = delete;

  sound::ButtonSounds& Sounds() { return sounds_; }
  sound::WavePlayer& Player() { return player_; }
  void Shutdown() { player_.Shutdown(); }

 private:
  AlsaWaveOut device_;
  AlsaSimpleSound simple_;
  QtGuiHandoff handoff_;
  DebugLogFile logFile_;
  DesktopSoundUi ui_;
  sound::WavePlayer player_;
  sound::ButtonSounds sounds_;
};

}  // namespace vistello::platform
