/*
 * Asks the X server, over an XCB connection, whether a compositing manager owns its screen's
 * selection; hands a pointer press to the window manager's interactive move or cancels that move;
 * reads a window's root position; checks whether $DISPLAY can be opened; and raises a process's
 * windows. Most entry points first find the screen's root window. They intern the atoms they need
 * by name with only_if_exists set, so an atom that no client has created comes back as none and
 * the call gives up early. Every XCB reply is freed with std::free once its fields are copied out.
 * The functions that send events or restack windows flush the connection before they return.
 */
#include "app/qt/X11Compositor.h"

#include <xcb/xcb.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <vector>

namespace vistello::app {

// A null connection, a negative screen and any failed reply all answer false; a compositor is
// reported only when the selection has an owner window.
bool CompositorRunning(xcb_connection_t* c, int screen) {
  if (!c || screen < 0) return false;
  char name[32];
  // The name for the screen, e.g. screen 0 gives _NET_WM_CM_S0; 32 bytes hold the prefix, any
  // int's digits and the terminator.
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

namespace {

// Interns `name` without creating it. The result is XCB_ATOM_NONE both when the server has no such
// atom and when the request fails, so callers test one value.
xcb_atom_t Atom(xcb_connection_t* c, const char* name) {
  xcb_intern_atom_reply_t* reply =
      xcb_intern_atom_reply(c, xcb_intern_atom(c, 1, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr);
  if (!reply) return XCB_ATOM_NONE;
  const xcb_atom_t atom = reply->atom;
  std::free(reply);
  return atom;
}

// Steps through the setup's screen list `screen` times. A negative number never enters the loop
// and gives the first screen's root. A number past the last screen gives XCB_WINDOW_NONE, which
// each caller checks.
xcb_window_t RootOf(xcb_connection_t* c, int screen) {
  xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
  for (int i = 0; i < screen && it.rem > 0; ++i) xcb_screen_next(&it);
  return it.rem > 0 ? it.data->root : static_cast<xcb_window_t>(XCB_WINDOW_NONE);
}

// Whether the window manager lists `atom` in _NET_SUPPORTED.
bool Supported(xcb_connection_t* c, xcb_window_t root, xcb_atom_t atom) {
  const xcb_atom_t supported = Atom(c, "_NET_SUPPORTED");
  if (supported == XCB_ATOM_NONE || atom == XCB_ATOM_NONE) return false;
  // long_length counts 4-byte units, so at most 4096 atoms of the list are read; any listed after
  // those are not seen.
  xcb_get_property_reply_t* reply = xcb_get_property_reply(
      c, xcb_get_property(c, 0, root, supported, XCB_ATOM_ATOM, 0, 4096), nullptr);
  if (!reply) return false;
  bool found = false;
  // Only a 32-bit property is an atom list. The value length is in bytes, so it is divided by 4 to
  // count atoms.
  if (reply->format == 32) {
    const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply));
    const int count = xcb_get_property_value_length(reply) / 4;
    for (int i = 0; i < count && !found; ++i) found = atoms[i] == atom;
  }
  std::free(reply);
  return found;
}

}  // namespace

bool X11StartWindowMove(xcb_connection_t* c, int screen, std::uint32_t window, int x, int y) {
  if (!c) return false;
  const xcb_window_t root = RootOf(c, screen);
  const xcb_atom_t moveResize = Atom(c, "_NET_WM_MOVERESIZE");
  // Support is checked before anything is sent, so an unsupported move returns false with the
  // pointer grab still in place.
  if (root == XCB_WINDOW_NONE || !Supported(c, root, moveResize)) return false;
  // A move begun after the release would follow the pointer until the next click.
  if (xcb_query_pointer_reply_t* p = xcb_query_pointer_reply(c, xcb_query_pointer(c, root), nullptr)) {
    const bool held = (p->mask & XCB_KEY_BUT_MASK_BUTTON_1) != 0;
    std::free(p);
    if (!held) return true;
  }
  // When the pointer query gets no reply, the held check is skipped and the move is sent anyway.
  xcb_client_message_event_t ev{};
  ev.response_type = XCB_CLIENT_MESSAGE;
  ev.format = 32;
  ev.window = window;
  ev.type = moveResize;
  // The press's own root position: the window manager measures the move from it.
  ev.data.data32[0] = static_cast<std::uint32_t>(x);
  ev.data.data32[1] = static_cast<std::uint32_t>(y);
  ev.data.data32[2] = 8;  // move
  ev.data.data32[3] = XCB_BUTTON_INDEX_1;
  ev.data.data32[4] = 1;  // from a normal application
  // The implicit grab from the press is let go first, so that the window manager can take the
  // pointer for the move.
  xcb_ungrab_pointer(c, XCB_CURRENT_TIME);
  // Sent to the root with the substructure masks and propagate off, the way client messages reach
  // the window manager.
  xcb_send_event(c, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                 reinterpret_cast<const char*>(&ev));
  xcb_flush(c);
  return true;
}

// Unlike the start, it needs only the atom to exist, not _NET_SUPPORTED to list it, and it checks
// no button; data32[0] and [1] stay zero from the value-initialisation.
void X11CancelWindowMove(xcb_connection_t* c, int screen, std::uint32_t window) {
  if (!c) return;
  const xcb_window_t root = RootOf(c, screen);
  const xcb_atom_t moveResize = Atom(c, "_NET_WM_MOVERESIZE");
  if (root == XCB_WINDOW_NONE || moveResize == XCB_ATOM_NONE) return;
  xcb_client_message_event_t ev{};
  ev.response_type = XCB_CLIENT_MESSAGE;
  ev.format = 32;
  ev.window = window;
  ev.type = moveResize;
  ev.data.data32[2] = 11;  // _NET_WM_MOVERESIZE_CANCEL
  ev.data.data32[3] = XCB_BUTTON_INDEX_1;
  ev.data.data32[4] = 1;
  xcb_send_event(c, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                 reinterpret_cast<const char*>(&ev));
  xcb_flush(c);
}

bool X11WindowPosition(xcb_connection_t* c, int screen, std::uint32_t window, int& x, int& y) {
  if (!c) return false;
  const xcb_window_t root = RootOf(c, screen);
  if (root == XCB_WINDOW_NONE) return false;
  // Translating the window's own (0, 0) into root coordinates gives its top-left on the screen; x
  // and y are written only on success.
  xcb_translate_coordinates_reply_t* reply =
      xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, window, root, 0, 0), nullptr);
  if (!reply) return false;
  x = reply->dst_x;
  y = reply->dst_y;
  std::free(reply);
  return true;
}

// Parses $DISPLAY (the null name) without connecting, e.g. ":0.1" gives 1. The parser allocates
// the host string, which is freed here; a name that does not parse gives 0.
int DefaultScreenNumber() {
  char* host = nullptr;
  int display = 0;
  int screen = 0;
  if (!xcb_parse_display(nullptr, &host, &display, &screen)) return 0;
  std::free(host);
  return screen;
}

}  // namespace vistello::app

namespace vistello::app {

// Three outcomes: an empty string when DISPLAY is unset or empty, with no connection tried;
// nothing when a connection opens without error; otherwise the DISPLAY value itself.
std::optional<std::string> UnreachableX11Display() {
  const char* name = std::getenv("DISPLAY");
  if (!name || !*name) return std::string();
  xcb_connection_t* c = xcb_connect(nullptr, nullptr);
  // xcb_connect can return an object that is in an error state, so both null and has_error count
  // as failure; any non-null connection is closed again at once.
  const bool failed = !c || xcb_connection_has_error(c) != 0;
  if (c) xcb_disconnect(c);
  if (!failed) return std::nullopt;
  return std::string(name);
}

}  // namespace vistello::app

namespace vistello::app {
namespace {

// The 32-bit values of a window property of type `type`, at most `max` of them.
std::vector<std::uint32_t> Cardinals(xcb_connection_t* c, xcb_window_t w, xcb_atom_t property, xcb_atom_t type,
                                     std::uint32_t max) {
  std::vector<std::uint32_t> values;
  // `max` goes in as long_length and so counts 32-bit values. A failed request, or a property of
  // another format or type, gives an empty vector.
  xcb_get_property_reply_t* r = xcb_get_property_reply(c, xcb_get_property(c, 0, w, property, type, 0, max), nullptr);
  if (!r) return values;
  if (r->format == 32 && r->type == type) {
    const auto* data = static_cast<const std::uint32_t*>(xcb_get_property_value(r));
    const int n = xcb_get_property_value_length(r) / 4;
    // std::max keeps a negative length from building a reversed range.
    values.assign(data, data + std::max(n, 0));
  }
  std::free(r);
  return values;
}

}  // namespace

bool X11RaiseProcessWindows(xcb_connection_t* c, int screen, std::uint32_t pid) {
  if (!c || pid == 0) return false;
  const xcb_window_t root = RootOf(c, screen);
  if (root == XCB_WINDOW_NONE) return false;
  const xcb_atom_t wmPid = Atom(c, "_NET_WM_PID");
  const xcb_atom_t clientList = Atom(c, "_NET_CLIENT_LIST");
  const xcb_atom_t active = Atom(c, "_NET_ACTIVE_WINDOW");
  // Without the _NET_WM_PID atom no window can be matched to the process, so nothing is tried; the
  // other two atoms may be none.
  if (wmPid == XCB_ATOM_NONE) return false;
  // A window manager lists the clients; without one the top-level windows are the root's children.
  std::vector<std::uint32_t> windows = Cardinals(c, root, clientList, XCB_ATOM_WINDOW, 4096);
  // `managed` depends only on whether the client list came back non-empty; an empty list from a
  // running window manager also falls back to the root's children.
  const bool managed = !windows.empty();
  if (!managed) {
    if (xcb_query_tree_reply_t* tree = xcb_query_tree_reply(c, xcb_query_tree(c, root), nullptr)) {
      const xcb_window_t* children = xcb_query_tree_children(tree);
      windows.assign(children, children + xcb_query_tree_children_length(tree));
      std::free(tree);
    }
  }
  bool raised = false;
  for (const std::uint32_t w : windows) {
    const std::vector<std::uint32_t> owner = Cardinals(c, w, wmPid, XCB_ATOM_CARDINAL, 1);
    if (owner.empty() || owner[0] != pid) continue;
    xcb_get_window_attributes_reply_t* a = xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, w), nullptr);
    const bool viewable = a && a->map_state == XCB_MAP_STATE_VIEWABLE;
    std::free(a);
    // Client-list windows go on whatever their map state. Bare root children are skipped unless
    // viewable, and a failed attribute reply counts as not viewable.
    if (!viewable && !managed) continue;
    if (managed && active != XCB_ATOM_NONE) {
      // Source 2: asked for on the user's behalf, which window managers honour.
      xcb_client_message_event_t e{};
      e.response_type = XCB_CLIENT_MESSAGE;
      e.format = 32;
      e.window = w;
      e.type = active;
      e.data.data32[0] = 2;
      e.data.data32[1] = XCB_CURRENT_TIME;
      xcb_send_event(c, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                     reinterpret_cast<const char*>(&e));
    } else {
      // With no window manager, or no _NET_ACTIVE_WINDOW atom, the window is restacked directly
      // above its siblings.
      const std::uint32_t above = XCB_STACK_MODE_ABOVE;
      xcb_configure_window(c, w, XCB_CONFIG_WINDOW_STACK_MODE, &above);
    }
    // True once any matching window was sent a request, whether or not the server or window
    // manager acts on it.
    raised = true;
  }
  // One flush after the loop sends every queued activation and restack together.
  xcb_flush(c);
  return raised;
}

}  // namespace vistello::app
