"""The real program through the desktop's accessibility stack: a D-Bus
session of its own, at-spi-bus-launcher started before the program, the
program with QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 under openbox, and a pyatspi
client (atspi_client.py) in the role of the screen reader.

    a11y_e2e.py SCENARIO --shipped build/Vistello --skins skins --launcher /usr/libexec/at-spi-bus-launcher \
                --client-python /usr/bin/python3 --work DIR
"""

import argparse
import json
import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from xsession import Failure, Session, SHORT, run_scenario, wait_for  # noqa: E402
from run_e2e import default_skins, expect, quit_with_ctrl_q, skin_buttons, start_shipped  # noqa: E402

CLIENT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "atspi_client.py")
APP = "Vistello"
# The Python that has the desktop's pyatspi (the distribution's own).
CLIENT_PYTHON = ["/usr/bin/python3"]
# The first default skin's buttons as screen readers name them (the skin's
# folder names them in English).
SPOKEN = {"0": "0", "1": "1", "2": "2", "3": "3", "4": "4", "5": "5", "6": "6", "7": "7", "8": "8", "9": "9",
          "zeros": "00", "point": "小数点", "add": "足す", "subtract": "引く", "multiply": "掛ける", "divide": "割る",
          "equals": "イコール", "allclear": "オールクリア", "clear": "クリア", "sqrt": "平方根", "sign": "符号反転",
          "percent": "パーセント", "memoryclear": "メモリークリア", "memoryrecall": "メモリー呼び出し",
          "memoryadd": "メモリー加算", "memorysubtract": "メモリー減算", "backspace": "一文字削除"}


def start_buses(s, launcher):
    """A session bus of its own, and the accessibility bus launched on it."""
    read_fd, write_fd = os.pipe()
    bus = subprocess.Popen(["dbus-daemon", "--session", "--nofork", "--nopidfile", f"--print-address={write_fd}"],
                           pass_fds=(write_fd,), env=s.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    s.helpers.append(bus)
    os.close(write_fd)
    address = b""
    deadline = time.monotonic() + SHORT
    os.set_blocking(read_fd, False)
    while not address.endswith(b"\n"):
        if time.monotonic() > deadline or bus.poll() is not None:
            os.close(read_fd)
            raise Failure("dbus-daemon did not start")
        try:
            address += os.read(read_fd, 256)
        except BlockingIOError:
            time.sleep(0.02)
    os.close(read_fd)
    s.env["DBUS_SESSION_BUS_ADDRESS"] = address.decode().strip()
    s.start_helper([launcher, "--launch-immediately"])
    wait_for("the accessibility bus", lambda: "unix:" in s.run(
        ["dbus-send", "--session", "--print-reply=literal", "--dest=org.a11y.Bus", "/org/a11y/bus",
         "org.a11y.Bus.GetAddress"], check=False))
    s.env["QT_LINUX_ACCESSIBILITY_ALWAYS_ON"] = "1"


def client(s, *args, timeout=60):
    out = s.run([CLIENT_PYTHON[0], CLIENT] + list(args), check=False, timeout=timeout)
    try:
        answer = json.loads(out.strip().splitlines()[-1])
    except (ValueError, IndexError):
        raise Failure(f"the accessibility client said {out!r}")
    if "error" in answer:
        raise Failure(f"the accessibility client: {answer['error']}")
    return answer


def flatten(node):
    yield node
    for c in node.get("children", []):
        yield from flatten(c)


def screen_reader(s, args):
    """Tree, names, roles, places, keys; the display's text and value after
    presses through the press actions, each announced; a GetAll request."""
    start_buses(s, args.launcher)
    program, window, g = start_shipped(s, args)
    folder = default_skins(args.skins)[0][0]
    buttons, _ = skin_buttons(args.skins, folder)

    windows = client(s, "tree", APP)["windows"]
    main = [w for w in windows if w["name"] == APP]
    expect(len(main) == 1, f"one window named {APP}: {[w['name'] for w in windows]}")
    main = main[0]
    expect(main["role"] in ("frame", "window"), f"the main window is a {main['role']}")
    parts = main["children"]
    display = parts[0]
    expect(display["name"] == "表示" and display["role"] == "label", f"the display first: {display}")
    expect({"Text", "Value"} <= set(display["interfaces"]), f"the display's interfaces: {display['interfaces']}")
    expect(display["text"] == "0" and display["value"] == 0, f"the display reads {display.get('text')!r} at start")
    pushed = [p for p in parts[1:] if p["role"] == "push button"]
    expect(len(pushed) == len(parts) - 1 == len(buttons), f"{len(buttons)} push buttons, found {len(pushed)}")
    by_name = {p["name"]: p for p in pushed}
    for folder_name, rect in buttons.items():
        spoken = SPOKEN[folder_name]
        expect(spoken in by_name, f"no button named {spoken}")
        b = by_name[spoken]
        x, y, w, h = rect
        expect(b["extents"] == [g.x + x, g.y + y, w, h], f"{spoken} at {b['extents']}, the skin has {rect}")
        expect(b["actions"] and b["actions"][0][0].lower() == "press", f"{spoken}'s actions: {b['actions']}")
    expect("+" in by_name["足す"]["actions"][0][1].split(";"), f"足す's keys: {by_name['足す']['actions']}")
    expect("Enter" in by_name["イコール"]["actions"][0][1].split(";"), f"イコール's keys: {by_name['イコール']['actions']}")

    pressed = client(s, "press", APP, "オールクリア", "1", "2", "足す", "5", "イコール")
    expect(pressed["text"] == "17" and pressed["value"] == 17, f"after 12+5= the display reads {pressed}")
    inserted = [e[3] for e in pressed["events"] if e[0].startswith("object:text-changed:insert")]
    expect(inserted[-1:] == ["17"], f"the announcements heard: {pressed['events']}")
    expect(any(e[0].startswith("object:property-change:accessible-value") for e in pressed["events"]),
           f"no value change heard: {pressed['events']}")
    # A key typed is announced the same way.
    s.key("Escape", window=window)
    pressed = client(s, "press", APP, "3")
    expect(pressed["text"] == "3", f"after AC, 3: {pressed}")

    # Requests as other D-Bus libraries send them by default.
    got = client(s, "getall", APP, "org.a11y.atspi.Component", "org.a11y.atspi.Accessible")
    expect(program.running(), "the program ended on a GetAll request")
    expect(got["answers"]["org.a11y.atspi.Accessible"].get("Name") == APP, f"GetAll answered {got['answers']}")
    expect(got["name_after"] == APP, f"after GetAll the window is called {got['name_after']!r}")
    quit_with_ctrl_q(s, program, window)


def windows_and_menus(s, args):
    """The journal is a window with a named text; Shift+F10 and the menu key
    open the menu at the display, its items named without access-key marks."""
    start_buses(s, args.launcher)
    program, window, g = start_shipped(s, args)
    s.key("ctrl+j", window=window)
    wait_for("the journal", lambda: s.find_named("Journal", program.pid))
    windows = client(s, "tree", APP)["windows"]
    journal = [w for w in windows if w["name"] == "Journal"]
    expect(journal and journal[0]["role"] in ("frame", "window"), f"the journal: {[(w['role'], w['name']) for w in windows]}")
    texts = [n for n in flatten(journal[0]) if "Text" in n["interfaces"] and n["role"] in ("text", "editbar", "entry")]
    expect(texts and texts[0]["name"] == "ジャーナル", f"the journal's text: {texts[:1]}")
    s.key("ctrl+j", window=window)

    main = [w for w in windows if w["name"] == APP][0]
    display = main["children"][0]["extents"]
    for keys in (["shift+F10"], ["Menu"]):
        listener = subprocess.Popen([CLIENT_PYTHON[0], CLIENT, "menu", APP], env=s.env, stdout=subprocess.PIPE,
                                    stderr=subprocess.DEVNULL, text=True)
        try:
            expect(listener.stdout.readline().strip() == "ready", "the client did not start listening")
            s.key(*keys, window=window)
            out, _ = listener.communicate(timeout=60)
        finally:
            if listener.poll() is None:
                listener.kill()
                listener.wait()
        answer = json.loads(out.strip().splitlines()[-1])
        expect("error" not in answer, f"after {keys}: {answer}")
        found = answer["menu"]
        expect(found["role"] == "popup menu", f"the menu is a {found['role']}")
        items = [c for c in found["children"] if c["role"] != "separator"]
        names = [c["name"] for c in items]
        expect(answer["focused"] == names[0] == "バージョン情報...", f"{answer['focused']!r} has the focus in {names}")
        expect("終了" in names and "スキン" in names, f"the menu's items: {names}")
        expect(not any("&" in n or n.endswith(")") for n in names), f"access-key marks left in {names}")
        about = items[names.index("バージョン情報...")]
        expect(about["actions"][0][1].split(";")[0] == "A", f"the about item's keys: {about['actions']}")
        quit_item = items[names.index("終了")]
        expect(quit_item["actions"][0][1].split(";")[0] == "X" and "Ctrl+Q" in quit_item["actions"][0][1],
               f"the quit item's keys: {quit_item['actions']}")
        # At the display: the menu's top-left corner at the display's lower-left one.
        expect(found["extents"][:2] == [display[0], display[1] + display[3]],
               f"the menu at {found['extents']}, the display at {display}")
        s.key("Escape")
        wait_for("the menu to close", lambda: len(program.windows()) == 1)
    quit_with_ctrl_q(s, program, window)


SCENARIOS = {f.__name__: f for f in [screen_reader, windows_and_menus]}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("scenario", choices=sorted(SCENARIOS))
    parser.add_argument("--shipped", required=True)
    parser.add_argument("--skins", required=True)
    parser.add_argument("--launcher", required=True, help="at-spi-bus-launcher")
    parser.add_argument("--work", required=True)
    parser.add_argument("--client-python", default=CLIENT_PYTHON[0], help="a Python with pyatspi")
    args = parser.parse_args()
    CLIENT_PYTHON[0] = args.client_python

    return run_scenario(args.scenario, args.scenario, 170, lambda: Session(args.work, wm=True),
                        lambda session: SCENARIOS[args.scenario](session, args))


if __name__ == "__main__":
    sys.exit(main())
