#!/usr/bin/env python3
"""Start-up of the program under a virtual X server against the floor, a
minimal Qt 6 translucent window built by the project, in the same run.

    bench/app/startup.py --build BUILD_DIR [--runs 21] [--layered]
    bench/app/startup.py --build BUILD_DIR --sound [--runs 21]

For each program, in interleaved runs: the time from starting the process to
the first top-level window mapped on the X server (MapNotify), to its first
frame presented, the processor time it had used by then (all its threads;
both programs report the moment and their processor clock on stderr with
VISTELLO_TRACE set), and its resident memory (VmRSS) at the first frame and
half a second later, when what start-up put off has run. The program runs
with the default skins appended to itself (build/Vistello, as it ships) and
without a sound device; with --sound it runs a second time with ALSA's null
device as its output (opening a sound device must not delay the first
frame). Prints medians, and each figure as a ratio to the floor's."""

import argparse
import ctypes
import ctypes.util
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
SETTLE = 0.5  # seconds after the first frame for the settled memory figure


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


class MapWatcher:
    """Sees top-level windows being mapped (MapNotify on the root window)."""

    MAP_NOTIFY = 19
    SUBSTRUCTURE_NOTIFY_MASK = 1 << 19

    def __init__(self, display):
        self.x = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
        self.x.XOpenDisplay.restype = ctypes.c_void_p
        self.x.XOpenDisplay.argtypes = [ctypes.c_char_p]
        self.x.XDefaultRootWindow.restype = ctypes.c_ulong
        self.x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        self.x.XSelectInput.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_long]
        for name in ("XConnectionNumber", "XPending", "XFlush", "XCloseDisplay"):
            getattr(self.x, name).argtypes = [ctypes.c_void_p]
        self.x.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.c_void_p]
        self.dpy = self.x.XOpenDisplay(display.encode())
        if not self.dpy:
            raise SystemExit(f"cannot open display {display}")
        self.x.XSelectInput(self.dpy, self.x.XDefaultRootWindow(self.dpy), self.SUBSTRUCTURE_NOTIFY_MASK)
        self.x.XFlush(self.dpy)
        self.fd = self.x.XConnectionNumber(self.dpy)
        self.event = (ctypes.c_long * 24)()  # XEvent

    def maps(self):
        """Drains the queue; the number of windows mapped since the last call."""
        count = 0
        while self.x.XPending(self.dpy) > 0:
            self.x.XNextEvent(self.dpy, self.event)
            if ctypes.c_int.from_buffer(self.event).value == self.MAP_NOTIFY:
                count += 1
        return count

    def close(self):
        self.x.XCloseDisplay(self.dpy)


def vm_rss_kib(pid):
    try:
        with open(f"/proc/{pid}/status") as f:
            for line in f:
                if line.startswith("VmRSS:"):
                    return int(line.split()[1])
    except OSError:
        pass
    return 0


def one_run(command, cwd, env, watcher, settle=SETTLE, arrival=False, timeout=TIMEOUT):
    """One start: a dict of milliseconds to the map ("map") and to the first frame
    ("frame"), the processor milliseconds at the first frame ("cpu", None when the
    program does not report them), and VmRSS in KiB then and `settle` s later.
    The first frame is the moment the program reports, or with `arrival` the
    moment its line arrives (a clock of the program's own, as under Wine)."""
    watcher.maps()
    t0 = time.monotonic_ns()
    p = subprocess.Popen(command, cwd=cwd, env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                         stderr=subprocess.PIPE)
    try:
        buf = b""
        deadline = time.monotonic() + timeout
        mapped = frame = cpu = None
        while frame is None:
            if time.monotonic() > deadline:
                raise SystemExit(f"{command}: no first frame within {timeout:.0f} s")
            ready, _, _ = select.select([p.stderr, watcher.fd], [], [], 0.5)
            now = time.monotonic_ns()
            if watcher.maps() and mapped is None:
                mapped = now
            if p.stderr not in ready:
                continue
            chunk = os.read(p.stderr.fileno(), 4096)
            if not chunk:
                raise SystemExit(f"{command} ended before its first frame: {buf.decode(errors='replace')}")
            buf += chunk
            for line in buf.split(b"\n"):
                # "vistello: first frame NANOSECONDS [cpu NANOSECONDS]"
                words = line.split()
                if line.startswith(b"vistello: first frame ") and len(words) >= 4:
                    frame = now if arrival else int(words[3])
                    if len(words) >= 6 and words[4] == b"cpu":
                        cpu = int(words[5]) / 1e6
        rss = vm_rss_kib(p.pid)
        if mapped is None:
            raise SystemExit(f"{command}: a first frame but no window mapped")
        settled = None
        if settle:
            time.sleep(settle)
            settled = vm_rss_kib(p.pid)
        return {"map": (mapped - t0) / 1e6, "frame": (frame - t0) / 1e6, "cpu": cpu, "rss": rss, "settled": settled}
    finally:
        p.send_signal(signal.SIGTERM)
        try:
            p.wait(timeout=5)
        except subprocess.TimeoutExpired:
            p.kill()
            p.wait()
        p.stderr.close()


FIGURES = [("map", "ms to the first window mapped"), ("frame", "ms to the first frame"),
           ("cpu", "ms processor time at the first frame"), ("rss", "MiB resident at the first frame"),
           ("settled", f"MiB resident {SETTLE:.1f} s later")]


def report(results, floor, figures=None):
    """Medians per contender, each as a ratio to the floor's (`figures`: the keys shown)."""
    shown = [(key, what) for key, what in FIGURES if figures is None or key in figures]
    med = {}
    for name, runs in results.items():
        med[name] = {}
        for key, _ in shown:
            values = [r[key] for r in runs if r[key] is not None]
            if values:
                scale = 1024.0 if key in ("rss", "settled") else 1.0
                med[name][key] = statistics.median(values) / scale
    for key, what in shown:
        if key not in med[floor]:
            continue
        print(f"{what}:")
        for name in results:
            if key not in med[name]:
                continue
            values = [r[key] for r in results[name] if r[key] is not None]
            scale = 1024.0 if key in ("rss", "settled") else 1.0
            ratio = med[name][key] / med[floor][key] if med[floor][key] else float("nan")
            print(f"  {name:20s} median {med[name][key]:7.1f}  min {min(values) / scale:7.1f}  "
                  f"max {max(values) / scale:7.1f}   ratio {ratio:5.2f}")
    return med


def interleaved(contenders, runs, watcher, warm=3, settle=SETTLE, arrival=False):
    """Runs each contender `runs` times, alternating the order, after `warm` rounds
    that warm the page, font and Wine caches."""
    for _ in range(warm):
        for _, command, cwd, e in contenders:
            one_run(command, cwd, e, watcher, settle=0, arrival=arrival, timeout=4 * TIMEOUT)
    results = {name: [] for name, _, _, _ in contenders}
    for i in range(runs):
        order = list(contenders)
        if i % 2:
            order.reverse()
        for name, command, cwd, e in order:
            results[name].append(one_run(command, cwd, e, watcher, settle=settle, arrival=arrival))
    return results


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--build", required=True, help="build folder holding Vistello and minimal_qt")
    ap.add_argument("--runs", type=int, default=21)
    ap.add_argument("--layered", action="store_true", help="run a compositing manager (xcompmgr)")
    ap.add_argument("--sound", action="store_true", help="also with ALSA's null PCM as the sound device")
    args = ap.parse_args()
    build = os.path.abspath(args.build)
    program = os.path.join(build, "Vistello")
    minimal = os.path.join(build, "minimal_qt")
    for f in (program, minimal):
        if not os.access(f, os.X_OK):
            raise SystemExit(f"missing {f} (configure with -DVISTELLO_BENCH=ON and build)")

    tmp = tempfile.mkdtemp(prefix="vistello-startup-")
    xvfb = comp = watcher = None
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
        env = {k: v for k, v in os.environ.items() if not k.startswith(("QT_", "WAYLAND", "XDG_", "DBUS_"))}
        env.update(DISPLAY=display, HOME=tmp, XDG_RUNTIME_DIR=runtime, VISTELLO_TRACE="1")
        if args.layered:
            comp = subprocess.Popen(["xcompmgr"], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            time.sleep(1.0)
        watcher = MapWatcher(display)

        no_device = os.path.join(tmp, "no-device.conf")
        open(no_device, "w").close()  # names no default device at all
        quiet = dict(env, ALSA_CONFIG_PATH=no_device)
        contenders = [("minimal_qt", [minimal], build, quiet), ("Vistello", [shipped], app_dir, quiet)]
        if args.sound:
            here = os.path.dirname(os.path.abspath(__file__))
            null_pcm = os.path.abspath(os.path.join(here, "..", "..", "tests", "sound", "alsa-null.conf"))
            contenders.append(("Vistello, null PCM", [shipped], app_dir, dict(env, ALSA_CONFIG_PATH=null_pcm)))
        results = interleaved(contenders, args.runs, watcher)
        print(f"{args.runs} interleaved runs, {'layered' if args.layered else 'region'} mode; "
              "ratios to minimal_qt")
        report(results, "minimal_qt")
    finally:
        if watcher:
            watcher.close()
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
