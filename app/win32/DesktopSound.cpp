/*
 * Wires the wave player to the waveOut device, PlaySound and the hand-off, then the button sounds
 * to the player and WAVE resources.
 */
#include "app/win32/DesktopSound.h"

namespace vistello::app {

WinDesktopSound::WinDesktopSound(sound::SoundUi& ui)
    : player_(device_, simple_, handoff_), sounds_(player_, simple_, ui, logFile_) {
  sounds_.SetResources(resources_);
}

}  // namespace vistello::app
