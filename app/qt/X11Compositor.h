// Whether an X11 compositing manager runs: it owns the selection
// _NET_WM_CM_S<screen> for the screen it composites.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

struct xcb_connection_t;

namespace vistello::app {

bool CompositorRunning(xcb_connection_t* connection, int screen);
// The screen number of $DISPLAY (0 when it names none).
int DefaultScreenNumber();

}  // namespace vistello::app

namespace vistello::app {

// Hands a left-button press on `window` at root position (x, y) to the window
// manager's interactive move (_NET_WM_MOVERESIZE). False, with nothing sent,
// when no window manager offers it.
// With the first button already up nothing is sent (true: there is nothing to move).
bool X11StartWindowMove(xcb_connection_t* connection, int screen, std::uint32_t window, int x, int y);
// Cancels a move the window manager may have begun (_NET_WM_MOVERESIZE_CANCEL).
void X11CancelWindowMove(xcb_connection_t* connection, int screen, std::uint32_t window);

// Where the window's top-left corner is on the screen, as the X server has it
// now; false when the server does not answer.
bool X11WindowPosition(xcb_connection_t* connection, int screen, std::uint32_t window, int& x, int& y);

}  // namespace vistello::app

namespace vistello::app {

// Nothing when a connection to the X display of $DISPLAY can be made now;
// otherwise the name of the display that could not be opened, empty when
// none is named.
std::optional<std::string> UnreachableX11Display();

}  // namespace vistello::app

namespace vistello::app {

// Brings the viewable top-level windows of process `pid` (by _NET_WM_PID) to
// the front: through the window manager (_NET_ACTIVE_WINDOW) when one runs,
// else by restacking them itself. False when none was found.
bool X11RaiseProcessWindows(xcb_connection_t* connection, int screen, std::uint32_t pid);

}  // namespace vistello::app
