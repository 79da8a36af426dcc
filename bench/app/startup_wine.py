#!/usr/bin/env python3
"""Start-up of Vistello.exe under Wine against the native program, in the same
run and the same virtual X server.

    bench/app/startup_wine.py --native build/Vistello --exe build-win32/Vistello.exe
                              --prefix build-win32/wineprefix-bench [--runs 11]

Measures, for each program, the time from starting the process to the line
"vistello: first frame" on its stderr (VISTELLO_TRACE set; the window is mapped
by then). Both run with the default skins appended, each from a folder of its
own. Prints medians and the ratio Wine / native."""

import argparse
import os
import select
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from startup import start_x  # noqa: E402

TIMEOUT = 120.0  # a first start in a new Wine prefix builds it


def one_run(command, cwd, env):
    """Milliseconds to the first frame line."""
    t0 = time.monotonic()
    p = subprocess.Popen(command, cwd=cwd, env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                         stderr=subprocess.PIPE)
    try:
        buf = b""
        deadline = t0 + TIMEOUT
        while b"vistello: first frame " not in buf:
            if time.monotonic() > deadline:
                raise SystemExit(f"{command}: no first frame within {TIMEOUT:.0f} s")
            ready, _, _ = select.select([p.stderr], [], [], 0.5)
            if not ready:
                continue
            chunk = os.read(p.stderr.fileno(), 4096)
            if not chunk:
                raise SystemExit(f"{command} ended before its first frame: {buf.decode(errors='replace')}")
            buf += chunk
        return (time.monotonic() - t0) * 1000.0
    finally:
        p.send_signal(signal.SIGTERM)
        try:
            p.wait(timeout=5)
        except subprocess.TimeoutExpired:
            p.kill()
            p.wait()
        p.stderr.close()


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--native", required=True, help="the native program with the default skins (build/Vistello)")
    ap.add_argument("--exe", required=True, help="Vistello.exe with the default skins")
    ap.add_argument("--prefix", required=True, help="a Wine prefix for the bench")
    ap.add_argument("--runs", type=int, default=11)
    args = ap.parse_args()

    tmp = tempfile.mkdtemp(prefix="vistello-startup-wine-")
    xvfb = None
    env = {}
    try:
        native_dir, exe_dir = os.path.join(tmp, "native"), os.path.join(tmp, "win32")
        os.makedirs(native_dir)
        os.makedirs(exe_dir)
        native = os.path.join(native_dir, "Vistello")
        exe = os.path.join(exe_dir, "Vistello.exe")
        shutil.copyfile(args.native, native)
        os.chmod(native, 0o755)
        shutil.copyfile(args.exe, exe)

        xvfb, display = start_x(tmp, False)
        runtime = os.path.join(tmp, "runtime")
        os.makedirs(runtime, mode=0o700)
        env = {k: v for k, v in os.environ.items() if not k.startswith(("QT_", "WAYLAND", "XDG_"))}
        env.update(DISPLAY=display, HOME=tmp, XDG_RUNTIME_DIR=runtime, VISTELLO_TRACE="1",
                   WINEPREFIX=os.path.abspath(args.prefix), WINEDEBUG="-all", WINEDLLOVERRIDES="mscoree,mshtml=")
        programs = {"native": ([native], native_dir), "wine": (["wine", exe], exe_dir)}
        # Warm the caches (and build the prefix) first.
        for _ in range(2):
            for command, cwd in programs.values():
                one_run(command, cwd, env)
        results = {name: [] for name in programs}
        for i in range(args.runs):
            order = list(programs.items())
            if i % 2:
                order.reverse()
            for name, (command, cwd) in order:
                results[name].append(one_run(command, cwd, env))
        med = {}
        for name, times in results.items():
            med[name] = statistics.median(times)
            print(f"{name:6s} first frame: median {med[name]:7.1f} ms  min {min(times):7.1f}  max {max(times):7.1f}"
                  f"  ({args.runs} runs)")
        print(f"ratio wine / native: {med['wine'] / med['native']:.2f}")
    finally:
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
