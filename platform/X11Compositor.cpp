/*
 * Tells whether a compositing manager owns the _NET_WM_CM_S<n> selection, using up to two blocking
 * round trips to the server; replies are freed with free, and a failed request counts as no
 * compositor. DefaultScreenNumber only parses $DISPLAY and never connects.
 */
#include "platform/X11Compositor.h"

#include <xcb/xcb.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace vistello::platform {

bool CompositorRunning(xcb_connection_t* c, int screen) {
  if (!c || screen < 0) return false;
  char name[32];
  std::snprintf(name, sizeof name, "_NET_WM_CM_S%d", screen);
  // only_if_exists: no compositor has ever run when the atom does not exist.
  xcb_intern_atom_reply_t* atom =
      xcb_intern_atom_reply(c, xcb_intern_atom(c, 1, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr);
  if (!atom) return false;
  const xcb_atom_t selection = atom->atom;
  std::free(atom);
  if (selection == XCB_ATOM_NONE) return false;
  xcb_get_selection_owner_reply_t* owner =
      xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, selection), nullptr);
  if (!owner) return false;
  const bool owned = owner->owner != XCB_WINDOW_NONE;
  std::free(owner);
  return owned;
}

int DefaultScreenNumber() {
  char* host = nullptr;
  int display = 0;
  int screen = 0;
  // A null name makes xcb read $DISPLAY; the host string it allocates must be freed by the caller.
  if (!xcb_parse_display(nullptr, &host, &display, &screen)) return 0;
  std::free(host);
  return screen;
}

}  // namespace vistello::platform
