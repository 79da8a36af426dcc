#!/usr/bin/env python3
"""Start-up of Vistello.exe under Wine against the floor, the smallest Win32
window program (bench/app/minimal_win32.c: a popup window of a class of its
own, shown, painted once, a message loop), in the same run, the same Wine
prefix and the same virtual X server.

    bench/app/startup_wine.py --build build-win32 [--prefix build-win32/wineprefix-bench] [--runs 11]
                              [--native build/Vistello]

For each program, in interleaved runs after warm-up runs (the prefix made and
its caches warm; the Wine server kept up all along): the time from starting
`wine PROGRAM` to the first top-level window mapped on the X server
(MapNotify), and to the line "vistello: first frame" on its stderr
(VISTELLO_TRACE set; its arrival, the programs' clocks being Windows' own).
Both run with the default skins appended (Vistello.exe), each from a folder
of its own. Prints medians, and each figure as a ratio to the floor's. With
--native, the native program runs in the same rounds, for comparison."""

import argparse
import os
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from startup import MapWatcher, interleaved, report, start_x  # noqa: E402


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--build", required=True, help="the Windows build folder (Vistello.exe, minimal_win32.exe)")
    ap.add_argument("--prefix", help="a Wine prefix for the bench (default: BUILD/wineprefix-bench)")
    ap.add_argument("--runs", type=int, default=11)
    ap.add_argument("--native", help="also the native program (build/Vistello), for comparison")
    args = ap.parse_args()
    build = os.path.abspath(args.build)
    prefix = os.path.abspath(args.prefix or os.path.join(build, "wineprefix-bench"))
    for f in ("Vistello.exe", "minimal_win32.exe"):
        if not os.path.isfile(os.path.join(build, f)):
            raise SystemExit(f"missing {os.path.join(build, f)} (./scripts/build-windows.sh)")

    tmp = tempfile.mkdtemp(prefix="vistello-startup-wine-")
    xvfb = watcher = None
    env = {}
    try:
        contenders = []
        xvfb, display = start_x(tmp, False)
        runtime = os.path.join(tmp, "runtime")
        os.makedirs(runtime, mode=0o700)
        no_device = os.path.join(tmp, "no-device.conf")
        open(no_device, "w").close()  # no sound device, as in the native benchmark
        env = {k: v for k, v in os.environ.items() if not k.startswith(("QT_", "WAYLAND", "XDG_", "DBUS_"))}
        env.update(DISPLAY=display, HOME=tmp, XDG_RUNTIME_DIR=runtime, VISTELLO_TRACE="1", WINEPREFIX=prefix,
                   WINEDEBUG="-all", WINEDLLOVERRIDES="mscoree,mshtml=", ALSA_CONFIG_PATH=no_device)
        for name, exe in (("minimal_win32.exe", "minimal_win32.exe"), ("Vistello.exe", "Vistello.exe")):
            folder = os.path.join(tmp, name.split(".")[0])
            os.makedirs(folder)
            shutil.copyfile(os.path.join(build, exe), os.path.join(folder, exe))
            contenders.append((name, ["wine", os.path.join(folder, exe)], folder, env))
        if args.native:
            folder = os.path.join(tmp, "native")
            os.makedirs(folder)
            native = os.path.join(folder, "Vistello")
            shutil.copyfile(args.native, native)
            os.chmod(native, 0o755)
            contenders.append(("Vistello (native)", [native], folder, env))

        # One Wine server for the whole run, up before the first start.
        subprocess.run(["wineboot", "-i"], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=300)
        subprocess.Popen(["wineserver", "-p"], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).wait()
        watcher = MapWatcher(display)
        results = interleaved(contenders, args.runs, watcher, warm=2, settle=0.0, arrival=True)
        print(f"{args.runs} interleaved runs under Wine, one prefix ({prefix}); ratios to minimal_win32.exe")
        report(results, "minimal_win32.exe", figures=("map", "frame"))
    finally:
        if watcher:
            watcher.close()
        if env:
            subprocess.run(["wineserver", "-k"], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                           timeout=30)
        if xvfb and xvfb.poll() is None:
            xvfb.terminate()
            try:
                xvfb.wait(timeout=5)
            except subprocess.TimeoutExpired:
                xvfb.kill()
        shutil.rmtree(tmp, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
