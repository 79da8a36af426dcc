#!/usr/bin/env python3
"""Start-up of the program under a virtual X server against a minimal Qt 6
translucent window built by the project, in the same run.

    bench/app/startup.py --build BUILD_DIR [--runs 21] [--layered]
    bench/app/startup.py --build BUILD_DIR --sound [--runs 21]

Measures, for each program, the time from starting the process to its first
frame presented (the window is mapped by then; both programs report the
moment on stderr with VISTELLO_TRACE set), and the program's resident memory
(VmRSS) at that moment. The program runs with the default skins appended to
itself (build/Vistello, as it ships). Prints medians and the ratio to the
reference. With --sound the reference is the same program without a sound
device, and the program runs with ALSA's null device as its output: the
priming of the sound output must not delay the first frame."""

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

TIMEOUT = 30.0


def start_x(tmp, composite):
    read_fd, write_fd = os.pipe()
    args = ["Xvfb", "-displayfd", str(write_fd), "-screen", "0", "1024x768x24", "-nolisten", "tcp", "-noreset"]
    if composite:
        args += ["+extension", "Composite"]
    xvfb = subprocess.Popen(args, pass_fds=(write_fd,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_fd)
    number = b""
    deadline = time.monotonic() + 10
    while not number.endswith(b"\n"):
        ready, _, _ = select.select([read_fd], [], [], 0.1)
        if ready:
            chunk = os.read(read_fd, 16)
            if not chunk:
                break
            number += chunk
        if time.monotonic() > deadline or xvfb.poll() is not None:
            break
    os.close(read_fd)
    if not number.strip():
        xvfb.kill()
        raise SystemExit("Xvfb did not start")
    return xvfb, ":" + number.decode().strip()


def vm_rss_kib(pid):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    return 0


def one_run(path, env):
    """Milliseconds to the first frame and VmRSS (KiB) then."""
    t0 = time.monotonic_ns()
    p = subprocess.Popen([path], cwd=os.path.dirname(path), env=env, stdin=subprocess.DEVNULL,
                         stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    try:
        buf = b""
        deadline = time.monotonic() + TIMEOUT
        frame = None
        while frame is None:
            if time.monotonic() > deadline:
                raise SystemExit(f"{path}: no first frame within {TIMEOUT:.0f} s")
            ready, _, _ = select.select([p.stderr], [], [], 0.5)
            if not ready:
                continue
            chunk = os.read(p.stderr.fileno(), 4096)
            if not chunk:
                raise SystemExit(f"{path} ended before its first frame: {buf.decode(errors='replace')}")
            buf += chunk
            for line in buf.split(b"\n"):
                if line.startswith(b"vistello: first frame "):
                    frame = int(line.split()[-1])
        rss = vm_rss_kib(p.pid)
        return (frame - t0) / 1e6, rss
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
    ap.add_argument("--build", required=True, help="build folder holding Vistello and minimal_qt")
    ap.add_argument("--runs", type=int, default=21)
    ap.add_argument("--layered", action="store_true", help="run a compositing manager (xcompmgr)")
    ap.add_argument("--sound", action="store_true", help="null PCM against no sound device")
    args = ap.parse_args()
    build = os.path.abspath(args.build)
    program = os.path.join(build, "Vistello")
    minimal = os.path.join(build, "minimal_qt")
    for f in (program, minimal):
        if not os.access(f, os.X_OK):
            raise SystemExit(f"missing {f} (configure with -DVISTELLO_BENCH=ON and build)")

    tmp = tempfile.mkdtemp(prefix="vistello-startup-")
    xvfb = comp = None
    try:
        app_dir = os.path.join(tmp, "app")
        os.makedirs(app_dir)
        # A copy of its own, so that nothing is written beside the build's program.
        shipped = os.path.join(app_dir, "Vistello")
        shutil.copyfile(program, shipped)
        os.chmod(shipped, 0o755)

        xvfb, display = start_x(tmp, args.layered)
        runtime = os.path.join(tmp, "runtime")
        os.makedirs(runtime, mode=0o700)
        env = {k: v for k, v in os.environ.items() if not k.startswith(("QT_", "WAYLAND", "XDG_"))}
        env.update(DISPLAY=display, HOME=tmp, XDG_RUNTIME_DIR=runtime, VISTELLO_TRACE="1")
        if args.layered:
            comp = subprocess.Popen(["xcompmgr"], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            time.sleep(1.0)

        # Each contender: a name, the program and its environment.
        contenders = [("minimal_qt", minimal, env), ("Vistello", shipped, env)]
        if args.sound:
            here = os.path.dirname(os.path.abspath(__file__))
            null_pcm = os.path.join(here, "..", "..", "tests", "sound", "alsa-null.conf")
            no_device = os.path.join(tmp, "no-device.conf")
            open(no_device, "w").close()  # names no default device at all
            contenders = [("no device", shipped, dict(env, ALSA_CONFIG_PATH=no_device)),
                          ("null PCM", shipped, dict(env, ALSA_CONFIG_PATH=os.path.abspath(null_pcm)))]
        # Warm the page cache and the font cache first.
        for _ in range(3):
            for _, path, e in contenders:
                one_run(path, e)
        results = {name: [] for name, _, _ in contenders}
        for i in range(args.runs):
            order = list(contenders)
            if i % 2:
                order.reverse()
            for name, path, e in order:
                results[name].append(one_run(path, e))

        med = {}
        for name, runs in results.items():
            times = [t for t, _ in runs]
            rss = [r for _, r in runs]
            med[name] = statistics.median(times)
            print(f"{name:12s} first frame: median {statistics.median(times):6.1f} ms  "
                  f"min {min(times):6.1f}  max {max(times):6.1f}   VmRSS median {statistics.median(rss) / 1024:5.1f} MiB"
                  f"  ({args.runs} runs)")
        (ref, _, _), (mine, _, _) = contenders
        print(f"ratio {mine} / {ref}: {med[mine] / med[ref]:.2f}  ({'layered' if args.layered else 'region'} mode)")
    finally:
        for p in (comp, xvfb):
            if p and p.poll() is None:
                p.terminate()
                try:
                    p.wait(timeout=5)
                except subprocess.TimeoutExpired:
                    p.kill()
        shutil.rmtree(tmp, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
