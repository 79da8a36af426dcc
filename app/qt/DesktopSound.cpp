/*
 * Connects the sound stack to the desktop: beeps ring the application bell, and sound errors
 * become error dialogs over the main window.
 */
#include "app/qt/DesktopSound.h"

#include "app/core/Texts.h"
#include "app/qt/Desktop.h"

namespace vistello::app {

void DesktopSoundUi::ErrorBeep() { app::ErrorBeep(); }

void DesktopSoundUi::StandardBeep() { app::StandardBeep(); }

void DesktopSoundUi::ShowError(sound::SoundMessage message) {
  ShowMessage(parent_, skin::MessageKind::Error, Tr(SoundMessageText(message)));
}

// Members are built in declaration order, so the device, hand-off, log and UI exist before player_
// and sounds_ take them.
DesktopSound::DesktopSound(QWidget* window)
    : ui_(window), player_(device_, simple_, handoff_), sounds_(player_, simple_, ui_, logFile_) {}

}  // namespace vistello::app
