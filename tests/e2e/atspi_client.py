"""A screen reader's side of the accessibility tests: walks the desktop's
accessibility tree with pyatspi (and plain D-Bus where a client does that),
and prints what it found as JSON. Run with the session's environment
(DISPLAY, DBUS_SESSION_BUS_ADDRESS).

    atspi_client.py tree APP                     the application's windows, parts and their texts
    atspi_client.py press APP NAME...            presses the named buttons through their action,
                                                 prints the display's text and the events heard
    atspi_client.py menu APP                     prints "ready", then waits for a menu item to take the
                                                 focus and prints its menu with the items
    atspi_client.py getall APP INTERFACE...      a D-Bus GetAll on the main window for each interface
"""

import json
import sys
import time

import pyatspi
from gi.repository import Gio, GLib

DEADLINE = 20.0


def fail(message):
    print(json.dumps({"error": message}))
    sys.exit(1)


def application(name):
    deadline = time.monotonic() + DEADLINE
    while time.monotonic() < deadline:
        desktop = pyatspi.Registry.getDesktop(0)
        for i in range(desktop.childCount):
            app = desktop.getChildAtIndex(i)
            if app is not None and app.name == name:
                return app
        time.sleep(0.1)
    fail(f"no application {name!r} on the accessibility bus")


def interfaces(acc):
    return sorted(pyatspi.listInterfaces(acc))


def describe(acc, depth=0):
    d = {"role": acc.getRoleName(), "name": acc.name, "interfaces": interfaces(acc)}
    if "Component" in d["interfaces"]:
        e = acc.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        d["extents"] = [e.x, e.y, e.width, e.height]
    if "Text" in d["interfaces"]:
        d["text"] = acc.queryText().getText(0, -1)
    if "Value" in d["interfaces"]:
        d["value"] = acc.queryValue().currentValue
    if "Action" in d["interfaces"]:
        a = acc.queryAction()
        d["actions"] = [[a.getName(i), a.getKeyBinding(i)] for i in range(a.nActions)]
    if depth < 4:
        d["children"] = [describe(acc.getChildAtIndex(i), depth + 1) for i in range(acc.childCount)
                         if acc.getChildAtIndex(i) is not None]
    return d


def find(acc, predicate):
    if predicate(acc):
        return acc
    for i in range(acc.childCount):
        child = acc.getChildAtIndex(i)
        if child is not None:
            hit = find(child, predicate)
            if hit is not None:
                return hit
    return None


def main_window(app):
    for i in range(app.childCount):
        w = app.getChildAtIndex(i)
        if w is not None and w.name == "Vistello":
            return w
    fail("no window named Vistello")


def pump(until, timeout=10.0):
    """Runs the main loop until `until()` holds or the time is up."""
    context = GLib.MainContext.default()
    deadline = time.monotonic() + timeout
    while not until() and time.monotonic() < deadline:
        while context.iteration(False):
            pass
        time.sleep(0.01)
    return until()


def tree(name):
    print(json.dumps({"windows": [describe(w) for w in application(name)]}, ensure_ascii=False))


def press(name, buttons):
    window = main_window(application(name))
    display = find(window, lambda a: a.getRoleName() == "label" and a.name == "表示")
    if display is None:
        fail("no display")
    events = []

    def heard(event):
        if event.source is None or event.source.name != "表示":
            return
        events.append([event.type.name if hasattr(event.type, "name") else str(event.type), event.detail1,
                       event.detail2, str(event.any_data)])

    pyatspi.Registry.registerEventListener(heard, "object:text-changed", "object:property-change:accessible-value")
    before = display.queryText().getText(0, -1)
    for b in buttons:
        button = find(window, lambda a: a.getRoleName() == "push button" and a.name == b)
        if button is None:
            fail(f"no button {b!r}")
        button.queryAction().doAction(0)
    text = lambda: display.queryText().getText(0, -1)
    final = text()
    # The last change announced: its inserted text is what the display shows.
    pump(lambda: any(e[0].startswith("object:text-changed:insert") and e[3] == final for e in events))
    pyatspi.Registry.deregisterEventListener(heard, "object:text-changed", "object:property-change:accessible-value")
    print(json.dumps({"before": before, "text": final, "value": display.queryValue().currentValue,
                      "events": events}, ensure_ascii=False))


def menu(name):
    """Popup menus are not children of the application: screen readers meet
    them through the focus, as here."""
    application(name)
    focused = []

    def heard(event):
        if event.detail1 == 1 and event.source is not None and event.source.getRoleName() == "menu item":
            focused.append(event.source)

    pyatspi.Registry.registerEventListener(heard, "object:state-changed:focused")
    print("ready", flush=True)
    if not pump(lambda: focused, timeout=DEADLINE):
        fail("no menu item took the focus")
    item = focused[0]
    print(json.dumps({"focused": item.name, "menu": describe(item.parent)}, ensure_ascii=False))


def getall(name, wanted):
    """Plain D-Bus, as clients of other D-Bus libraries do it: the window's
    bus name and path from the registry, then Properties.GetAll."""
    session = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    address = session.call_sync("org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress", None,
                                GLib.VariantType("(s)"), Gio.DBusCallFlags.NONE, 5000, None).unpack()[0]
    bus = Gio.DBusConnection.new_for_address_sync(
        address, Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION,
        None, None)

    def call(dest, path, interface, method, args, reply):
        return bus.call_sync(dest, path, interface, method, args, GLib.VariantType(reply) if reply else None,
                             Gio.DBusCallFlags.NONE, 5000, None).unpack()

    def children(dest, path):
        return call(dest, path, "org.a11y.atspi.Accessible", "GetChildren", None, "(a(so))")[0]

    window = None
    deadline = time.monotonic() + DEADLINE
    while window is None and time.monotonic() < deadline:
        for dest, root in children("org.a11y.atspi.Registry", "/org/a11y/atspi/accessible/root"):
            try:
                app_name = call(dest, root, "org.freedesktop.DBus.Properties", "Get",
                                GLib.Variant("(ss)", ("org.a11y.atspi.Accessible", "Name")), "(v)")[0]
            except GLib.Error:
                continue
            if app_name != name:
                continue
            for d, p in children(dest, root):
                n = call(d, p, "org.freedesktop.DBus.Properties", "Get",
                         GLib.Variant("(ss)", ("org.a11y.atspi.Accessible", "Name")), "(v)")[0]
                if n == "Vistello":
                    window = (d, p)
        if window is None:
            time.sleep(0.1)
    if window is None:
        fail("the window is not on the bus")
    answers = {}
    for interface in wanted:
        try:
            props = call(window[0], window[1], "org.freedesktop.DBus.Properties", "GetAll",
                         GLib.Variant("(s)", (interface,)), "(a{sv})")[0]
            answers[interface] = {k: (v if isinstance(v, (int, float, str)) else str(v)) for k, v in props.items()}
        except GLib.Error as e:
            answers[interface] = {"error": e.message}
    # Still there and answering afterwards.
    name_after = call(window[0], window[1], "org.freedesktop.DBus.Properties", "Get",
                      GLib.Variant("(ss)", ("org.a11y.atspi.Accessible", "Name")), "(v)")[0]
    print(json.dumps({"answers": answers, "name_after": name_after}, ensure_ascii=False))


def main():
    command, name = sys.argv[1], sys.argv[2]
    if command == "tree":
        tree(name)
    elif command == "press":
        press(name, sys.argv[3:])
    elif command == "menu":
        menu(name)
    elif command == "getall":
        getall(name, sys.argv[3:])
    else:
        fail(f"unknown command {command}")


if __name__ == "__main__":
    main()
