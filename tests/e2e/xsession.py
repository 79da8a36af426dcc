"""A virtual X server with the real program in it, driven by xdotool and read
back with xwininfo and screenshots. Every wait polls with a deadline; every
process started here is ended when the session closes."""

import os
import re
import shutil
import signal
import stat
import subprocess
import tempfile
import time

SHORT = 10.0   # seconds for a window to appear or a process to end
LONG = 30.0    # sanitizer builds start slowly


class Failure(Exception):
    pass


def run_scenario(name, label, deadline, make_session, body, before_close=None):
    """Runs body(session) in the session make_session() makes and prints the outcome; returns the exit
    status. Whatever happens (a failure, a signal from the test driver, the scenario's own deadline of
    `deadline` seconds), before_close runs and the session, with its X server and programs, is closed."""
    def interrupted(signum, _frame):
        raise Failure(f"stopped by signal {signum}" if signum != signal.SIGALRM else "scenario deadline passed")

    for signum in (signal.SIGTERM, signal.SIGINT, signal.SIGALRM):
        signal.signal(signum, interrupted)
    signal.alarm(deadline)
    session = None
    try:
        session = make_session()
        body(session)
        session.ok = True
        print(f"{label}: ok")
        return 0
    except Failure as e:
        print(f"{name}: FAILED: {e}")
        return 1
    finally:
        signal.alarm(0)
        try:
            if before_close is not None:
                before_close()
        finally:
            if session is not None:
                session.close()


def wait_for(what, predicate, timeout=SHORT, interval=0.05):
    """Polls `predicate` until it returns something true; raises Failure after `timeout`."""
    deadline = time.monotonic() + timeout
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() >= deadline:
            raise Failure(f"timed out after {timeout:.0f} s waiting for {what}")
        time.sleep(interval)


class Geometry:
    def __init__(self, x, y, width, height, viewable):
        self.x, self.y, self.width, self.height, self.viewable = x, y, width, height, viewable

    def __repr__(self):
        return f"{self.width}x{self.height}+{self.x}+{self.y}{'' if self.viewable else ' (unmapped)'}"


class Program:
    """One run of the program: its process and its trace on stderr."""

    def __init__(self, session, path, wrapper=(), command=None):
        """`command` starts the program another way (["wine", path]); `wrapper` runs before the program
        and must end in exec (setpriv, env) so that the windows carry the process id."""
        self.session = session
        self.log_path = os.path.join(session.tmp, f"run-{len(session.programs)}.log")
        self.log = open(self.log_path, "wb")
        self.process = subprocess.Popen(command or list(wrapper) + [path], cwd=os.path.dirname(path), env=session.env,
                                        stdin=subprocess.DEVNULL, stdout=self.log, stderr=subprocess.STDOUT)
        self.pid = self.process.pid

    def trace(self):
        with open(self.log_path, "rb") as f:
            return f.read().decode("utf-8", "replace")

    def running(self):
        return self.process.poll() is None

    def windows(self):
        """Visible windows of this process."""
        return self.session.search("--onlyvisible", "--pid", str(self.pid))

    def main_window(self, timeout=LONG):
        """The one visible window of the process, once it is mapped and the first frame is out."""
        wait_for("the program's window", lambda: len(self.windows()) == 1 and "first frame" in self.trace(),
                 timeout)
        return self.windows()[0]

    def wait_exit(self, timeout=SHORT):
        try:
            return self.process.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            raise Failure(f"the program did not end within {timeout:.0f} s")

    def stop(self):
        if self.running():
            self.process.send_signal(signal.SIGTERM)
            try:
                self.process.wait(timeout=5)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        self.log.close()


class Session:
    def __init__(self, work, composite=False, wm=False):
        os.makedirs(work, exist_ok=True)
        self.tmp = tempfile.mkdtemp(prefix="e2e-", dir=work)
        self.programs = []
        self.helpers = []
        self.xvfb = None
        self.ok = False
        self.home = os.path.join(self.tmp, "home")
        runtime = os.path.join(self.tmp, "runtime")
        os.makedirs(self.home)
        os.makedirs(runtime)
        os.chmod(runtime, stat.S_IRWXU)
        self.env = {k: v for k, v in os.environ.items() if not k.startswith(("QT_", "WAYLAND", "DISPLAY", "XDG_"))}
        self.env.update(HOME=self.home, XDG_RUNTIME_DIR=runtime, XDG_CONFIG_HOME=os.path.join(self.home, ".config"),
                        VISTELLO_TRACE="1", LC_ALL="C.UTF-8")
        sanitizer = "halt_on_error=1:abort_on_error=0"
        supp = os.path.join(os.path.dirname(os.path.abspath(__file__)), "lsan.supp")
        self.env.setdefault("ASAN_OPTIONS", sanitizer)
        self.env["LSAN_OPTIONS"] = f"suppressions={supp}:print_suppressions=0"
        self._start_x(composite)
        if wm:
            self._start_wm()

    def _start_x(self, composite):
        read_fd, write_fd = os.pipe()
        args = ["Xvfb", "-displayfd", str(write_fd), "-screen", "0", "1024x768x24", "-nolisten", "tcp", "-br",
                "-noreset"]
        if composite:
            args += ["+extension", "Composite"]
        self.xvfb = subprocess.Popen(args, pass_fds=(write_fd,), stdout=subprocess.DEVNULL,
                                     stderr=open(os.path.join(self.tmp, "xvfb.log"), "wb"))
        os.close(write_fd)
        number = b""
        deadline = time.monotonic() + SHORT
        os.set_blocking(read_fd, False)
        while not number.endswith(b"\n"):
            if time.monotonic() > deadline or self.xvfb.poll() is not None:
                os.close(read_fd)
                self.xvfb.kill()
                self.xvfb.wait()
                raise Failure("Xvfb did not start")
            try:
                chunk = os.read(read_fd, 16)
                if chunk:
                    number += chunk
                    continue
            except BlockingIOError:
                pass
            time.sleep(0.02)
        os.close(read_fd)
        self.env["DISPLAY"] = ":" + number.decode().strip()

    def _start_wm(self):
        """openbox, as a desktop has one; ready once it names itself on the root window."""
        config = os.path.join(self.tmp, "openbox.xml")
        with open(config, "w") as f:
            # No focus following the pointer, no window placement of its own: as a desktop's defaults.
            f.write('<?xml version="1.0"?><openbox_config xmlns="http://openbox.org/3.4/rc">'
                    '<focus><focusNew>yes</focusNew><followMouse>no</followMouse></focus>'
                    '<placement><policy>Smart</policy></placement></openbox_config>')
        self.start_helper(["openbox", "--config-file", config])
        wait_for("the window manager",
                 lambda: "window id" in self.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], check=False))

    def start_helper(self, args):
        p = subprocess.Popen(args, env=self.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.helpers.append(p)
        return p

    def run(self, args, check=True, binary=False, timeout=SHORT):
        try:
            r = subprocess.run(args, env=self.env, capture_output=True, timeout=timeout)
        except subprocess.TimeoutExpired:
            raise Failure(f"{' '.join(args)} did not end within {timeout:.0f} s")
        if check and r.returncode != 0:
            raise Failure(f"{' '.join(args)} failed: {r.stderr.decode(errors='replace')}")
        return r.stdout if binary else r.stdout.decode(errors="replace")

    # ---- the program ----

    def install(self, program, fixture, archive="appended", single_instance=False, fixture_args=()):
        """A copy of the program in a folder of its own: 'appended' (archive behind the
        program), 'beside' (DOVEDORA.brsc next to it) or 'none'."""
        folder = os.path.join(self.tmp, "app")
        os.makedirs(folder, exist_ok=True)
        target = os.path.join(folder, "Vistello")
        extra = (["--single-instance"] if single_instance else []) + list(fixture_args)
        if archive == "appended":
            subprocess.run([fixture, target, "--append-to", program] + extra, check=True, timeout=SHORT)
        else:
            shutil.copyfile(program, target)
            if archive == "beside":
                subprocess.run([fixture, os.path.join(folder, "DOVEDORA.brsc")] + extra, check=True, timeout=SHORT)
        os.chmod(target, 0o755)
        return target

    def start(self, path, wrapper=(), command=None):
        p = Program(self, path, wrapper, command)
        self.programs.append(p)
        return p

    # ---- the screen ----

    def geometry(self, window):
        out = self.run(["xwininfo", "-id", str(window)])

        def field(name):
            m = re.search(rf"{name}:\s+(-?\d+)", out)
            if not m:
                raise Failure(f"xwininfo gave no {name}")
            return int(m.group(1))

        return Geometry(field("Absolute upper-left X"), field("Absolute upper-left Y"), field("Width"),
                        field("Height"), "IsViewable" in out)

    def wait_geometry(self, window, want, timeout=SHORT):
        """Waits until the window's (x, y, width, height) equals `want` (None entries are not compared)."""
        last = []

        def matches():
            g = self.geometry(window)
            last[:] = [g]
            got = (g.x, g.y, g.width, g.height)
            return all(w is None or w == v for w, v in zip(want, got))

        try:
            wait_for(f"geometry {want}", matches, timeout)
        except Failure as e:
            raise Failure(f"{e}; last seen {last[0] if last else '-'}")
        return last[0]

    def screenshot(self, x, y, width, height):
        """The screen's pixels as rows of (r, g, b)."""
        raw = self.run(["import", "-window", "root", "-crop", f"{width}x{height}+{x}+{y}", "+repage", "-depth",
                        "8", "rgb:-"], binary=True)
        if len(raw) != width * height * 3:
            raise Failure(f"screenshot gave {len(raw)} bytes for {width}x{height}")
        return Shot(raw, width, height)

    def focus(self, window):
        self.run(["xdotool", "windowfocus", "--sync", str(window)], check=False)

    def focused(self):
        """The window that holds the keyboard focus (the client window, not a frame or child)."""
        out = self.run(["xdotool", "getwindowfocus"], check=False).strip()
        return int(out) if out.isdigit() else None

    def key(self, *keys, window=None):
        if window is not None:
            self.focus(window)
        self.run(["xdotool", "key", "--delay", "30"] + list(keys))

    def type(self, text, window=None):
        if window is not None:
            self.focus(window)
        self.run(["xdotool", "type", "--delay", "60", text])

    def move_pointer(self, x, y):
        self.run(["xdotool", "mousemove", str(x), str(y)])
        wait_for("the pointer", lambda: f"x:{x} y:{y} " in self.run(["xdotool", "getmouselocation"]))

    def button_down(self, button=1):
        self.run(["xdotool", "mousedown", str(button)])

    def button_up(self, button=1):
        self.run(["xdotool", "mouseup", str(button)])

    def clipboard(self):
        return self.run(["xclip", "-o", "-selection", "clipboard"], check=False)

    def click(self, x, y, button):
        # No --sync: it waits for a motion that never comes when the pointer is already there.
        self.run(["xdotool", "mousemove", str(x), str(y)])
        wait_for("the pointer", lambda: f"x:{x} y:{y} " in self.run(["xdotool", "getmouselocation"]))
        self.run(["xdotool", "click", str(button)])

    def search(self, *criteria):
        """The windows `xdotool search` finds. It gives up with an X error when a window it walks is
        destroyed under it (another program ending), which would read as no window at all: asked again."""
        args = ["xdotool", "search"] + list(criteria)
        for _ in range(20):
            try:
                r = subprocess.run(args, env=self.env, capture_output=True, timeout=SHORT)
            except subprocess.TimeoutExpired:
                raise Failure(f"{' '.join(args)} did not end within {SHORT:.0f} s")
            if b"failed request" not in r.stderr:
                break
        return [int(w) for w in r.stdout.split()]

    def find_named(self, name, pid=None):
        found = self.search("--onlyvisible", *(["--pid", str(pid)] if pid is not None else []), "--name", name)
        # xdotool's pattern can match other names too: keep the exact ones.
        return [w for w in found if self.run(["xdotool", "getwindowname", str(w)], check=False).strip() == name]

    def close(self):
        for p in self.programs:
            p.stop()
        for h in self.helpers:
            if h.poll() is None:
                h.terminate()
                try:
                    h.wait(timeout=5)
                except subprocess.TimeoutExpired:
                    h.kill()
        if self.xvfb and self.xvfb.poll() is None:
            self.xvfb.terminate()
            try:
                self.xvfb.wait(timeout=5)
            except subprocess.TimeoutExpired:
                self.xvfb.kill()
        if self.ok:
            shutil.rmtree(self.tmp, ignore_errors=True)
        else:
            for p in self.programs:
                print(f"--- {p.log_path}\n{p.trace()}")
            print(f"(files kept in {self.tmp})")


class Shot:
    def __init__(self, raw, width, height):
        self.raw, self.width, self.height = raw, width, height

    def at(self, x, y):
        i = 3 * (y * self.width + x)
        return tuple(self.raw[i:i + 3])
