#!/usr/bin/env python3
"""The installed program under a virtual X server, installed read-only.

    installed_e2e.py --build BUILD --skins SKINS --work DIR [--cmake CMAKE]

Installs BUILD (stripped, as the package is) into a prefix the user running
the program cannot write: as root the program runs as user nobody (root
ignores file modes), otherwise the prefix's folders lose their write bits.
A settings file an earlier version left in the documents folder is read (the
program shows the skin it names, with the window class the desktop entry
names), the save goes to ~/.config/vistello/ and comes back from there; the
documents folder's file and the prefix stay as they were. A user's own skin
archive in ~/.local/share/vistello is read instead of the program's; an
unknown argument is refused."""

import argparse
import configparser
import os
import pwd
import re
import shutil
import stat
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
from xsession import LONG, Failure, Session  # noqa: E402
from run_e2e import default_skins, expect, near, open_skin, quit_with_ctrl_q, sheet_pixel, skin_buttons  # noqa: E402

APP_ID = "org.vistello.Vistello"


def snapshot(root):
    """Every path under `root` with its size and modification time."""
    found = {}
    for d, dirs, files in os.walk(root):
        for name in dirs + files:
            path = os.path.join(d, name)
            st = os.lstat(path)
            found[os.path.relpath(path, root)] = (st.st_size, st.st_mtime_ns)
    return found


def set_writable(root, writable):
    for d, _, _ in os.walk(root):
        mode = os.stat(d).st_mode
        os.chmod(d, (mode | stat.S_IWUSR) if writable else (mode & ~(stat.S_IWUSR | stat.S_IWGRP | stat.S_IWOTH)))


def window_class(s, window):
    out = s.run(["xprop", "-id", str(window), "WM_CLASS"])
    m = re.search(r'=\s*"([^"]*)",\s*"([^"]*)"', out)
    expect(m, f"no WM_CLASS on the window: {out}")
    return m.group(1), m.group(2)


def opaque_button_pixel(args, folder, buttons, g):
    """A button centre whose normal picture is opaque there: (screen point, colour the sheet has)."""
    with open(os.path.join(args.skins, folder, "skin.ini"), encoding="utf-8") as f:
        text = f.read()
    for name, (x, y, w, h) in buttons.items():
        sheet = re.search(rf"\[button {re.escape(name)}\][^\[]*?sheet = (\d+), (\d+)", text)
        r, gr, b, a = sheet_pixel(args, folder, (int(sheet.group(1)) + w // 2, int(sheet.group(2)) + h // 2))
        if a == 255:
            return (g.x + x + w // 2, g.y + y + h // 2), (r, gr, b), name
    raise Failure(f"no button of {folder} is opaque at its centre")


def scenario(s, args):
    prefix = os.path.join(s.tmp, "prefix")
    subprocess.run([args.cmake, "--install", args.build, "--prefix", prefix, "--strip"], check=True,
                   stdout=subprocess.DEVNULL, timeout=120)
    program = os.path.join(prefix, "bin", "vistello")
    entry = configparser.ConfigParser(interpolation=None)
    entry.optionxform = str
    entry.read(os.path.join(prefix, "share", "applications", f"{APP_ID}.desktop"), encoding="utf-8")
    wm_class = entry["Desktop Entry"]["StartupWMClass"]

    documents = os.path.join(s.home, "Documents")
    os.makedirs(documents)
    # Where an earlier version saved: skin slot 1.
    old_settings = os.path.join(documents, "vistello.ini")
    with open(old_settings, "w") as f:
        f.write("[General]\nskin=1\n")
    wrapper = []
    if os.geteuid() == 0:
        nobody = pwd.getpwnam("nobody")
        for path in (s.home, documents, old_settings, s.env["XDG_RUNTIME_DIR"]):
            os.chown(path, nobody.pw_uid, nobody.pw_gid)
        os.chmod(s.tmp, 0o755)  # the prefix and the log folder reachable for nobody
        wrapper = ["setpriv", f"--reuid={nobody.pw_uid}", f"--regid={nobody.pw_gid}", "--clear-groups"]
        probe = subprocess.run(wrapper + ["sh", "-c", f'test -w "{os.path.dirname(program)}"'], timeout=10)
        expect(probe.returncode != 0, "user nobody can write the prefix's bin folder")
    set_writable(prefix, False)
    expect(not os.access(os.path.dirname(program), os.W_OK) or wrapper, "the prefix stayed writable")
    before = snapshot(prefix)

    catalogue = default_skins(args.skins)
    shown, size = catalogue[1]
    run = s.start(program, wrapper)
    window = run.main_window()
    g = s.wait_geometry(window, (None, None, *size))
    instance, klass = window_class(s, window)
    expect(klass == wm_class, f"the window's class is {klass}, the desktop entry's StartupWMClass {wm_class}")
    expect(instance == "vistello", f"the window's instance name is {instance}")
    name = s.run(["xdotool", "getwindowname", str(window)]).strip()
    expect(name == entry["Desktop Entry"]["Name"], f"the window is named {name!r}")
    buttons, _ = skin_buttons(args.skins, shown)
    point, colour, button = opaque_button_pixel(args, shown, buttons, g)
    got = s.screenshot(*point, 1, 1).at(0, 0)
    expect(near(got, colour), f"button {button} of {shown} shows {got}, its picture has {colour}")

    last = len(catalogue) - 1
    open_skin(s, window, g, last)
    s.wait_geometry(window, (None, None, *catalogue[last][1]))
    quit_with_ctrl_q(s, run, window)

    after = snapshot(prefix)
    expect(after == before, f"the prefix changed: {sorted(set(after.items()) ^ set(before.items()))}")
    config = os.path.join(s.env["XDG_CONFIG_HOME"], "vistello")
    settings = os.path.join(config, "vistello.ini")
    expect(os.path.isfile(settings), f"no settings in {config}")
    with open(settings, encoding="latin-1") as f:
        expect(re.search(rf"^skin={last}$", f.read(), re.M), f"the saved skin is not {last}")
    with open(old_settings) as f:
        expect(f.read() == "[General]\nskin=1\n", "the documents folder's settings changed")

    # The next start reads them back from there.
    run = s.start(program, wrapper)
    window = run.main_window()
    s.wait_geometry(window, (None, None, *catalogue[last][1]))
    quit_with_ctrl_q(s, run, window)
    expect(snapshot(prefix) == before, "the prefix changed on the second run")

    # The user's own skins in ~/.local/share/vistello/DOVEDORA.brsc: only the
    # first default skin. The saved slot lies beyond that catalogue, so its
    # first skin shows.
    first, first_size = catalogue[0]
    expect(first_size != catalogue[last][1], "the first and the last default skin have the same size")
    sources = os.path.join(s.tmp, "user-skins")
    shutil.copytree(os.path.join(args.skins, first), os.path.join(sources, first))
    shutil.copy(os.path.join(args.skins, "about.png"), sources)
    with open(os.path.join(args.skins, "init.ini"), encoding="utf-8") as f:
        init = re.sub(r"^skins\s*=.*$", f"skins = {first}", f.read(), flags=re.M)
    with open(os.path.join(sources, "init.ini"), "w", encoding="utf-8") as f:
        f.write(init)
    data = os.path.join(s.home, ".local", "share", "vistello")
    os.makedirs(data)
    subprocess.run([os.path.join(args.build, "brsc"), "pack-skins", sources, os.path.join(data, "DOVEDORA.brsc")],
                   check=True, timeout=120)
    if wrapper:
        for d, _, _ in os.walk(os.path.join(s.home, ".local")):
            os.chown(d, nobody.pw_uid, nobody.pw_gid)
    run = s.start(program, wrapper)
    window = run.main_window()
    s.wait_geometry(window, (None, None, *first_size))
    quit_with_ctrl_q(s, run, window)

    # The command line: an unknown argument is refused before any window.
    english = dict(s.env, LC_ALL="en_US.UTF-8")
    r = subprocess.run(wrapper + [program, "--bogus"], env=english, capture_output=True, text=True, timeout=30)
    expect(r.returncode == 2 and "unknown argument: --bogus" in r.stderr and "Usage: vistello" in r.stderr,
           f"vistello --bogus: exit {r.returncode}, {r.stderr!r}")
    set_writable(prefix, True)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True)
    parser.add_argument("--skins", required=True)
    parser.add_argument("--work", required=True)
    parser.add_argument("--cmake", default="cmake")
    args = parser.parse_args()
    session = None
    try:
        session = Session(args.work)
        scenario(session, args)
        session.ok = True
        print("installed: ok")
        return 0
    except (Failure, subprocess.SubprocessError) as e:
        print(f"installed: FAILED: {e}")
        return 1
    finally:
        if session is not None:
            prefix = os.path.join(session.tmp, "prefix")
            if os.path.isdir(prefix):
                set_writable(prefix, True)
            session.close()


if __name__ == "__main__":
    sys.exit(main())
