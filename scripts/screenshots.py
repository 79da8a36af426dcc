#!/usr/bin/env python3
"""Pictures of the default skins for the README: docs/FOLDER.png for every
skin of skins/init.ini, taken of the real program under a virtual X server
with a compositor.

    screenshots.py --program build/Vistello --skins skins --out docs [--keys L355/113=P]

Each skin is photographed twice, over a black and over a white background;
the two give back the window's own alpha, so the pictures keep the skins'
translucent rims and shadows. The PNG files carry no time stamps: the same
screen gives the same bytes."""

import argparse
import ctypes
import os
import struct
import sys
import time
import zlib

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))
from xsession import LONG, Failure, Session, wait_for  # noqa: E402
from run_e2e import default_skins, expect, open_skin, quit_with_ctrl_q, start_shipped  # noqa: E402


def set_root_colour(display, rgb):
    """A solid root picture, set the way wallpaper setters do (_XROOTPMAP_ID), which the compositor paints."""
    x = ctypes.cdll.LoadLibrary("libX11.so.6")
    ulong, ptr = ctypes.c_ulong, ctypes.c_void_p
    x.XOpenDisplay.restype, x.XOpenDisplay.argtypes = ptr, [ctypes.c_char_p]
    x.XDefaultRootWindow.restype, x.XDefaultRootWindow.argtypes = ulong, [ptr]
    x.XCreatePixmap.restype, x.XCreatePixmap.argtypes = ulong, [ptr, ulong, ctypes.c_uint, ctypes.c_uint, ctypes.c_uint]
    x.XCreateGC.restype, x.XCreateGC.argtypes = ptr, [ptr, ulong, ulong, ptr]
    x.XSetForeground.argtypes = [ptr, ptr, ulong]
    x.XFillRectangle.argtypes = [ptr, ulong, ptr, ctypes.c_int, ctypes.c_int, ctypes.c_uint, ctypes.c_uint]
    x.XInternAtom.restype, x.XInternAtom.argtypes = ulong, [ptr, ctypes.c_char_p, ctypes.c_int]
    x.XChangeProperty.argtypes = [ptr, ulong, ulong, ulong, ctypes.c_int, ctypes.c_int, ptr, ctypes.c_int]
    x.XSetWindowBackgroundPixmap.argtypes = [ptr, ulong, ulong]
    x.XClearWindow.argtypes = [ptr, ulong]
    x.XFreeGC.argtypes = [ptr, ptr]
    x.XSetCloseDownMode.argtypes = [ptr, ctypes.c_int]
    x.XCloseDisplay.argtypes = [ptr]
    dpy = x.XOpenDisplay(display.encode())
    if not dpy:
        raise Failure(f"cannot open display {display}")
    root = x.XDefaultRootWindow(dpy)
    pixmap = x.XCreatePixmap(dpy, root, 1, 1, 24)
    gc = x.XCreateGC(dpy, pixmap, 0, None)
    x.XSetForeground(dpy, gc, (rgb[0] << 16) | (rgb[1] << 8) | rgb[2])
    x.XFillRectangle(dpy, pixmap, gc, 0, 0, 1, 1)
    x.XFreeGC(dpy, gc)
    value = ulong(pixmap)
    x.XChangeProperty(dpy, root, x.XInternAtom(dpy, b"_XROOTPMAP_ID", 0), 20, 32, 0, ctypes.byref(value), 1)  # XA_PIXMAP
    x.XSetWindowBackgroundPixmap(dpy, root, pixmap)
    x.XClearWindow(dpy, root)
    x.XSetCloseDownMode(dpy, 1)  # RetainPermanent: the pixmap outlives this connection
    x.XCloseDisplay(dpy)


def show_background(s, rgb):
    """Sets the root picture until the screen's corner shows it: xcompmgr sometimes repaints with the
    picture it had before a change."""
    def corner():
        return s.screenshot(0, 0, 1, 1).at(0, 0) == rgb

    for _ in range(10):
        set_root_colour(s.env["DISPLAY"], rgb)
        try:
            return wait_for(f"the background {rgb}", corner, 1.0)
        except Failure:
            pass
    raise Failure(f"the screen never showed the background {rgb}")


def settled(s, g, background):
    """The window's rectangle with a one-pixel frame of background around it, once two looks agree."""
    def look():
        return s.screenshot(g.x - 1, g.y - 1, g.width + 2, g.height + 2)

    last = [None]

    def still():
        shot = look()
        same = last[0] is not None and shot.raw == last[0].raw and shot.at(0, 0) == background
        last[0] = shot
        if not same:
            time.sleep(0.25)
        return same

    wait_for("a still picture", still, LONG)
    return last[0]


def unblend(black, white):
    """RGBA with straight colour from the same pixels over black and over white (frame dropped)."""
    w, h = black.width - 2, black.height - 2
    out = bytearray(w * h * 4)
    for y in range(h):
        for x in range(w):
            b = black.at(x + 1, y + 1)
            c = white.at(x + 1, y + 1)
            # Over white each channel gains 255 - alpha.
            alpha = 255 - round(sum(max(0, wc - bc) for wc, bc in zip(c, b)) / 3)
            alpha = min(255, max(0, alpha))
            i = 4 * (y * w + x)
            if alpha:
                out[i:i + 3] = bytes(min(255, round(v * 255 / alpha)) for v in b)
            out[i + 3] = alpha
    return w, h, bytes(out)


def write_png(path, width, height, rgba):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    rows = b"".join(b"\0" + rgba[4 * width * y:4 * width * (y + 1)] for y in range(height))
    png = (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
           + chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b""))
    tmp = path + ".tmp"
    with open(tmp, "wb") as f:
        f.write(png)
    os.replace(tmp, path)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True, help="the program with the default skins appended")
    parser.add_argument("--skins", required=True, help="the default skins' sources")
    parser.add_argument("--out", required=True)
    parser.add_argument("--keys", default="L355/113=P", help="typed before each picture (MC, 355 / 113 =, M+)")
    parser.add_argument("--work", default=None, help="folder for the session's files (default: a temporary one)")
    args = parser.parse_args()
    args.shipped = os.path.abspath(args.program)
    os.makedirs(args.out, exist_ok=True)
    work = args.work or os.path.join(os.environ.get("TMPDIR", "/tmp"), "vistello-screenshots")

    black, white = (0, 0, 0), (255, 255, 255)
    s = Session(work, composite=True)
    try:
        s.start_helper(["xcompmgr"])
        wait_for("xcompmgr", lambda: s.run(["xdotool", "search", "--name", "xcompmgr"], check=False).strip())
        show_background(s, black)
        program, window, g = start_shipped(s, args)
        expect("window mode layered" in program.trace(), "the program did not take the layered mode")
        for slot, (folder, size) in enumerate(default_skins(args.skins)):
            if slot:
                open_skin(s, window, g, slot)
                wait_for("the menu to close", lambda: len(program.windows()) == 1)
            g = s.wait_geometry(window, (None, None, *size))
            s.move_pointer(g.x + g.width + 20, g.y + g.height + 20)  # no hover picture
            s.key("Escape", window=window)
            s.type(args.keys, window=window)
            over_black = settled(s, g, black)
            show_background(s, white)
            over_white = settled(s, g, white)
            show_background(s, black)
            path = os.path.join(args.out, f"{folder}.png")
            write_png(path, *unblend(over_black, over_white))
            print(f"{path}: {g.width}x{g.height}")
        quit_with_ctrl_q(s, program, window)
        s.ok = True
        return 0
    except Failure as e:
        print(f"screenshots: FAILED: {e}")
        return 1
    finally:
        s.close()


if __name__ == "__main__":
    sys.exit(main())
