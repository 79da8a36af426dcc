// Everything the main window needs for sound, put together: the ALSA device
// and simple sound player, the Qt hand-off, the debug log beside the program,
// the desktop's beeps and dialogs, the wave player and the button sounds.
// Create it with the main window on the GUI thread; destroying it (or
// Shutdown) stops any sound and ends the feeder threads at once.
#pragma once

#include <string_view>

#include "sound/ButtonSounds.h"
#include "sound/DebugLogFile.h"
#include "sound/WavePlayer.h"
#include "sound/alsa/AlsaWaveOut.h"
#include "app/qt/QtGuiHandoff.h"

class QWidget;

namespace vistello::app {

// Beeps and the error dialog through the desktop (app/qt/Desktop.h).
class DesktopSoundUi final : public sound::SoundUi {
 public:
  explicit DesktopSoundUi(QWidget* parent) : parent_(parent) {}
  void ErrorBeep() override;
  void StandardBeep() override;
  void ShowError(sound::SoundMessage message) override;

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
  sound::AlsaWaveOut device_;
  sound::AlsaSimpleSound simple_;
  QtGuiHandoff handoff_;
  sound::DebugLogFile logFile_;
  DesktopSoundUi ui_;
  sound::WavePlayer player_;
  sound::ButtonSounds sounds_;
};

}  // namespace vistello::app
