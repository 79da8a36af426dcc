// Whether an X11 compositing manager runs: it owns the selection
// _NET_WM_CM_S<screen> for the screen it composites.
#pragma once

struct xcb_connection_t;

namespace vistello::platform {

bool CompositorRunning(xcb_connection_t* connection, int screen);
// The screen number of $DISPLAY (0 when it names none).
int DefaultScreenNumber();

}  // namespace vistello::platform
