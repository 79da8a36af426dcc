// The desktop services of the shell: message dialogs, beeps and whether the
// window system composites translucent windows. Needs the Qt application
// object.
#pragma once

#include <string_view>

#include "skin/Messages.h"

class QWidget;

namespace vistello::app {

// The beep that precedes every error or warning dialog.
void ErrorBeep();
// The beep of a refused calculator key.
void StandardBeep();

// A modal dialog with one "OK" button, captioned "Error" or "Warning" in the
// interface's language; returns
// when the user closes it. `text` is UTF-8.
void ShowMessage(QWidget* parent, skin::MessageKind kind, std::string_view text);

// True when translucent windows are composited: an X11 compositing manager
// owns the _NET_WM_CM_S<screen> selection, or the session is Wayland.
bool WindowSystemComposites();

// Sends what the window system has been asked for so far (a frame just
// painted) without waiting for an answer.
void FlushWindowSystem();

// Positions here are Qt's (logical) pixels; what the window system reads or
// takes in device pixels is converted here.
//
// Hands the left press at screen point (x, y) to the window system's
// interactive move of `window`; false where the window system offers none.
bool StartWindowMove(QWidget* window, int x, int y);

// Ends a move StartWindowMove handed to the window manager, in case the
// button came up before the window manager began it.
void CancelWindowMove(QWidget* window);

// Brings the windows of process `pid` to the front, where the window system lets it.
void RaiseProcessWindows(long long pid);

// The screen position of `window`'s top-left corner as the window system has
// it now. Qt's own idea of a top-level window's place can lag behind, or stay
// at (0, 0), when a window manager has reparented it.
void WindowScreenPosition(const QWidget* window, int& x, int& y);

}  // namespace vistello::app
