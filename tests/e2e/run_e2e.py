#!/usr/bin/env python3
"""End-to-end scenarios of the desktop program under a virtual X server.

    run_e2e.py SCENARIO --program build/Vistello-bare --shipped build/Vistello --skins skins
               --fixture build/vistello-e2e-fixture --work DIR

Each scenario starts its own X server, installs a copy of the program (the
program without skins, given a fixture archive; or the program as it ships)
in a folder of its own, and drives it with xdotool. The fixture's pixels are
those of tests/app/FixtureArchive.h."""

import argparse
import os
import pwd
import re
import subprocess
import shutil
import signal
import struct
import sys
import time

from xsession import LONG, SHORT, Failure, Session, run_scenario, wait_for

# ---- the fixture (tests/app/FixtureArchive.h), colours as the screen gives them (red, green, blue) ----
SKINS = [
    {"name": "Alpha", "size": (200, 120), "face": (192, 96, 32)},
    {"name": "Beta", "size": (260, 180), "face": (40, 160, 80)},
]
CORNER = 8
SHAPE_EDGE = ((30, 20, 10), 239)        # premultiplied colour, alpha: one row below the top corners
HALF_BLUE = ((0, 0, 128), 128)
DISPLAY_BACK = (16, 64, 16)
DISPLAY_X, DISPLAY_Y = 10, 10
DIGITS = 8
AREA_LEFT, AREA_TOP = 10, 50
BUTTON_X = [0, 40, 80, 120]


def glyph_ink(g):
    return (255, 7 * g, 0)


def ink_point(cell):
    """A point inside the ink of glyph cell `cell`, in window coordinates."""
    x = 2 + 9 * cell if cell < 12 else 70 + 13 * (cell - 12)
    return DISPLAY_X + x + 2 + 1, DISPLAY_Y + 5 + 3 + 1


def half_blue_band(size):
    w, h = size
    return w - 30, h - 15  # a point inside the band


LAST_DIGIT = 12 + DIGITS - 1
SETTINGS_KEYS = [
    ("General", ["skin", "soundMute", "clearOnRun", "Language", "Zoom"]),
    ("Status", ["FormLeft", "FormTop"]),
    ("Calculator", ["inputVal", "answerVal", "errorFlag", "overflowRoundFlag", "allClearTrigger", "prevValFlag",
                    "inputCount", "inputLetter", "inputSymbol", "fpClmn", "fpFlag", "minus"]
     + [f"memVal{i}" for i in range(8)]),
    ("Data", ["journalData"]),
]
ALREADY_RUNNING = "電卓は別プロセスで現在実行中です。"
NO_ARCHIVE = "アプリケーションの初期化に失敗しました。(3)"


def expect(condition, message):
    if not condition:
        raise Failure(message)


def near(a, b, tolerance=2):
    return all(abs(x - y) <= tolerance for x, y in zip(a, b))


def over(colour_alpha, background):
    """A premultiplied colour with alpha over an opaque background, as a compositor blends it."""
    colour, alpha = colour_alpha
    return tuple(round(c + b * (255 - alpha) / 255) for c, b in zip(colour, background))


def read_settings(path):
    """Sections as lists of (key, value) in file order."""
    sections, current = {}, None
    with open(path, encoding="latin-1") as f:
        for line in f:
            line = line.strip()
            if line.startswith("[") and line.endswith("]"):
                current = sections.setdefault(line[1:-1], [])
            elif "=" in line and current is not None:
                k, v = line.split("=", 1)
                current.append((k.strip(), v.strip()))
    return sections


def check_every_key(path):
    expect(os.path.exists(path), f"no settings file at {path}")
    sections = read_settings(path)
    for section, keys in SETTINGS_KEYS:
        got = [k for k, _ in sections.get(section, [])]
        expect(got == keys, f"[{section}] holds {got}, expected {keys}")
    return {k: v for entries in sections.values() for k, v in entries}


def quit_with_ctrl_q(session, program, window):
    session.key("ctrl+q", window=window)
    rc = program.wait_exit(LONG)
    expect(rc == 0, f"the program ended with {rc}")


def open_skin(session, window, geometry, slot):
    """Right click in the window, then スキン(&S) and the skin's access key."""
    session.click(geometry.x + geometry.width // 2, geometry.y + geometry.height // 2, 3)
    wait_for("the popup menu", lambda: len(session.programs[-1].windows()) >= 2)
    session.key("s")
    time.sleep(0.3)
    session.key(str(slot))


# ---- scenarios ----

def first_run(s, args):
    program = s.start(s.install(args.program, args.fixture, "appended"))
    window = program.main_window()
    g = s.wait_geometry(window, (100, 50, *SKINS[0]["size"]))
    expect(g.viewable, "the window is not viewable")
    expect("window mode region" in program.trace(), "plain Xvfb should give region mode")
    quit_with_ctrl_q(s, program, window)
    values = check_every_key(os.path.join(s.tmp, "app", "Vistello.ini"))
    for key, want in [("skin", "0"), ("soundMute", "0"), ("clearOnRun", "0"), ("FormLeft", "100"),
                      ("FormTop", "50"), ("inputLetter", "0"), ("inputVal", "0" * 20)]:
        expect(values[key] == want, f"{key}={values[key]}, expected {want}")


def check_face(s, g, skin, layered):
    """The skin's pixels on the screen, and what lies around the shape."""
    shot = s.screenshot(g.x - 4, g.y - 4, g.width + 8, g.height + 8)

    def at(x, y):  # window coordinates
        return shot.at(x + 4, y + 4)

    background = at(-2, -2)
    face = skin["face"]
    w, h = skin["size"]
    checks = [
        ("face", at(5, 45), face),
        ("top-left corner", at(0, 0), background),
        ("bottom-right corner", at(w - 1, h - 1), background),
        ("corner square's inner pixel", at(CORNER - 1, CORNER - 1), background),
        ("beside the corner", at(CORNER, 0), face),
        ("display background", at(DISPLAY_X + 1, DISPLAY_Y + 25), DISPLAY_BACK),
        ("digit 0", at(*ink_point(LAST_DIGIT)), glyph_ink(0)),
        ("button 1", at(AREA_LEFT + BUTTON_X[0] + 3, AREA_TOP + 3), (100, 0, 200)),
    ]
    band = at(*half_blue_band(skin["size"]))
    edge = at(3, CORNER)
    if layered:
        checks += [("half-transparent band", band, over(HALF_BLUE, background)),
                   ("alpha 239", edge, over(SHAPE_EDGE, background))]
    else:
        checks += [("half-transparent band (cut away)", band, background),
                   ("alpha 239 (cut away)", edge, background)]
    for what, got, want in checks:
        expect(near(got, want), f"{what}: screen shows {got}, expected {want} (background {background})")


def region_pixels(s, args):
    program = s.start(s.install(args.program, args.fixture, "beside"))
    window = program.main_window()
    g = s.wait_geometry(window, (100, 50, *SKINS[0]["size"]))
    expect("window mode region" in program.trace(), "plain Xvfb should give region mode")
    check_face(s, g, SKINS[0], layered=False)
    # Keys reach the skin's buttons: 1 + 1 = shows 2 in the last digit cell.
    s.type("1+1=", window=window)
    x, y = ink_point(LAST_DIGIT)
    wait_for("the result 2 on the display",
             lambda: near(s.screenshot(g.x + x, g.y + y, 1, 1).at(0, 0), glyph_ink(2)))
    quit_with_ctrl_q(s, program, window)


def layered_pixels(s, args):
    s.start_helper(["xcompmgr"])
    wait_for("xcompmgr", lambda: s.search("--name", "xcompmgr"))
    program = s.start(s.install(args.program, args.fixture, "appended"))
    window = program.main_window()
    expect("window mode layered" in program.trace(), "a running compositor should give layered mode")
    g = s.wait_geometry(window, (100, 50, *SKINS[0]["size"]))
    # The compositor shows the window after it mapped; wait until the face is on the screen.
    wait_for("the composited face", lambda: near(s.screenshot(g.x + 5, g.y + 45, 1, 1).at(0, 0), SKINS[0]["face"]))
    check_face(s, g, SKINS[0], layered=True)
    quit_with_ctrl_q(s, program, window)


def skin_switch(s, args):
    program = s.start(s.install(args.program, args.fixture, "appended"))
    window = program.main_window()
    g = s.wait_geometry(window, (100, 50, *SKINS[0]["size"]))
    open_skin(s, window, g, 1)
    g = s.wait_geometry(window, (100, 50, *SKINS[1]["size"]))
    wait_for("the menu to close", lambda: len(program.windows()) == 1)
    wait_for("the new face", lambda: near(s.screenshot(g.x + 5, g.y + 45, 1, 1).at(0, 0), SKINS[1]["face"]))
    check_face(s, g, SKINS[1], layered=False)
    # And back to the first skin.
    open_skin(s, window, g, 0)
    s.wait_geometry(window, (100, 50, *SKINS[0]["size"]))
    quit_with_ctrl_q(s, program, window)


def settings_round_trip(s, args):
    path = s.install(args.program, args.fixture, "appended")
    program = s.start(path)
    window = program.main_window()
    g = s.wait_geometry(window, (100, 50, *SKINS[0]["size"]))
    open_skin(s, window, g, 1)
    s.wait_geometry(window, (100, 50, *SKINS[1]["size"]))
    wait_for("the menu to close", lambda: len(program.windows()) == 1)
    # A move asked for while the window system still settles the skin change
    # can be lost (seen under Wine on a fresh prefix): ask again until it holds.
    for attempt in range(5):
        s.run(["xdotool", "windowmove", "--sync", str(window), "321", "123"])
        try:
            s.wait_geometry(window, (321, 123, None, None), 2)
            break
        except Failure:
            if attempt == 4:
                raise
    s.type("11+1", window=window)   # an entry in progress after a pending addition
    time.sleep(0.3)
    quit_with_ctrl_q(s, program, window)
    values = check_every_key(os.path.join(s.tmp, "app", "Vistello.ini"))
    for key, want in [("skin", "1"), ("FormLeft", "321"), ("FormTop", "123"), ("inputLetter", "1"),
                      ("inputSymbol", "26"), ("answerVal", "00000000000000B00240")]:
        expect(values[key] == want, f"{key}={values[key]}, expected {want}")
    expect(values["journalData"] != "", "the journal was not saved")

    # The next start: the same skin at the same place, the entry as it was.
    program = s.start(path)
    window = program.main_window()
    g = s.wait_geometry(window, (321, 123, *SKINS[1]["size"]))
    shot = s.screenshot(g.x, g.y, g.width, g.height)
    expect(near(shot.at(5, 45), SKINS[1]["face"]), f"restored face shows {shot.at(5, 45)}")
    expect(near(shot.at(*ink_point(0)), glyph_ink(26)), f"the pending + is not shown: {shot.at(*ink_point(0))}")
    expect(near(shot.at(*ink_point(LAST_DIGIT)), glyph_ink(1)), "the entry 1 is not shown")
    quit_with_ctrl_q(s, program, window)


def dismiss_error(s, program, text):
    """Waits for the message box "エラー" of `program` with `text` in the trace, and presses OK."""
    boxes = wait_for("the message box エラー", lambda: s.find_named("エラー", program.pid), LONG)
    expect(f"message error: {text}" in program.trace(), f"the message was not {text}")
    s.key("Return", window=boxes[0])
    rc = program.wait_exit(LONG)
    expect(rc == 1, f"the failed start-up ended with {rc}")
    expect("start-up failed: " in program.trace(), "no line on standard error says why")


def dismiss(s, program, text):
    """Waits for the message box エラー of `program` with `text` in the trace, and presses OK."""
    boxes = wait_for(f"the message box for {text}",
                     lambda: f"message error: {text}" in program.trace() and s.find_named("エラー", program.pid), LONG)
    s.key("Return", window=boxes[0])
    wait_for("the message box to close", lambda: boxes[0] not in s.find_named("エラー", program.pid))


SKIN_PICTURE_FAILED = "必須画像の読み込みに失敗しました。(Err:-3)"


def damaged_skin(s, args):
    """A damaged skin picked from the menu: its message, then the skin that was current comes back and works."""
    program = s.start(s.install(args.program, args.fixture, "appended", fixture_args=["--damaged", "1"]))
    window = program.main_window()
    g = s.wait_geometry(window, (100, 50, *SKINS[0]["size"]))
    open_skin(s, window, g, 1)
    dismiss(s, program, SKIN_PICTURE_FAILED)
    g = s.wait_geometry(window, (100, 50, *SKINS[0]["size"]))
    wait_for("the face again", lambda: near(s.screenshot(g.x + 5, g.y + 45, 1, 1).at(0, 0), SKINS[0]["face"]))
    s.type("1+1=", window=window)
    copied(s, "2")
    quit_with_ctrl_q(s, program, window)
    values = check_every_key(os.path.join(s.tmp, "app", "Vistello.ini"))
    expect(values["skin"] == "0", f"skin={values['skin']}, expected 0")


def lost_place(s, args):
    """A stored skin beyond the catalogue and a position off every screen: the first skin, on the screen."""
    path = s.install(args.program, args.fixture, "appended")
    with open(os.path.join(s.tmp, "app", "Vistello.ini"), "w") as f:
        f.write("[General]\nskin=99\n[Status]\nFormLeft=-5000\nFormTop=99999\n")
    program = s.start(path)
    window = program.main_window()
    w, h = SKINS[0]["size"]
    s.wait_geometry(window, (0, 768 - h, w, h))
    expect("message" not in program.trace(), "a message was shown")
    quit_with_ctrl_q(s, program, window)
    values = check_every_key(os.path.join(s.tmp, "app", "Vistello.ini"))
    expect((values["skin"], values["FormLeft"], values["FormTop"]) == ("0", "0", str(768 - h)),
           f"saved skin {values['skin']} at {values['FormLeft']}, {values['FormTop']}")


def no_skin_loads(s, args):
    """No skin of the catalogue loads: each one's message, then a plain face whose menu still works."""
    program = s.start(s.install(args.program, args.fixture, "appended", fixture_args=["--damage-all"]))
    dismiss(s, program, SKIN_PICTURE_FAILED)
    dismiss(s, program, SKIN_PICTURE_FAILED)
    window = program.main_window()
    g = s.wait_geometry(window, (None, None, 480, 320))
    shot = s.screenshot(g.x, g.y, g.width, g.height)
    expect(near(shot.at(3, 3), (0xD8, 0xD8, 0xD8)), f"the plain face shows {shot.at(3, 3)}")
    dark = sum(1 for y in range(0, g.height, 2) for x in range(0, g.width, 2) if sum(shot.at(x, y)) < 200)
    expect(dark > 20, "no message is written on the face")
    s.click(g.x + 20, g.y + 20, 3)
    wait_for("the popup menu", lambda: len(program.windows()) >= 2)
    s.key("Escape")
    wait_for("the menu to close", lambda: len(program.windows()) == 1)
    quit_with_ctrl_q(s, program, window)


def no_archive(s, args):
    path = s.install(args.program, args.fixture, "none")
    settings = os.path.join(s.tmp, "app", "Vistello.ini")
    program = s.start(path)
    dismiss_error(s, program, NO_ARCHIVE)
    message = program.trace().split("message error: ", 1)[1].split("vistello: start-up failed", 1)[0]
    for tried, answer in ((path, "アーカイブがありません、または壊れています"),
                          (os.path.join(os.path.dirname(path), "DOVEDORA.brsc"), "ファイルがありません")):
        expect(tried in program.trace().split("start-up failed: ", 1)[1], f"the standard error line does not name {tried}")
        expect(f"\n{tried}: {answer}\n" in message, f"the message does not give {tried} with its answer: {message!r}")
    expect("first frame" not in program.trace(), "a window was shown after the failed start-up")
    expect(not os.path.exists(settings), "settings were written after a failed start-up")
    documents = [os.path.join(dp, f) for dp, _, fs in os.walk(s.home) for f in fs if f.endswith(".ini")]
    expect(not documents, f"settings were written to {documents}")
    # An existing settings file stays as it is.
    with open(settings, "w") as f:
        f.write("[General]\nskin=1\n")
    before = os.stat(settings).st_mtime_ns
    program = s.start(path)
    dismiss_error(s, program, NO_ARCHIVE)
    with open(settings) as f:
        expect(f.read() == "[General]\nskin=1\n", "the settings file was changed")
    expect(os.stat(settings).st_mtime_ns == before, "the settings file was rewritten")


def single_instance(s, args):
    path = s.install(args.program, args.fixture, "appended", single_instance=True)
    first = s.start(path)
    window = first.main_window()
    second = s.start(path)
    dismiss_error(s, second, ALREADY_RUNNING)
    expect("first frame" not in second.trace(), "the second instance showed its window")
    expect(first.running(), "the first instance ended")
    expect(not os.path.exists(os.path.join(s.tmp, "app", "Vistello.ini")), "the second instance wrote settings")
    quit_with_ctrl_q(s, first, window)
    # The lock went with the first instance.
    third = s.start(path)
    window = third.main_window()
    quit_with_ctrl_q(s, third, window)


def png_size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    expect(head[:8] == b"\x89PNG\r\n\x1a\n", f"{path} is not a PNG")
    return struct.unpack(">II", head[16:24])


def default_skins(skins_dir):
    """The catalogue of skins/init.ini as (folder, base picture size)."""
    with open(os.path.join(skins_dir, "init.ini"), encoding="utf-8") as f:
        for line in f:
            key, _, value = line.partition("=")
            if key.strip() == "skins":
                folders = value.split()
                return [(d, png_size(os.path.join(skins_dir, d, "base.png"))) for d in folders]
    raise Failure("init.ini lists no skins")


def shipped(s, args):
    """The program as the build makes it, with the default skins appended."""
    folder = os.path.join(s.tmp, "app")
    os.makedirs(folder)
    path = os.path.join(folder, "Vistello")
    shutil.copyfile(args.shipped, path)
    os.chmod(path, 0o755)
    catalogue = default_skins(args.skins)
    program = s.start(path)
    window = program.main_window()
    g = s.wait_geometry(window, (100, 50, *catalogue[0][1]))
    last = len(catalogue) - 1
    open_skin(s, window, g, last)
    s.wait_geometry(window, (100, 50, *catalogue[last][1]))
    quit_with_ctrl_q(s, program, window)
    values = check_every_key(os.path.join(folder, "Vistello.ini"))
    expect(values["skin"] == str(last), f"skin={values['skin']}, expected {last}")


# ---- using the calculator: pointer and keyboard ----

def skin_buttons(skins_dir, folder):
    """The buttons of a default skin as name -> (x, y, width, height) in window coordinates, and its hover option."""
    area, buttons, hover, current = (0, 0), {}, False, None
    with open(os.path.join(skins_dir, folder, "skin.ini"), encoding="utf-8") as f:
        for line in f:
            line = line.strip()
            if line.startswith("["):
                current = line[1:-1].split(" ", 1)[1] if line.startswith("[button ") else None
                continue
            key, _, value = (part.strip() for part in line.partition("="))
            if key == "button_area":
                area = tuple(int(v) for v in value.split(",")[:2])
            elif key == "hover":
                hover = value == "1"
            elif key == "rect" and current:
                x, y, w, h = (int(v) for v in value.split(","))
                buttons[current] = (area[0] + x, area[1] + y, w, h)
    return buttons, hover


def centre(g, rect):
    x, y, w, h = rect
    return g.x + x + w // 2, g.y + y + h // 2


def start_shipped(s, args):
    folder = os.path.join(s.tmp, "app")
    os.makedirs(folder, exist_ok=True)
    path = os.path.join(folder, "Vistello")
    shutil.copyfile(args.shipped, path)
    os.chmod(path, 0o755)
    program = s.start(path)
    window = program.main_window()
    return program, window, s.wait_geometry(window, (None, None, *default_skins(args.skins)[0][1]))


def copied(s, want):
    """Ctrl+C, sent to whatever has the keyboard, then the clipboard holds `want`."""
    s.key("ctrl+c")
    held = []

    def holds():
        held[:] = [s.clipboard()]
        return held[0] == want
    try:
        wait_for(f"the clipboard to hold {want!r}", holds)
    except Failure as e:
        raise Failure(f"{e}; it holds {held[0]!r}") from None


def clicks(s, args):
    """The first default skin's buttons clicked: 12 + 5 = and 1 / 4 =."""
    program, window, g = start_shipped(s, args)
    buttons, _ = skin_buttons(args.skins, default_skins(args.skins)[0][0])
    for names, want in [(["allclear", "1", "2", "add", "5", "equals"], "17"),
                        (["allclear", "1", "divide", "4", "equals"], "0.25")]:
        for name in names:
            s.click(*centre(g, buttons[name]), 1)
        copied(s, want)
    quit_with_ctrl_q(s, program, window)


def skin_value(skins_dir, folder, section, key):
    """The numbers of a `key = x, y, ...` line in [section] of a default skin's description."""
    current = None
    with open(os.path.join(skins_dir, folder, "skin.ini"), encoding="utf-8") as f:
        for line in f:
            line = line.strip()
            if line.startswith("["):
                current = line[1:-1]
                continue
            k, _, value = (part.strip() for part in line.partition("="))
            if current == section and k == key:
                return tuple(int(v) for v in value.split(","))
    raise Failure(f"{folder}/skin.ini has no {key} in [{section}]")


def memory_row(s, args):
    """The first default skin's MC MR M- M+ row by mouse, and its M indicator."""
    program, window, g = start_shipped(s, args)
    folder = default_skins(args.skins)[0][0]
    buttons, _ = skin_buttons(args.skins, folder)
    dx, dy = skin_value(args.skins, folder, "layout", "display")
    mx, my = skin_value(args.skins, folder, "cells", "memory")
    glyphs = skin_value(args.skins, folder, "skin", "glyphs")[0]
    strip_w, strip_h = png_size(os.path.join(args.skins, folder, "digits.png"))
    cell = (g.x + dx + mx, g.y + dy + my, strip_w // glyphs, strip_h)

    def lit():
        return ink(s.screenshot(*cell), 0, 0, cell[2], cell[3]) > 5

    def press(*names):
        for name in names:
            s.click(*centre(g, buttons[name]), 1)

    expect(not lit(), "the M indicator is lit with an empty memory")
    press("allclear", "5", "memoryadd")
    wait_for("the M indicator", lit)
    press("3", "memoryadd", "memoryrecall")
    copied(s, "8")
    press("memorysubtract")  # 8 - 8: the memory is empty again
    wait_for("the M indicator to go out", lambda: not lit())
    press("2", "memoryadd", "allclear")
    wait_for("the M indicator, kept by All clear", lit)
    press("memoryrecall", "add", "1", "equals")
    copied(s, "3")
    press("memoryclear")
    wait_for("the M indicator to go out after MC", lambda: not lit())
    press("memoryrecall")
    copied(s, "0")
    quit_with_ctrl_q(s, program, window)


def set_clipboard(s, text):
    """The clipboard holds `text` (UTF-8), owned by xclip until someone else takes it."""
    path = os.path.join(s.tmp, "clipboard.txt")
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)
    s.start_helper(["xclip", "-quiet", "-selection", "clipboard", "-i", path])
    wait_for(f"the clipboard to offer {text!r}", lambda: s.clipboard() == text)


def paste_and_keys(s, args):
    """Ctrl+V through the real clipboard, Backspace, and a new calculation typed after "="."""
    program, window, _ = start_shipped(s, args)
    set_clipboard(s, " -12,345.5 ")
    s.key("ctrl+v")
    s.type("+1=")
    copied(s, "-12344.5")
    set_clipboard(s, "１２３")  # full-width digits
    s.key("ctrl+v")
    copied(s, "123")
    set_clipboard(s, "1e5")  # refused: the entry stays
    s.key("ctrl+v")
    copied(s, "123")
    s.key("BackSpace")
    copied(s, "12")
    s.type("+3=")
    s.key("BackSpace")  # a result: refused
    copied(s, "15")
    s.key("Escape")
    s.type("1+1=2+2=")
    copied(s, "4")
    s.type("7")
    s.key("Delete")  # Delete stays Clear
    copied(s, "0")
    quit_with_ctrl_q(s, program, window)


def press_rules(s, args):
    """A press released outside its button runs nothing; one slid off and back runs once."""
    program = s.start(s.install(args.program, args.fixture, "appended"))
    window = program.main_window()
    g = s.wait_geometry(window, (100, 50, *SKINS[0]["size"]))
    one = (g.x + AREA_LEFT + BUTTON_X[0] + 10, g.y + AREA_TOP + 10)
    elsewhere = (g.x + AREA_LEFT + BUTTON_X[0] + 10, g.y + AREA_TOP + 40)
    s.move_pointer(*one)
    s.button_down()
    s.move_pointer(*elsewhere)
    s.button_up()
    copied(s, "0")
    s.move_pointer(*one)
    s.button_down()
    s.move_pointer(*elsewhere)
    s.move_pointer(*one)
    s.button_up()
    copied(s, "1")
    quit_with_ctrl_q(s, program, window)


def drag_by_60_40(s, start):
    """A press at `start`, the pointer led (60, 40) further in five steps, the release."""
    s.move_pointer(*start)
    s.button_down()
    for step in range(1, 6):
        s.move_pointer(start[0] + 12 * step, start[1] + 8 * step)
    s.button_up()


def drag(s, args):
    """A press on the face away from the buttons drags the window; Ctrl+Q keeps the new place."""
    program = s.start(s.install(args.program, args.fixture, "appended"))
    window = program.main_window()
    g = s.wait_geometry(window, (100, 50, *SKINS[0]["size"]))
    start = (g.x + 5, g.y + 30)  # the face left of the display, on no button
    drag_by_60_40(s, start)
    moved = s.wait_geometry(window, (g.x + 60, g.y + 40, None, None))
    copied(s, "0")  # no button was pressed on the way
    quit_with_ctrl_q(s, program, window)
    values = check_every_key(os.path.join(s.tmp, "app", "Vistello.ini"))
    expect((values["FormLeft"], values["FormTop"]) == (str(moved.x), str(moved.y)),
           f"saved {values['FormLeft']}, {values['FormTop']}; the window stood at {moved.x}, {moved.y}")


def tap(s, args):
    """Taps on the face (press and release with no delay, as a touchpad gives them): after each, the pointer
    moves 100 px and the window stays; a drag afterwards still moves it."""
    program = s.start(s.install(args.program, args.fixture, "appended"))
    window = program.main_window()
    g = s.wait_geometry(window, (100, 50, *SKINS[0]["size"]))
    start = (g.x + 5, g.y + 30)  # the face left of the display, on no button
    for _ in range(5):
        s.move_pointer(*start)
        s.run(["xdotool", "mousedown", "1", "mouseup", "1"])
        time.sleep(0.2)
        s.move_pointer(start[0] + 100, start[1])
        time.sleep(0.3)
        now = s.geometry(window)
        expect((now.x, now.y) == (g.x, g.y), f"the window followed the pointer after a tap: {now}")
    drag_by_60_40(s, start)
    s.wait_geometry(window, (g.x + 60, g.y + 40, None, None))
    quit_with_ctrl_q(s, program, window)


def sheet_pixel(args, folder, rect_in_sheet):
    """The button sheet's (r, g, b, a) at a point, as the PNG stores it."""
    x, y = rect_in_sheet
    raw = subprocess.run(["convert", os.path.join(args.skins, folder, "buttons.png"), "-crop", f"1x1+{x}+{y}",
                          "+repage", "-depth", "8", "rgba:-"], capture_output=True, check=True, timeout=SHORT).stdout
    return tuple(raw[:4])


def menu_and_hover(s, args):
    """Right click opens the menu; on a hover skin the button under the pointer shows its hover picture,
    and its normal one again about a second after the pointer left the window."""
    program, window, g = start_shipped(s, args)
    folder = default_skins(args.skins)[0][0]
    buttons, hover = skin_buttons(args.skins, folder)
    expect(hover, f"the first default skin ({folder}) should highlight buttons")
    s.click(g.x + 30, g.y + 30, 3)  # on the display
    wait_for("the popup menu", lambda: len(program.windows()) >= 2)
    s.key("Escape")
    wait_for("the menu to close", lambda: len(program.windows()) == 1)

    name = "5"
    x, y, w, h = buttons[name]
    probe = (g.x + x + w // 2, g.y + y + h // 2)

    def shown():
        return s.screenshot(probe[0], probe[1], 1, 1).at(0, 0)

    s.move_pointer(g.x + x - 3, g.y + y - 3)  # near it, in the button area
    normal = shown()
    s.move_pointer(*probe)
    hovered = wait_for("the hover picture", lambda: shown() != normal and shown())
    # The sheet's pictures: normal at its row, hover one button height below.
    with open(os.path.join(args.skins, folder, "skin.ini"), encoding="utf-8") as f:
        text = f.read()
    sheet = re.search(rf"\[button {name}\][^\[]*?sheet = (\d+), (\d+)", text)
    sx, sy = int(sheet.group(1)) + w // 2, int(sheet.group(2)) + h // 2
    for state, got in ((0, normal), (1, hovered)):
        r, gr, b, a = sheet_pixel(args, folder, (sx, sy + state * h))
        if a == 255:
            expect(near(got, (r, gr, b)), f"state {state} shows {got}, the sheet has {(r, gr, b)}")
    s.move_pointer(g.x + g.width + 40, g.y + g.height + 40)
    left = time.monotonic()
    wait_for("the normal picture again", lambda: shown() == normal, 3.0)
    expect(time.monotonic() - left < 2.5, "the hover picture stayed too long")
    quit_with_ctrl_q(s, program, window)


def type_at_start(s, args):
    """Keys typed right after start reach the calculator with no focus given by anyone."""
    program = s.start(s.install(args.program, args.fixture, "appended"))
    window = program.main_window()
    # The focus may come a moment after the first frame (Wine hands it over asynchronously); keys typed
    # before it arrives go to the root window, as they would for a person.
    wait_for("the keyboard focus on the new window", lambda: s.focused() == window)
    s.type("1+1=")
    copied(s, "2")
    s.key("ctrl+q")
    expect(program.wait_exit(LONG) == 0, "Ctrl+Q did not end the program")



# ---- nothing lost: endings, saves while running ----

SEVENTEEN = "00000000000000880340"  # 17 as the settings store an extended number


def check_holds_17(settings):
    """The settings file holds the result 17 and a journal that shows it."""
    values = check_every_key(settings)
    expect(SEVENTEEN in (values["inputVal"], values["answerVal"]),
           f"inputVal={values['inputVal']}, answerVal={values['answerVal']}: 17 is not saved")
    tape = bytes.fromhex(values["journalData"]).decode("latin-1")
    expect("17" in tape and "12" in tape, f"the journal holds {tape!r}")


def type_12_plus_5(s, args):
    program, window, _ = start_shipped(s, args)
    s.type("12+5=", window=window)
    copied(s, "17")
    return program, os.path.join(s.tmp, "app", "Vistello.ini")


def end_signals(s, args):
    """TERM, HUP and INT each end the program with status 0 after saving as Ctrl+Q does."""
    for signum in (signal.SIGTERM, signal.SIGHUP, signal.SIGINT):
        settings = os.path.join(s.tmp, "app", "Vistello.ini")
        if os.path.exists(settings):
            os.remove(settings)
        program, settings = type_12_plus_5(s, args)
        program.process.send_signal(signum)
        rc = program.wait_exit(LONG)
        expect(rc == 0, f"signal {signum} ended the program with {rc}")
        check_holds_17(settings)
    # The next start shows what was saved.
    program, window, _ = start_shipped(s, args)
    copied(s, "17")
    quit_with_ctrl_q(s, program, window)


def kill_after_pause(s, args):
    """A pause of 3 s after 12+5=: the state is on the disk, and a kill -9 loses nothing."""
    program, settings = type_12_plus_5(s, args)
    time.sleep(3)
    program.process.send_signal(signal.SIGKILL)
    program.wait_exit(LONG)
    check_holds_17(settings)
    program, window, _ = start_shipped(s, args)
    copied(s, "17")
    quit_with_ctrl_q(s, program, window)


def unwritable(s, args):
    """Neither the program's folder nor the user's settings folder takes the settings: a warning naming both at
    the first save that fails (once), the calculator works on, and Ctrl+Q still ends the program."""
    folder = os.path.join(s.tmp, "app")
    os.makedirs(folder)
    path = os.path.join(folder, "Vistello")
    shutil.copyfile(args.shipped, path)
    os.chmod(path, 0o755)
    # The user's settings folder would be made in here: it cannot be.
    config = os.path.join(s.home, ".config")
    os.makedirs(config, exist_ok=True)
    documents = os.path.join(config, "vistello")
    wrapper = []
    if os.geteuid() == 0:
        # Permissions do not bind the superuser: the program runs as nobody.
        nobody = pwd.getpwnam("nobody")
        for p in (s.home, config, folder, s.env["XDG_RUNTIME_DIR"]):
            os.chown(p, nobody.pw_uid, nobody.pw_gid)
        os.chmod(s.tmp, 0o755)
        wrapper = ["setpriv", f"--reuid={nobody.pw_uid}", f"--regid={nobody.pw_gid}", "--clear-groups"]
    os.chmod(folder, 0o555)
    os.chmod(config, 0o555)

    def warning(program):
        boxes = wait_for("the warning 警告", lambda: s.find_named("警告", program.pid), LONG)
        trace = program.trace()
        lines = [line for line in trace.splitlines() if "cannot save the settings" in line]
        expect(len(lines) == 1, f"the standard error has {len(lines)} lines about the failed save")
        expect(folder in lines[0] and documents in lines[0], f"the line does not name both folders: {lines[0]}")
        expect(folder in trace.split("message warning: ", 1)[1], "the warning does not name the program's folder")
        return boxes[0]

    # A change: the autosave fails and says so once; the calculator goes on.
    program = s.start(path, wrapper)
    window = program.main_window()
    s.type("12+5=", window=window)
    box = warning(program)
    s.key("Return", window=box)
    wait_for("the warning to close", lambda: not s.find_named("警告", program.pid))
    s.type("+1=", window=window)
    copied(s, "18")
    quit_with_ctrl_q(s, program, window)
    expect(program.trace().count("message warning: ") == 1, "the failure was told more than once")

    # Nothing changed: the save at Ctrl+Q is the first to fail; after its warning the program ends.
    program = s.start(path, wrapper)
    window = program.main_window()
    s.key("ctrl+q", window=window)
    box = warning(program)
    expect(program.running(), "the program ended before the warning was read")
    s.key("Return", window=box)
    rc = program.wait_exit(LONG)
    expect(rc == 0, f"the program ended with {rc}")
    found = [os.path.join(dp, f) for dp, _, fs in os.walk(s.tmp) for f in fs if f.endswith(".ini")]
    expect(not found, f"settings were written to {found}")


def without_display(s, args):
    """No display: one line on stderr and status 1, no abort. --help, --version and a wrong argument are
    answered without one."""
    folder = os.path.join(s.tmp, "app")
    os.makedirs(folder)
    path = os.path.join(folder, "Vistello")
    shutil.copyfile(args.shipped, path)
    os.chmod(path, 0o755)
    bare = {k: v for k, v in s.env.items() if k != "DISPLAY"}

    def run(argv, env):
        r = subprocess.run([path] + argv, cwd=folder, env=env, capture_output=True, timeout=LONG)
        return r.returncode, r.stdout.decode("utf-8", "replace"), r.stderr.decode("utf-8", "replace")

    unreachable = dict(bare, DISPLAY=":" + str(900 + os.getpid() % 90))
    for env, named in ((bare, "DISPLAY is not set"), (unreachable, unreachable.get("DISPLAY"))):
        rc, out, err = run([], env)
        expect(rc == 1, f"without a display the program ended with {rc}: {err!r}")
        lines = err.splitlines()
        expect(len(lines) == 1 and lines[0].startswith("vistello: cannot open the display") and named in lines[0],
               f"the standard error says {err!r}")
        expect(out == "", f"the standard output says {out!r}")
    rc, out, err = run(["--version"], bare)
    expect(rc == 0 and re.fullmatch(r"Vistello \d+\.\d+\.\d+\n", out) and err == "", f"--version: {rc} {out!r} {err!r}")
    unset = {k: v for k, v in bare.items() if k not in ("LC_ALL", "LC_MESSAGES")}
    english = dict(unset, LANG="en_US.UTF-8")
    japanese = dict(unset, LANG="ja_JP.UTF-8")
    for env, first in ((english, "Usage: Vistello"), (japanese, "使い方: Vistello")):
        rc, out, err = run(["--help"], env)
        expect(rc == 0 and out.startswith(first) and "Vistello.ini" in out and "DOVEDORA.brsc" in out
               and "--skins" in out and err == "", f"--help: {rc} {out!r} {err!r}")
    rc, out, err = run(["--frobnicate"], english)
    expect(rc == 2 and out == "" and err.startswith("vistello: unknown argument: --frobnicate\nUsage: "),
           f"a wrong argument: {rc} {out!r} {err!r}")
    cores = [f for f in os.listdir(folder) if f.startswith("core")]
    expect(not cores, f"core files: {cores}")
    expect(not os.path.exists(os.path.join(folder, "Vistello.ini")), "settings were written")


def stacking(s):
    """Client windows from the bottom up, as the window manager stacks them."""
    out = s.run(["xprop", "-root", "_NET_CLIENT_LIST_STACKING"])
    return [int(w, 16) for w in re.findall(r"0x[0-9a-fA-F]+", out)]


def one_per_settings_file(s, args):
    """The program as it ships runs once: a second start brings the first window to the front, shows the
    guard's message and ends; the first goes on."""
    first, window, g = start_shipped(s, args)
    # Another program's window over it.
    other_folder = os.path.join(s.tmp, "other")
    os.makedirs(other_folder)
    other_path = os.path.join(other_folder, "Vistello")
    subprocess.run([args.fixture, other_path, "--append-to", args.program], check=True, timeout=SHORT)
    other = s.start(other_path)
    cover = other.main_window()
    wait_for("the other window on top", lambda: stacking(s).index(cover) > stacking(s).index(window))
    path = os.path.join(s.tmp, "app", "Vistello")
    second = s.start(path)
    boxes = wait_for("the message box エラー", lambda: s.find_named("エラー", second.pid), LONG)
    expect(f"message error: {ALREADY_RUNNING}" in second.trace(), "the message is not the guard's")
    wait_for("the first window in front of the other", lambda: stacking(s).index(window) > stacking(s).index(cover))
    s.key("Return", window=boxes[0])
    rc = second.wait_exit(LONG)
    expect(rc == 1, f"the second start ended with {rc}")
    expect("first frame" not in second.trace(), "the second instance showed its window")
    expect(first.running() and window in first.windows(), "the first window went away")
    quit_with_ctrl_q(s, first, window)
    quit_with_ctrl_q(s, other, cover)


# ---- the journal window and the about dialog ----

def ink(shot, x0, y0, x1, y1):
    """How many pixels of a screenshot region are dark enough to be text."""
    return sum(1 for y in range(y0, y1) for x in range(x0, x1) if sum(shot.at(x, y)) < 300)


def open_journal(s, program):
    s.key("ctrl+j")
    return wait_for("the journal window", lambda: s.find_named("Journal", program.pid))[0]


def placed(s, window, where, what):
    """Waits until the window manager has put the window where `where` says; its geometry then."""
    seen = []

    def check():
        seen[:] = [s.geometry(window)]
        return where(seen[0])

    try:
        wait_for(f"the journal {what}", check)
    except Failure as e:
        raise Failure(f"{e}; it stands at {seen[0] if seen else '-'}")
    return seen[0]


def journal(s, args):
    """Ctrl+J opens the journal beside the calculator; its lines follow the calculations, All clear
    empties it, a click into it hands the keys back a second later, Ctrl+J closes it."""
    program = s.start(s.install(args.program, args.fixture, "appended"))
    window = program.main_window()
    g = s.wait_geometry(window, (100, 50, *SKINS[0]["size"]))
    s.type("1+1=")
    tape = open_journal(s, program)
    right = g.x + g.width + 8
    j = placed(s, tape, lambda j: right <= j.x <= right + 16 and g.y <= j.y <= g.y + 40, f"right of {g}")
    expect((j.width, j.height) == (200, 120), f"the journal is {j.width}x{j.height}")
    text_area = lambda: s.screenshot(j.x, j.y, j.width - 24, j.height)
    wait_for("the journal's lines", lambda: ink(text_area(), 0, 0, j.width - 24, j.height) > 15)
    s.key("Escape")  # All clear, typed at the calculator
    wait_for("an empty journal", lambda: ink(text_area(), 4, 4, j.width - 28, j.height - 4) == 0)
    # A click into the journal: a second later typing reaches the calculator again.
    s.click(j.x + 50, j.y + 50, 1)
    time.sleep(1.6)
    s.type("1+1+1=")
    copied(s, "3")
    s.key("ctrl+j")
    wait_for("the journal to close", lambda: not s.find_named("Journal", program.pid))
    quit_with_ctrl_q(s, program, window)

    # A calculator right of the screen's centre gets its journal on the left.
    with open(os.path.join(s.tmp, "app", "Vistello.ini"), "a") as f:
        f.write("")
    settings = os.path.join(s.tmp, "app", "Vistello.ini")
    text = open(settings, encoding="latin-1").read()
    text = re.sub(r"FormLeft=-?\d+", "FormLeft=700", text)
    with open(settings, "w", encoding="latin-1") as f:
        f.write(text)
    program = s.start(os.path.join(s.tmp, "app", "Vistello"))
    window = program.main_window()
    g = s.wait_geometry(window, (700, 50, None, None))
    placed(s, open_journal(s, program), lambda j: 700 - 208 <= j.x and j.x + j.width <= 700 - 8 + 16, f"left of {g}")
    quit_with_ctrl_q(s, program, window)


def menu_height(s, program, g):
    s.click(g.x + 30, g.y + 30, 3)
    menus = wait_for("the popup menu", lambda: [w for w in program.windows() if s.geometry(w).height != g.height])
    height = s.geometry(menus[0]).height
    s.key("Escape")
    wait_for("the menu to close", lambda: len(program.windows()) == 1)
    return height


def no_journal(s, args):
    """Without the journal feature the menu has no journal item and Ctrl+J opens nothing."""
    heights = []
    for extra in ([], ["--no-journal"]):
        program = s.start(s.install(args.program, args.fixture, "appended", fixture_args=extra))
        window = program.main_window()
        g = s.wait_geometry(window, (100, 50, *SKINS[0]["size"]))
        heights.append(menu_height(s, program, g))
        if extra:
            s.key("ctrl+j", window=window)
            time.sleep(0.5)
            expect(not s.find_named("Journal", program.pid), "Ctrl+J opened a journal")
        quit_with_ctrl_q(s, program, window)
    expect(heights[1] < heights[0], f"the menu is {heights[1]} high without the journal, {heights[0]} with it")


def about(s, args):
    """The about dialog opens at the layout's client size with the default data's texts and closes with Enter."""
    program, window, g = start_shipped(s, args)
    check_about(s, args, program, window, g)


def check_about(s, args, program, window, g):
    """Opens the about dialog from the popup menu of a running program showing the default data, checks its size
    and texts against skins/init.ini, closes it with Enter, then quits the program."""
    layout = {}
    with open(os.path.join(args.skins, "init.ini"), encoding="utf-8") as f:
        for line in f:
            key, _, value = (part.strip() for part in line.partition("="))
            layout[key] = value
    width, height = (int(v) for v in layout["client"].split(","))
    s.click(g.x + 30, g.y + 30, 3)
    wait_for("the popup menu", lambda: len(program.windows()) >= 2)
    time.sleep(0.3)
    s.key("a")
    box = wait_for("the about dialog", lambda: s.find_named("バージョン情報", program.pid))[0]
    d = s.wait_geometry(box, (None, None, width, height))
    shot = s.screenshot(d.x, d.y, d.width, d.height)
    for key in ("name_at", "version_at", "notice1_at"):
        x, y, w, h = (int(v) for v in layout[key].split(","))
        expect(ink(shot, x, y, x + w, y + h) > 10, f"no text where {key} says ({x}, {y}, {w}, {h})")
    s.key("Return", window=box)
    wait_for("the about dialog to close", lambda: not s.find_named("バージョン情報", program.pid))
    expect(program.running(), "the program ended with the dialog")
    quit_with_ctrl_q(s, program, window)



# ---- the interface's language ----

def save_menus(s, program, main, path):
    """Writes a PNG of the program's open menus (every window but `main`) to `path`; their bounds."""
    boxes = [s.geometry(w) for w in program.windows() if w != main]
    x0, y0 = min(b.x for b in boxes), min(b.y for b in boxes)
    x1, y1 = max(b.x + b.width for b in boxes), max(b.y + b.height for b in boxes)
    s.run(["import", "-window", "root", "-crop", f"{x1 - x0}x{y1 - y0}+{x0}+{y0}", "+repage", path])
    return x0, y0, x1 - x0, y1 - y0


def languages(s, args):
    """The interface speaks the locale's language: under ja_JP.UTF-8 Japanese as ever, under en_US.UTF-8
    English: the error box of a start without an archive (naming the archive file), the menus (saved as
    menu-LANG.png in the work folder, with the settings submenu open), the about dialog and the journal."""
    cases = [("ja_JP.UTF-8", "エラー", NO_ARCHIVE, "バージョン情報", "o", "設定"),
             ("en_US.UTF-8", "Error", "DOVEDORA.brsc", "About Vistello", "t", "Settings")]
    for lang, error_title, error_text, about_title, settings_key, settings_name in cases:
        for variable in ("LC_ALL", "LC_MESSAGES", "LANGUAGE"):
            s.env.pop(variable, None)
        s.env["LANG"] = lang
        program = s.start(s.install(args.program, args.fixture, "none"))
        boxes = wait_for(f"the message box {error_title}", lambda: s.find_named(error_title, program.pid), LONG)
        expect(f"message error: " in program.trace() and error_text in program.trace(),
               f"the {lang} message does not say {error_text}")
        s.key("Return", window=boxes[0])
        rc = program.wait_exit(LONG)
        expect(rc == 1, f"the failed start-up ended with {rc}")

        program, window, g = start_shipped(s, args)
        s.click(g.x + 30, g.y + 30, 3)
        wait_for("the popup menu", lambda: len(program.windows()) >= 2)
        time.sleep(0.3)
        s.key(settings_key)
        wait_for(f"the {settings_name} submenu", lambda: len(program.windows()) >= 3)
        time.sleep(0.3)
        x, y, w, h = save_menus(s, program, window, os.path.join(args.work, f"menu-{lang}.png"))
        expect(ink(s.screenshot(x, y, w, h), 0, 0, w, h) > 100, f"the {lang} menus show no text")
        s.key("Escape")
        s.key("Escape")
        wait_for("the menus to close", lambda: len(program.windows()) == 1)

        s.click(g.x + 30, g.y + 30, 3)
        wait_for("the popup menu", lambda: len(program.windows()) >= 2)
        time.sleep(0.3)
        s.key("a")
        box = wait_for(f"the about dialog {about_title}", lambda: s.find_named(about_title, program.pid))[0]
        s.key("Return", window=box)
        wait_for("the about dialog to close", lambda: not s.find_named(about_title, program.pid))
        open_journal(s, program)
        s.key("ctrl+j", window=window)
        wait_for("the journal to close", lambda: not s.find_named("Journal", program.pid))
        quit_with_ctrl_q(s, program, window)
        general = dict(read_settings(os.path.join(s.tmp, "app", "Vistello.ini")).get("General", []))
        expect(general.get("Language") == "auto", f"Language={general.get('Language')}")


# ---- sound ----

ALSA_NULL = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "sound", "alsa-null.conf")


def sounds(s, args):
    """With ALSA's null device as the output, presses play and log nothing, and Ctrl+Q ends the program
    at once; a skin whose sounds are broken writes the debug log line."""
    s.env["ALSA_CONFIG_PATH"] = os.path.abspath(ALSA_NULL)
    program, window, g = start_shipped(s, args)
    folder = os.path.join(s.tmp, "app")
    log = os.path.join(folder, "DebugMes.Err")
    buttons, _ = skin_buttons(args.skins, default_skins(args.skins)[0][0])
    for name in ["1", "2", "add", "5", "equals"]:
        s.click(*centre(g, buttons[name]), 1)
    copied(s, "17")
    time.sleep(0.5)
    expect(not os.path.exists(log), "the debug log was written: " + (open(log, "rb").read().decode("utf-8", "replace")
                                                                     if os.path.exists(log) else ""))
    s.click(*centre(g, buttons["equals"]), 1)  # a sound is playing while the program is told to end
    s.key("ctrl+q", window=window)
    started = time.monotonic()
    rc = program.wait_exit(LONG)
    expect(rc == 0, f"the program ended with {rc}")
    expect(time.monotonic() - started < 2.0, f"ending took {time.monotonic() - started:.1f} s")

    # The same skins with every sound of the first skin broken.
    broken = os.path.join(s.tmp, "skins")
    shutil.copytree(args.skins, broken)
    first = os.path.join(broken, default_skins(args.skins)[0][0], "sounds")
    for name in os.listdir(first):
        with open(os.path.join(first, name), "wb") as f:
            f.write(b"not a wave at all")
    path = os.path.join(folder, "Vistello")
    # brsc pack-skins refuses such sounds: the fixture maker packs them as they stand.
    subprocess.run([args.fixture, path, "--skins-folder", broken, "--append-to", os.path.abspath(args.program)],
                   check=True, timeout=LONG, stdout=subprocess.DEVNULL)
    program = s.start(path)
    window = program.main_window()
    s.click(*centre(g, buttons["1"]), 1)
    text = wait_for("the debug log", lambda: os.path.exists(log) and open(log, "rb").read().decode("utf-8"))
    expect("の再生に連続3回失敗しました\r\n" in text, f"the debug log says {text!r}")
    copied(s, "1")
    quit_with_ctrl_q(s, program, window)


# ---- high-density screens and the zoom ----

def write_place(path, left, top):
    with open(path, "w", encoding="latin-1") as f:
        f.write(f"[Status]\nFormLeft={left}\nFormTop={top}\n")


def high_density(s, args):
    """At QT_SCALE_FACTOR=2 the saved place restores and saves unchanged over two starts, a drag of
    (60, 40) device pixels moves the window by as much, and the journal stands beside the calculator."""
    s.env["QT_SCALE_FACTOR"] = "2"
    path = s.install(args.program, args.fixture, "appended")
    settings = os.path.join(s.tmp, "app", "Vistello.ini")
    write_place(settings, 30, 20)
    size = (2 * SKINS[0]["size"][0], 2 * SKINS[0]["size"][1])
    for _ in range(2):
        program = s.start(path)
        window = program.main_window()
        s.wait_geometry(window, (60, 40, *size))
        quit_with_ctrl_q(s, program, window)
        values = check_every_key(settings)
        expect((values["FormLeft"], values["FormTop"]) == ("30", "20"),
               f"saved {values['FormLeft']}, {values['FormTop']} after a start at 30, 20")

    program = s.start(path)
    window = program.main_window()
    g = s.wait_geometry(window, (60, 40, *size))
    start = (g.x + 10, g.y + 60)  # the face left of the display, on no button
    drag_by_60_40(s, start)
    moved = s.wait_geometry(window, (g.x + 60, g.y + 40, *size))
    pointer = s.run(["xdotool", "getmouselocation"])
    expect(f"x:{start[0] + 60} y:{start[1] + 40} " in pointer, f"the pointer ended at {pointer}")
    copied(s, "0")  # no button was pressed on the way

    # The journal on the right, 8 logical (16 device) pixels away, not over the calculator.
    tape = open_journal(s, program)
    right = moved.x + moved.width + 16
    placed(s, tape, lambda j: right <= j.x <= right + 32 and moved.y <= j.y <= moved.y + 80, f"right of {moved}")
    s.key("ctrl+j", window=window)
    wait_for("the journal to close", lambda: not s.find_named("Journal", program.pid))
    quit_with_ctrl_q(s, program, window)
    values = check_every_key(settings)
    expect((values["FormLeft"], values["FormTop"]) == ("60", "40"),
           f"saved {values['FormLeft']}, {values['FormTop']} after the drag")


def choose_zoom(s, g, key):
    """Right click, then 設定(&O) and the zoom's access key."""
    s.click(g.x + 5, g.y + 30, 3)
    wait_for("the popup menu", lambda: len(s.programs[-1].windows()) >= 2)
    s.key("o")
    time.sleep(0.3)
    s.key(key)


def zoom(s, args):
    """At 200 % the window is twice the skin's size, shows the skin's pixels doubled, and a click
    on a button's zoomed rectangle presses it; the zoom is kept for the next start."""
    path = s.install(args.program, args.fixture, "appended")
    program = s.start(path)
    window = program.main_window()
    w, h = SKINS[0]["size"]
    g = s.wait_geometry(window, (100, 50, w, h))
    plain = s.screenshot(g.x, g.y, w, h)
    choose_zoom(s, g, "2")
    big = s.wait_geometry(window, (100, 50, 2 * w, 2 * h))
    wait_for("the menu to close", lambda: len(program.windows()) == 1)
    shot = s.screenshot(big.x, big.y, 2 * w, 2 * h)
    # Kept with the session's files for a look when the scenario fails.
    s.run(["import", "-window", "root", "-crop", f"{2 * w}x{2 * h}+{big.x}+{big.y}", "+repage",
           os.path.join(s.tmp, "zoomed.png")])
    wrong = [(x, y) for y in range(2 * h) for x in range(2 * w) if shot.at(x, y) != plain.at(x // 2, y // 2)]
    expect(not wrong, f"{len(wrong)} pixels are not the skin's doubled, first {wrong[:5]}")
    # Near the far corner of the "1" button's zoomed rectangle: beyond its rectangle at 100 %.
    right, bottom = AREA_LEFT + BUTTON_X[0] + 30, AREA_TOP + 20
    s.click(big.x + 2 * right - 3, big.y + 2 * bottom - 3, 1)
    copied(s, "1")
    quit_with_ctrl_q(s, program, window)
    values = check_every_key(os.path.join(s.tmp, "app", "Vistello.ini"))
    expect(values["Zoom"] == "200", f"Zoom={values['Zoom']}")
    program = s.start(path)
    window = program.main_window()
    s.wait_geometry(window, (100, 50, 2 * w, 2 * h))
    choose_zoom(s, s.geometry(window), "1")
    s.wait_geometry(window, (100, 50, w, h))
    quit_with_ctrl_q(s, program, window)


SCENARIOS = {f.__name__: f for f in [first_run, region_pixels, layered_pixels, skin_switch, settings_round_trip,
                                     no_archive, single_instance, shipped, clicks, memory_row, paste_and_keys, press_rules, drag,
                                     menu_and_hover, type_at_start, damaged_skin, lost_place, no_skin_loads, journal, no_journal,
                                     about, sounds, languages, end_signals, kill_after_pause, unwritable,
                                     without_display, one_per_settings_file, tap, high_density, zoom]}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("scenario", choices=sorted(SCENARIOS))
    parser.add_argument("--program", required=True, help="the program without an archive")
    parser.add_argument("--shipped", required=True, help="the program with the default skins appended")
    parser.add_argument("--skins", required=True, help="the default skins' sources")
    parser.add_argument("--fixture", required=True)
    parser.add_argument("--work", required=True)
    parser.add_argument("--wm", action="store_true", help="under a window manager (openbox)")
    args = parser.parse_args()

    return run_scenario(args.scenario, f"{args.scenario}{' (openbox)' if args.wm else ''}", 150,
                        lambda: Session(args.work, composite=args.scenario == "layered_pixels", wm=args.wm),
                        lambda session: SCENARIOS[args.scenario](session, args))


if __name__ == "__main__":
    sys.exit(main())
