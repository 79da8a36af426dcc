#!/usr/bin/env python3
"""End-to-end scenarios of Vistello.exe under Wine in a virtual X server with openbox.

    run_wine_e2e.py SCENARIO --program build-win32/Vistello.exe --bare build-win32/Vistello-bare.exe
                    --skins skins --fixture build/vistello-e2e-fixture --prefix DIR --work DIR

Besides its own scenarios it runs those of tests/e2e/run_e2e.py that hold for
Vistello.exe as they stand (not the pixel checks of region mode: Wine reports
a system that layers windows). The Wine prefix is the tests' own; the scenarios share it one at a time (the
test driver locks it), and each ends the prefix's Wine processes when it ends."""

import argparse
import os
import shutil
import subprocess
import sys
import zipfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))

from xsession import Failure, Session, run_scenario  # noqa: E402
import time  # noqa: E402
import run_e2e  # noqa: E402
from run_e2e import (ALREADY_RUNNING, ALSA_NULL, LONG, NO_ARCHIVE, SKINS, centre, check_every_key, copied, default_skins,  # noqa: E402
                     dismiss_error, expect, ink, quit_with_ctrl_q, set_clipboard, skin_buttons, wait_for)

WINE_START = 120.0  # a first start in a new prefix builds it


def wine_locales(work):
    """A folder of compiled ja_JP.UTF-8 and en_US.UTF-8 locales for LOCPATH, made once: Wine takes the
    user's UI language from the locale, and only from one the C library can load."""
    folder = os.path.join(os.path.abspath(work), "locales")
    if not os.path.isdir(folder):
        making = folder + f".{os.getpid()}"
        os.makedirs(making, exist_ok=True)
        for name, source in (("ja_JP.UTF-8", "ja_JP"), ("en_US.UTF-8", "en_US")):
            subprocess.run(["localedef", "-i", source, "-f", "UTF-8", os.path.join(making, name)], check=True,
                           timeout=120, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.replace(making, folder)
    return folder


def use_language(s, lang):
    """The Unix locale Wine reads for the next programs."""
    for variable in ("LC_ALL", "LC_MESSAGES", "LANGUAGE"):
        s.env.pop(variable, None)
    s.env["LANG"] = lang


class WineSession(Session):
    """A session whose programs are Vistello.exe under Wine, so that the native
    scenarios run unchanged: with a Japanese user interface, as they expect."""

    def __init__(self, work, locales, **kwargs):
        super().__init__(work, **kwargs)
        self.env["LOCPATH"] = locales
        use_language(self, "ja_JP.UTF-8")

    def install(self, program, fixture, archive="appended", single_instance=False, fixture_args=()):
        folder = os.path.join(self.tmp, "app")
        os.makedirs(folder, exist_ok=True)
        target = os.path.join(folder, "Vistello.exe")
        extra = (["--single-instance"] if single_instance else []) + list(fixture_args)
        if archive == "appended":
            subprocess.run([fixture, target, "--append-to", program] + extra, check=True, timeout=30)
        else:
            shutil.copyfile(program, target)
            if archive == "beside":
                subprocess.run([fixture, os.path.join(folder, "DOVEDORA.brsc")] + extra, check=True, timeout=30)
        return target

    def start(self, path, command=None):
        return super().start(path, command=command or ["wine", path])


def native_scenario(scenario):
    """A scenario of the native tests, given the program without skins."""
    def run(s, args):
        scenario(s, argparse.Namespace(program=args.bare, fixture=args.fixture, skins=args.skins))
    run.__name__ = scenario.__name__
    return run


def start_exe(s, args, folder):
    path = os.path.join(folder, "Vistello.exe")
    program = s.start(path, ["wine", path])
    window = program.main_window(WINE_START)
    return program, window


def install(s, args):
    folder = os.path.join(s.tmp, "app")
    os.makedirs(folder, exist_ok=True)
    shutil.copyfile(args.program, os.path.join(folder, "Vistello.exe"))
    return folder


def install_fixture(s, args, single_instance):
    """The program without skins, given the fixture archive appended."""
    folder = os.path.join(s.tmp, "app")
    os.makedirs(folder, exist_ok=True)
    extra = ["--single-instance"] if single_instance else []
    subprocess.run([args.fixture, os.path.join(folder, "Vistello.exe"), "--append-to", args.bare] + extra,
                   check=True, timeout=30)
    return folder


def set_settings(path, changes):
    """Rewrites `key=value` lines of a settings file."""
    with open(path, encoding="latin-1") as f:
        lines = f.read().splitlines()
    out = []
    for line in lines:
        key = line.split("=", 1)[0]
        out.append(f"{key}={changes[key]}" if "=" in line and key in changes else line)
    with open(path, "w", encoding="latin-1", newline="\r\n") as f:
        f.write("\n".join(out) + "\n")


def shipped(s, args):
    """Maps at the first skin's size and place; typed and clicked sums, a paste, Backspace; Ctrl+Q saves every key."""
    folder = install(s, args)
    catalogue = default_skins(args.skins)
    # On the clipboard before Wine starts, so that Wine's view of it is settled
    # when Ctrl+V asks; full-width digits and a group separator.
    set_clipboard(s, "１２,３４５")
    program, window = start_exe(s, args, folder)
    g = s.wait_geometry(window, (100, 50, *catalogue[0][1]))
    expect(g.viewable, "the window is not viewable")
    s.key("ctrl+v", window=window)
    copied(s, "12345")
    s.key("BackSpace", window=window)
    copied(s, "1234")
    s.key("Escape", window=window)
    s.type("12+5=", window=window)
    copied(s, "17")
    buttons, _ = skin_buttons(args.skins, catalogue[0][0])
    for name in ["allclear", "1", "divide", "4", "equals"]:
        s.click(*centre(g, buttons[name]), 1)
    copied(s, "0.25")
    s.type("1+1=2+2=", window=window)
    copied(s, "4")
    quit_with_ctrl_q(s, program, window)
    values = check_every_key(os.path.join(folder, "Vistello.ini"))
    expect(values["skin"] == "0", f"skin={values['skin']}, expected 0")


def restore(s, args):
    """The next start takes the saved place and skin."""
    folder = install(s, args)
    catalogue = default_skins(args.skins)
    last = len(catalogue) - 1
    program, window = start_exe(s, args, folder)
    s.wait_geometry(window, (100, 50, *catalogue[0][1]))
    quit_with_ctrl_q(s, program, window)
    settings = os.path.join(folder, "Vistello.ini")
    check_every_key(settings)
    set_settings(settings, {"FormLeft": "300", "FormTop": "200", "skin": str(last)})
    program, window = start_exe(s, args, folder)
    s.wait_geometry(window, (300, 200, *catalogue[last][1]))
    quit_with_ctrl_q(s, program, window)
    values = check_every_key(settings)
    expect((values["skin"], values["FormLeft"], values["FormTop"]) == (str(last), "300", "200"),
           f"saved skin={values['skin']} at {values['FormLeft']},{values['FormTop']}")


def no_archive(s, args):
    folder = os.path.join(s.tmp, "app")
    os.makedirs(folder)
    path = os.path.join(folder, "Vistello.exe")
    shutil.copyfile(args.bare, path)
    program = s.start(path, ["wine", path])
    dismiss_error(s, program, NO_ARCHIVE)
    expect("first frame" not in program.trace(), "a window was shown after the failed start-up")
    expect(not os.path.exists(os.path.join(folder, "Vistello.ini")), "settings were written after a failed start-up")


def single_instance(s, args):
    folder = install_fixture(s, args, single_instance=True)
    first, window = start_exe(s, args, folder)
    s.wait_geometry(window, (100, 50, *SKINS[0]["size"]))
    path = os.path.join(folder, "Vistello.exe")
    second = s.start(path, ["wine", path])
    dismiss_error(s, second, ALREADY_RUNNING)
    expect("first frame" not in second.trace(), "the second instance showed its window")
    expect(first.running(), "the first instance ended")
    quit_with_ctrl_q(s, first, window)


def journal(s, args):
    """Ctrl+J opens the journal beside the calculator with the lines so far; All clear empties it."""
    folder = install(s, args)
    program, window = start_exe(s, args, folder)
    g = s.wait_geometry(window, (100, 50, *default_skins(args.skins)[0][1]))
    s.type("1+1=", window=window)
    s.key("ctrl+j")
    tape = wait_for("the journal window", lambda: s.find_named("Journal", program.pid))[0]
    right = g.x + g.width + 8
    seen = []

    def beside():
        seen[:] = [s.geometry(tape)]
        return right <= seen[0].x <= right + 16 and g.y <= seen[0].y <= g.y + 40

    try:
        wait_for("the journal right of the calculator", beside)
    except Failure as e:
        raise Failure(f"{e}; it stands at {seen[0] if seen else '-'}")
    j = seen[0]
    # Wine draws a tool window's frame and caption itself: the X window is the
    # whole window, the 200 x 120 client area inside its border, below its caption.
    border = (j.width - 200) // 2
    caption = j.height - 120 - 2 * border
    expect(0 <= border <= 8 and j.width == 200 + 2 * border and 0 < caption <= 32,
           f"the journal is {j.width}x{j.height}, not a 200x120 client area in a frame")
    left, top = j.x + border, j.y + border + caption
    text_area = lambda: s.screenshot(left, top, 200 - 24, 120)
    wait_for("the journal's lines", lambda: ink(text_area(), 0, 0, 200 - 24, 120) > 15)
    # openbox gives the new window the keyboard whatever Wine asks; the
    # journal's activation hands the keys back to the calculator a second
    # later. All clear (Escape) until it reaches the calculator.
    def cleared():
        s.key("Escape")
        return ink(text_area(), 4, 4, 200 - 28, 120 - 4) == 0

    wait_for("an empty journal", cleared, interval=0.3)
    s.type("2+2=", window=window)
    copied(s, "4")
    s.key("ctrl+j")
    wait_for("the journal to close", lambda: not s.find_named("Journal", program.pid))
    quit_with_ctrl_q(s, program, window)


def about(s, args):
    """The about dialog from the popup menu: the layout's client size, its texts, Enter closes it."""
    folder = install(s, args)
    program, window = start_exe(s, args, folder)
    g = s.wait_geometry(window, (100, 50, *default_skins(args.skins)[0][1]))
    run_e2e.check_about(s, args, program, window, g)


def region(s, args):
    """On a system before Windows 2000 (Wine told to be NT 4 for this program's
    name) the window is shaped by a region: outside it the desktop shows."""
    subprocess.run(["wine", "reg", "add", r"HKCU\Software\Wine\AppDefaults\VistelloNt4.exe", "/v", "Version",
                    "/d", "nt40", "/f"], env=s.env, check=True, capture_output=True, timeout=60)
    folder = os.path.join(s.tmp, "app")
    os.makedirs(folder)
    path = os.path.join(folder, "VistelloNt4.exe")
    shutil.copyfile(args.program, path)
    program = s.start(path, ["wine", path])
    window = program.main_window(WINE_START)
    g = s.wait_geometry(window, (100, 50, *default_skins(args.skins)[0][1]))
    expect("window mode region" in program.trace(), "NT 4 should give region mode")
    shot = s.screenshot(g.x, g.y, g.width, g.height)
    expect(shot.at(0, 0) == (0, 0, 0), f"the corner outside the shape shows {shot.at(0, 0)}, not the black desktop")
    expect(sum(shot.at(g.width // 2, g.height // 2)) > 300, "the face is not drawn")
    s.type("12+5=", window=window)
    copied(s, "17")
    quit_with_ctrl_q(s, program, window)


def presses_with_sound(s, args):
    """Presses play their sounds (or nothing, without an output), log nothing, and Ctrl+Q ends the program
    within 2 s while a sound plays."""
    folder = install(s, args)
    log = os.path.join(folder, "DebugMes.Err")
    program, window = start_exe(s, args, folder)
    g = s.wait_geometry(window, (100, 50, *default_skins(args.skins)[0][1]))
    buttons, _ = skin_buttons(args.skins, default_skins(args.skins)[0][0])
    for name in ["1", "2", "add", "5", "equals"]:
        s.click(*centre(g, buttons[name]), 1)
    copied(s, "17")
    expect(not os.path.exists(log), "the debug log was written: " + (open(log, "rb").read().decode("cp932", "replace")
                                                                     if os.path.exists(log) else ""))
    s.click(*centre(g, buttons["equals"]), 1)  # a sound is playing while the program is told to end
    s.key("ctrl+q", window=window)
    started = time.monotonic()
    rc = program.wait_exit(LONG)
    expect(rc == 0, f"the program ended with {rc}")
    expect(time.monotonic() - started < 2.0, f"ending took {time.monotonic() - started:.1f} s")
    expect(not os.path.exists(log), "the debug log was written at the end")


def sounds_no_device(s, args):
    """Without a sound card Wine offers no wave-out device."""
    s.env.pop("ALSA_CONFIG_PATH", None)
    presses_with_sound(s, args)


def sounds_null_device(s, args):
    """Wine's ALSA driver over ALSA's null PCM: one device that plays into nothing."""
    s.env["ALSA_CONFIG_PATH"] = os.path.abspath(ALSA_NULL)
    presses_with_sound(s, args)

    # The same skins with every sound of the first skin broken: the debug log
    # line, in code page 932 with CR LF, beside the program.
    broken = os.path.join(s.tmp, "skins")
    shutil.copytree(args.skins, broken)
    first = os.path.join(broken, default_skins(args.skins)[0][0], "sounds")
    for name in os.listdir(first):
        with open(os.path.join(first, name), "wb") as f:
            f.write(b"not a wave at all")
    folder = os.path.join(s.tmp, "app")
    log = os.path.join(folder, "DebugMes.Err")
    # brsc pack-skins refuses such sounds: the fixture maker packs them as they stand.
    subprocess.run([args.fixture, os.path.join(folder, "Vistello.exe"), "--skins-folder", broken,
                    "--append-to", args.bare], check=True, timeout=LONG, stdout=subprocess.DEVNULL)
    program, window = start_exe(s, args, folder)
    g = s.wait_geometry(window, (100, 50, *default_skins(args.skins)[0][1]))
    buttons, _ = skin_buttons(args.skins, default_skins(args.skins)[0][0])
    s.click(*centre(g, buttons["1"]), 1)
    text = wait_for("the debug log", lambda: os.path.exists(log) and open(log, "rb").read().decode("cp932"))
    expect("の再生に連続3回失敗しました\r\n" in text, f"the debug log says {text!r}")
    copied(s, "1")
    quit_with_ctrl_q(s, program, window)


def languages(s, args):
    """Japanese where the user's UI language is Japanese (LANG=ja_JP.UTF-8), English elsewhere
    (LANG=en_US.UTF-8): the error box of a start without an archive, the menus (saved as
    wine-menu-LANG.png in the work folder), the about dialog and the journal."""
    cases = [("ja_JP.UTF-8", "エラー", "バージョン情報"), ("en_US.UTF-8", "Error", "About Vistello")]
    for lang, error_title, about_title in cases:
        end_wine(s.env)  # a running Wine keeps the language it started with
        use_language(s, lang)
        folder = os.path.join(s.tmp, lang)
        os.makedirs(folder)
        shutil.copyfile(args.bare, os.path.join(folder, "Vistello.exe"))
        program = s.start(os.path.join(folder, "Vistello.exe"))
        boxes = wait_for(f"the message box {error_title}", lambda: s.find_named(error_title, program.pid), WINE_START)
        s.key("Return", window=boxes[0])
        expect(program.wait_exit(LONG) == 1, "the failed start-up did not end with 1")

        shutil.copyfile(args.program, os.path.join(folder, "Vistello.exe"))
        program, window = start_exe(s, args, folder)
        g = s.wait_geometry(window, (None, None, *default_skins(args.skins)[0][1]))
        s.click(g.x + 30, g.y + 30, 3)
        wait_for("the popup menu", lambda: len(program.windows()) >= 2)
        time.sleep(0.5)
        x, y, w, h = run_e2e.save_menus(s, program, window, os.path.join(args.work, f"wine-menu-{lang}.png"))
        expect(ink(s.screenshot(x, y, w, h), 0, 0, w, h) > 100, f"the {lang} menu shows no text")
        s.key("a")
        box = wait_for(f"the about dialog {about_title}", lambda: s.find_named(about_title, program.pid), LONG)[0]
        s.key("Return", window=box)
        wait_for("the about dialog to close", lambda: not s.find_named(about_title, program.pid))
        quit_with_ctrl_q(s, program, window)


def unpacked_zip(s, args):
    """The zip Windows users get: one folder holding Vistello.exe, the licence and a read-me with
    Windows line ends; unpacked anywhere, the program runs and keeps its settings beside itself."""
    expect(args.zip and os.path.isfile(args.zip), f"no zip at {args.zip}")
    name = os.path.basename(args.zip)[:-len(".zip")]
    unpacked = os.path.join(s.tmp, "unpacked here")  # a space, as Windows folder names have
    with zipfile.ZipFile(args.zip) as z:
        files = sorted(n for n in z.namelist() if not n.endswith("/"))
        want = sorted(f"{name}/{f}" for f in ("Vistello.exe", "LICENSE.txt", "README.txt"))
        expect(files == want, f"the zip holds {files}, expected {want}")
        for f in ("LICENSE.txt", "README.txt"):
            text = z.read(f"{name}/{f}")
            expect(b"\r\n" in text and b"\n" not in text.replace(b"\r\n", b""), f"{f} has not Windows line ends")
        expect(b"MIT License" in z.read(f"{name}/LICENSE.txt"), "LICENSE.txt is not the MIT licence")
        z.extractall(unpacked)
    folder = os.path.join(unpacked, name)
    with open(os.path.join(folder, "Vistello.exe"), "rb") as a, open(args.program, "rb") as b:
        expect(a.read() == b.read(), "the zip's Vistello.exe is not the build's")
    catalogue = default_skins(args.skins)
    program, window = start_exe(s, args, folder)
    s.wait_geometry(window, (100, 50, *catalogue[0][1]))
    s.type("7*6=", window=window)
    copied(s, "42")
    quit_with_ctrl_q(s, program, window)
    values = check_every_key(os.path.join(folder, "Vistello.ini"))
    expect(values["skin"] == "0", f"skin={values['skin']}, expected 0")


# The native scenarios that hold for Vistello.exe as they stand.
def session_end(s, args):
    """The session ends (WM_QUERYENDSESSION, WM_ENDSESSION) with 12+5= typed: the settings hold 17 and the
    journal, saved as Ctrl+Q saves them, with no dialog holding the ending up."""
    folder = install(s, args)
    program, window = start_exe(s, args, folder)
    s.type("12+5=", window=window)
    copied(s, "17")
    s.run(["wineboot", "--end-session"], timeout=LONG)
    program.wait_exit(LONG)
    run_e2e.check_holds_17(os.path.join(folder, "Vistello.ini"))


NATIVE = [run_e2e.layered_pixels, run_e2e.press_rules, run_e2e.drag, run_e2e.settings_round_trip, run_e2e.type_at_start,
          run_e2e.damaged_skin, run_e2e.lost_place, run_e2e.no_skin_loads, run_e2e.no_journal, run_e2e.tap]
SCENARIOS = {f.__name__: f for f in [shipped, restore, no_archive, single_instance, journal, about, region,
                                     sounds_no_device, sounds_null_device, languages, unpacked_zip, session_end]
             + [native_scenario(f) for f in NATIVE]}


def end_wine(env):
    subprocess.run(["wineserver", "-k"], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=30)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("scenario", choices=sorted(SCENARIOS))
    parser.add_argument("--program", required=True, help="Vistello.exe with the default skins appended")
    parser.add_argument("--bare", required=True, help="Vistello.exe without an archive")
    parser.add_argument("--skins", required=True, help="the default skins' sources")
    parser.add_argument("--fixture", required=True, help="the native fixture archive maker")
    parser.add_argument("--prefix", required=True, help="the Wine prefix")
    parser.add_argument("--work", required=True)
    parser.add_argument("--zip", help="Vistello-VERSION-win32.zip")
    args = parser.parse_args()

    wine = dict(os.environ, WINEPREFIX=os.path.abspath(args.prefix), WINEDEBUG="-all",
                WINEDLLOVERRIDES="mscoree,mshtml=")
    # Wine's desktop process keeps the display of the run that started it: none may be left over.
    end_wine(wine)

    def make_session():
        os.environ.update(WINEPREFIX=wine["WINEPREFIX"], WINEDEBUG="-all", WINEDLLOVERRIDES="mscoree,mshtml=")
        return WineSession(args.work, wine_locales(args.work), composite=args.scenario == "layered_pixels", wm=True)

    return run_scenario(args.scenario, f"{args.scenario} (wine, openbox)", 280, make_session,
                        lambda session: SCENARIOS[args.scenario](session, args), before_close=lambda: end_wine(wine))


if __name__ == "__main__":
    sys.exit(main())
