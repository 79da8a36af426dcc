#!/usr/bin/env python3
"""Instructions to the first frame, the program against its floor (the minimal
Qt 6 window), counted by callgrind: figures that do not vary from run to run,
where the timed benchmark (startup.py) scatters by milliseconds.

    bench/app/startup_instructions.py --build BUILD_DIR [--top 25]

Each program runs once under one Xvfb, without a sound device, and the count
stops when its window is first painted (the first QPainter::drawImage; all
threads). Prints both totals, their ratio, and where the program's count
differs most from the floor's: inclusive counts per function, the dynamic
loader's start-up (dl_main) and the program's own start-up among them."""

import argparse
import glob
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import startup  # noqa: E402  (Xvfb start-up, shared with the timed benchmark)

ROW = re.compile(r"\s*([\d,]+) \(\s*[\d.]+%\)\s+(.*)$")


def count(command, cwd, env, out_dir):
    """Total instructions and {function: inclusive instructions} up to the first paint."""
    out = os.path.join(out_dir, "cg.%p")
    p = subprocess.Popen(["valgrind", "--tool=callgrind", f"--callgrind-out-file={out}",
                          "--dump-after=QPainter::drawImage*", *command],
                         cwd=cwd, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        # The program runs on after its first paint: ended once the dump is written.
        deadline = time.monotonic() + 120
        while not glob.glob(os.path.join(out_dir, "cg.*.1")):
            if p.poll() is not None or time.monotonic() > deadline:
                break
            time.sleep(0.2)
        time.sleep(1.0)
    finally:
        p.terminate()
        try:
            p.wait(timeout=30)
        except subprocess.TimeoutExpired:
            p.kill()
            p.wait()
    dumps = sorted(glob.glob(os.path.join(out_dir, "cg.*.1")))
    if not dumps:
        raise SystemExit(f"{command[0]}: no first paint under callgrind")
    text = subprocess.run(["callgrind_annotate", "--inclusive=yes", "--threshold=100", dumps[0]],
                          capture_output=True, text=True, check=True).stdout
    functions = {}
    total = 0
    for line in text.splitlines():
        m = ROW.match(line)
        if not m:
            continue
        value = int(m.group(1).replace(",", ""))
        name = re.sub(r"\s*\[[^\]]*\]$", "", m.group(2)).replace("???:", "")
        if name.startswith("PROGRAM TOTALS"):
            total = value
            continue
        functions[name] = functions.get(name, 0) + value
    return total, functions


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--build", required=True, help="build folder holding Vistello and minimal_qt")
    ap.add_argument("--top", type=int, default=25, help="how many differing functions to list")
    args = ap.parse_args()
    build = os.path.abspath(args.build)
    if not shutil.which("valgrind"):
        raise SystemExit("valgrind is missing (scripts/install-deps.sh test installs it)")
    tmp = tempfile.mkdtemp(prefix="vistello-instructions-")
    xvfb = None
    try:
        app_dir = os.path.join(tmp, "app")
        os.makedirs(app_dir)
        shipped = os.path.join(app_dir, "Vistello")
        shutil.copyfile(os.path.join(build, "Vistello"), shipped)
        os.chmod(shipped, 0o755)
        xvfb, display = startup.start_x(tmp, False)
        runtime = os.path.join(tmp, "runtime")
        os.makedirs(runtime, mode=0o700)
        no_device = os.path.join(tmp, "no-device.conf")
        open(no_device, "w").close()
        env = {k: v for k, v in os.environ.items() if not k.startswith(("QT_", "WAYLAND", "XDG_", "DBUS_"))}
        env.update(DISPLAY=display, HOME=tmp, XDG_RUNTIME_DIR=runtime, ALSA_CONFIG_PATH=no_device)
        results = {}
        for name, command, cwd in (("minimal_qt", [os.path.join(build, "minimal_qt")], build),
                                   ("Vistello", [shipped], app_dir)):
            out_dir = os.path.join(tmp, name + ".cg")
            os.makedirs(out_dir)
            results[name] = count(command, cwd, env, out_dir)
        floor, ours = results["minimal_qt"], results["Vistello"]
        print("instructions to the first paint (millions):")
        print(f"  minimal_qt  {floor[0] / 1e6:8.2f}")
        print(f"  Vistello    {ours[0] / 1e6:8.2f}   ratio {ours[0] / floor[0]:.2f}")
        print(f"where they differ most (inclusive, millions; Vistello, minimal_qt, difference):")
        names = set(floor[1]) | set(ours[1])
        ranked = sorted(names, key=lambda n: floor[1].get(n, 0) - ours[1].get(n, 0))
        for n in ranked[:args.top]:
            a, b = ours[1].get(n, 0), floor[1].get(n, 0)
            print(f"  {a / 1e6:7.2f} {b / 1e6:7.2f} {(a - b) / 1e6:+7.2f}  {n[:100]}")
    finally:
        if xvfb and xvfb.poll() is None:
            xvfb.terminate()
            xvfb.wait(timeout=5)
        shutil.rmtree(tmp, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
