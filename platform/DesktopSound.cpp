/*
 * Forwards the desktop UI's beeps and error dialog to platform helpers; DesktopSound's constructor
 * hands player_ and sounds_ references to members declared before them.
 */
#include "platform/DesktopSound.h"

#include "platform/Desktop.h"

namespace vistello::platform {

void DesktopSoundUi::ErrorBeep() { platform::ErrorBeep(); }

void DesktopSoundUi::StandardBeep() { platform::StandardBeep(); }

void DesktopSoundUi::ShowError(std::string_view text) { ShowMessage(parent_, MessageKind::Error, text); }

DesktopSound::DesktopSound(QWidget* window)
    : ui_(window), player_(device_, simple_, handoff_), sounds_(player_, simple_, ui_, logFile_) {}

}  // namespace vistello::platform
