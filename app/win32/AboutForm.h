// The about dialog: the core's layout shown as a modal window over the main one.
#pragma once

#include <windows.h>

#include "app/core/WindowPort.h"

namespace vistello::app {

// Runs the dialog until OK, Enter, Escape or its close box ends it; false
// when it could not be built (nothing was shown then).
bool RunAboutDialog(HINSTANCE instance, HWND owner, const AboutDialog& layout);

}  // namespace vistello::app
