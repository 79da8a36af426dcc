#!/usr/bin/env python3
"""Keeps the source tree's layering: the portable libraries include no toolkit
or OS header, platform/ includes nothing of the project outside itself, and
the folders' include graph has no cycle; the Layout section of
docs/DEVELOPING.md names every top-level folder. Prints each offence as
FILE:LINE: reason and exits 1 when there is any.

usage: check_layout.py [SOURCE_DIR]     check the tree
       check_layout.py --self-test      check the checker on a made-up tree
"""
import os
import re
import sys
import tempfile

# Folders whose code must build without a toolkit or the OS's own headers.
PORTABLE = ["engine", "resutil", "render", "skin", "sound", "app/core"]
# Adapters that implement a portable library's seam over a system facility;
# they live beside the seam and may include the system's headers.
ADAPTERS = ["sound/alsa", "sound/win32", "skin/win32", "resutil/writer/win32"]
# Folders that make up the layered libraries, the front ends and the tools.
SCANNED = ["platform", "engine", "resutil", "render", "skin", "sound", "app", "tools"]

SOURCE_SUFFIXES = (".h", ".hpp", ".cpp", ".cc")
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')
QT_HEADER = re.compile(r"^(Q[A-Za-z]+|Qt[A-Za-z]*/.*|q[a-z]+\.h)$")
OS_HEADER = re.compile(
    r"^(sys/.*|linux/.*|alsa/.*|xcb/.*|X11/.*|"
    r"(windows|winbase|winuser|wingdi|winnls|winerror|mmsystem|mmreg|objbase|oleauto|ole2|oleacc|"
    r"combaseapi|unknwn|wincodec|shlwapi|shlobj|shellapi|commctrl|knownfolders|"
    r"unistd|fcntl|pthread|dlfcn|dirent|iconv|termios|poll|syslog|pwd|grp|spawn|langinfo)\.h)$",
    re.IGNORECASE,
)


def under(path, folder):
    return path == folder or path.startswith(folder + "/")


def sources(root):
    for top in SCANNED:
        base = os.path.join(root, top)
        for dirpath, dirnames, filenames in os.walk(base):
            dirnames.sort()
            for name in sorted(filenames):
                if name.endswith(SOURCE_SUFFIXES):
                    full = os.path.join(dirpath, name)
                    yield os.path.relpath(full, root).replace(os.sep, "/")


def includes(root, rel):
    with open(os.path.join(root, rel), encoding="utf-8", errors="replace") as f:
        for number, line in enumerate(f, 1):
            m = INCLUDE.match(line)
            if m:
                yield number, m.group(1) == '"', m.group(2)


def find_cycle(edges):
    """A list of folders forming a cycle, or None."""
    state = {}
    stack = []

    def visit(node):
        state[node] = 1
        stack.append(node)
        for nxt in sorted(edges.get(node, ())):
            if state.get(nxt) == 1:
                return stack[stack.index(nxt):] + [nxt]
            if nxt not in state:
                found = visit(nxt)
                if found:
                    return found
        stack.pop()
        state[node] = 2
        return None

    for node in sorted(edges):
        if node not in state:
            found = visit(node)
            if found:
                return found
    return None


def check(root):
    problems = []
    edges = {}
    where = {}  # (from folder, to folder) -> first FILE:LINE
    for rel in sources(root):
        folder = os.path.dirname(rel)
        portable = any(under(rel, p) for p in PORTABLE) and not any(under(rel, a) for a in ADAPTERS)
        for number, quoted, name in includes(root, rel):
            at = f"{rel}:{number}"
            if quoted and "/" in name and os.path.exists(os.path.join(root, name)):
                target = os.path.dirname(name)
                if under(rel, "platform") and not under(name, "platform"):
                    problems.append(f"{at}: platform/ includes {name}, outside the base layer")
                if target != folder:
                    edges.setdefault(folder, set()).add(target)
                    where.setdefault((folder, target), at)
            elif not quoted and portable:
                if QT_HEADER.match(name):
                    problems.append(f"{at}: a portable library includes the toolkit header <{name}>")
                elif OS_HEADER.match(name):
                    problems.append(f"{at}: a portable library includes the system header <{name}>")
    cycle = find_cycle(edges)
    if cycle:
        steps = [f"{a} -> {b} ({where[(a, b)]})" for a, b in zip(cycle, cycle[1:])]
        first = where[(cycle[0], cycle[1])]
        problems.append(f"{first}: the folders include each other in a cycle: " + "; ".join(steps))
    return problems


LAYOUT_DOC = "docs/DEVELOPING.md"


def readme_names_every_folder(root):
    """The developer guide's Layout section names each top-level folder of the tree."""
    readme = os.path.join(root, LAYOUT_DOC)
    if not os.path.exists(readme):
        return []
    with open(readme, encoding="utf-8") as f:
        text = f.read()
    m = re.search(r"^## Layout\n(.*?)(?=^## )", text, re.S | re.M)
    if not m:
        return [f"{LAYOUT_DOC}:1: no Layout section"]
    named = set(re.findall(r"^\s{4}(\S+?)/", m.group(1), re.M)) | set(re.findall(r"\s(\w+)/\s", m.group(1)))
    line = text[: m.start()].count("\n") + 1
    problems = []
    for entry in sorted(os.listdir(root)):
        full = os.path.join(root, entry)
        if entry.startswith((".", "build", "fuzz-out")) or not os.path.isdir(full):
            continue
        if entry not in named:
            problems.append(f"{LAYOUT_DOC}:{line}: the Layout section does not name {entry}/")
    return problems


def self_test():
    files = {
        "platform/Paths.h": '#pragma once\n#include "platform/FileIo.h"\n',
        "platform/FileIo.h": '#pragma once\n#include "sound/WavePlayer.h"\n',
        "sound/WavePlayer.h": '#pragma once\n#include <vector>\n#include "platform/Paths.h"\n',
        "sound/alsa/AlsaWaveOut.cpp": "#include <alsa/asoundlib.h>\n#include <QObject>\n",
        "engine/Calc.cpp": "#include <cstdio>\n\n#include <QString>\n",
        "app/core/Form.cpp": "#include <windows.h>\n#include <sys/stat.h>\n",
        "app/qt/Window.cpp": "#include <QWidget>\n#include <unistd.h>\n",
    }
    with tempfile.TemporaryDirectory() as root:
        for rel, text in files.items():
            os.makedirs(os.path.join(root, os.path.dirname(rel)), exist_ok=True)
            with open(os.path.join(root, rel), "w", encoding="utf-8") as f:
                f.write(text)
        got = check(root)
    expected = [
        "platform/FileIo.h:2: platform/ includes sound/WavePlayer.h, outside the base layer",
        "engine/Calc.cpp:3: a portable library includes the toolkit header <QString>",
        "app/core/Form.cpp:1: a portable library includes the system header <windows.h>",
        "app/core/Form.cpp:2: a portable library includes the system header <sys/stat.h>",
    ]
    ok = True
    for line in expected:
        if line not in got:
            print(f"self-test: not reported: {line}")
            ok = False
    cycles = [p for p in got if "cycle" in p]
    if len(cycles) != 1 or "platform -> sound" not in cycles[0] or "sound -> platform" not in cycles[0]:
        print(f"self-test: the platform/sound cycle was not reported as one: {cycles}")
        ok = False
    extra = [p for p in got if p not in expected and p not in cycles]
    if extra:
        print("self-test: reported what is allowed (adapters, front ends):")
        for p in extra:
            print("  " + p)
        ok = False
    print("self-test passed" if ok else "self-test FAILED")
    return 0 if ok else 1


def main():
    if len(sys.argv) > 1 and sys.argv[1] == "--self-test":
        return self_test()
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "..")
    problems = check(os.path.abspath(root)) + readme_names_every_folder(os.path.abspath(root))
    for p in problems:
        print(p)
    if problems:
        return 1
    print("layout ok")
    return 0


if __name__ == "__main__":
    sys.exit(main())
