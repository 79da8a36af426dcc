#!/usr/bin/env python3
"""Checks of what `cmake --install` and `cpack -G DEB` make of a build.

    check_dist.py install --build BUILD --source SOURCE --prefix DIR
        installs BUILD into DIR (emptied first) and checks the tree
    check_dist.py deb --build BUILD --source SOURCE --out DIR
        packages BUILD into DIR (emptied first) and checks the package
    check_dist.py lintian --out DIR
        runs lintian on the package in DIR (made by `deb`): no error and no warning
    check_dist.py readme --source SOURCE
        the README shows the keys table of scripts/keys-table.py and a picture per default skin"""

import argparse
import configparser
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET

APP_ID = "org.vistello.Vistello"
ICON_SIZES = (48, 128, 256)
PROGRAMS = ("vistello", "brsc", "vistello-keys")


class Failure(Exception):
    pass


def expect(condition, message):
    if not condition:
        raise Failure(message)


def run(args, **kw):
    r = subprocess.run(args, capture_output=True, text=True, timeout=300, **kw)
    if r.returncode != 0:
        raise Failure(f"{' '.join(args)} failed ({r.returncode}):\n{r.stdout}{r.stderr}")
    return r.stdout


def fresh(folder):
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)


def expected_files(bindir="bin", share="share"):
    files = {f"{bindir}/vistello", f"{bindir}/brsc", f"{bindir}/vistello-keys",
             f"{share}/applications/{APP_ID}.desktop", f"{share}/metainfo/{APP_ID}.metainfo.xml"}
    files |= {f"{share}/icons/hicolor/{n}x{n}/apps/{APP_ID}.png" for n in ICON_SIZES}
    files |= {f"{share}/man/man1/{name}.1.gz" for name in PROGRAMS}
    files |= {f"{share}/doc/vistello/copyright", f"{share}/doc/vistello/changelog.gz"}
    return files


def files_under(root):
    return {os.path.relpath(os.path.join(d, f), root) for d, _, fs in os.walk(root) for f in fs}


def png_size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    expect(head[:8] == b"\x89PNG\r\n\x1a\n", f"{path} is not a PNG")
    return struct.unpack(">II", head[16:24])


def desktop_entry(path):
    entry = configparser.ConfigParser(interpolation=None)
    entry.optionxform = str
    entry.read(path, encoding="utf-8")
    return entry["Desktop Entry"]


def default_skin_folders(source):
    with open(os.path.join(source, "skins", "init.ini"), encoding="utf-8") as f:
        for line in f:
            key, _, value = line.partition("=")
            if key.strip() == "skins":
                return value.split()
    raise Failure("skins/init.ini lists no skins")


def check_skins_inside(build, program):
    """The program carries the default skins: every one of them loads from its appended archive."""
    out = run([os.path.join(build, "brsc"), "check", program])
    lines = out.strip().splitlines()
    expect(lines and all(l.endswith("\tok") for l in lines), f"brsc check {program}:\n{out}")


def check_tree(build, source, root, bindir="bin", share="share"):
    """The installed files under `root`, whatever the prefix."""
    got = files_under(root)
    want = expected_files(bindir, share)
    expect(got == want, f"installed files differ:\n missing: {sorted(want - got)}\n extra: {sorted(got - want)}")
    for name in PROGRAMS:
        expect(os.access(os.path.join(root, bindir, name), os.X_OK), f"{bindir}/{name} is not executable")
    check_skins_inside(build, os.path.join(root, bindir, "vistello"))
    for n in ICON_SIZES:
        size = png_size(os.path.join(root, share, f"icons/hicolor/{n}x{n}/apps/{APP_ID}.png"))
        expect(size == (n, n), f"the {n}x{n} icon is {size[0]}x{size[1]}")
    entry = desktop_entry(os.path.join(root, share, "applications", f"{APP_ID}.desktop"))
    expect(entry.get("Exec", "").split()[0] == "vistello", f"Exec={entry.get('Exec')} does not start bin/vistello")
    expect(entry.get("Icon") == APP_ID, f"Icon={entry.get('Icon')}, the icons are named {APP_ID}")
    expect(entry.get("Categories") == "Utility;Calculator;", f"Categories={entry.get('Categories')}")
    expect(entry.get("StartupWMClass") == "Vistello", f"StartupWMClass={entry.get('StartupWMClass')}")
    # The metainfo names the entry and one screenshot per default skin, each a picture in docs/.
    meta = ET.parse(os.path.join(root, share, "metainfo", f"{APP_ID}.metainfo.xml")).getroot()
    expect(meta.findtext("id") == APP_ID, f"the metainfo's id is {meta.findtext('id')}")
    expect(meta.findtext("launchable") == f"{APP_ID}.desktop", "the metainfo does not launch the desktop entry")
    images = [s.findtext("image") for s in meta.iter("screenshot")]
    folders = default_skin_folders(source)
    expect([os.path.basename(i) for i in images] == [f"{f}.png" for f in folders],
           f"screenshots {images} for skins {folders}")
    for f in folders:
        expect(os.path.isfile(os.path.join(source, "docs", f"{f}.png")), f"docs/{f}.png is missing")


def install(args):
    fresh(args.prefix)
    run([args.cmake, "--install", args.build, "--prefix", args.prefix])
    check_tree(args.build, args.source, args.prefix)
    # An ordinary install is the build's program byte for byte.
    with open(os.path.join(args.build, "Vistello"), "rb") as a, open(os.path.join(args.prefix, "bin", "vistello"), "rb") as b:
        expect(a.read() == b.read(), "bin/vistello differs from the build's Vistello")


def library_packages(elf):
    """The Debian packages that hold the libraries `elf` links directly."""
    needed = [l.split("[", 1)[1].split("]", 1)[0] for l in run(["readelf", "-d", elf]).splitlines()
              if "(NEEDED)" in l]
    # Where the loader finds each of them.
    cache = {}
    for line in run(["ldd", elf]).splitlines():
        name, arrow, path = line.strip().partition(" => ")
        if arrow:
            cache[name] = path.split(" (", 1)[0]
    owners = set()
    for lib in needed:
        path = cache.get(lib)
        expect(path, f"{elf} links {lib}, which the loader does not find")
        candidates = [path, os.path.realpath(path)]
        candidates += ["/usr" + c for c in candidates if not c.startswith("/usr/")]
        for c in candidates:
            r = subprocess.run(["dpkg", "-S", c], capture_output=True, text=True)
            if r.returncode == 0:
                owners.add(r.stdout.split(":", 1)[0])
                break
        else:
            raise Failure(f"no package holds {lib} ({path})")
    return owners


def loaded_at_run_time(build):
    """The sonames the program loads itself rather than links, as the build recorded them."""
    names = []
    with open(os.path.join(build, "CMakeCache.txt")) as f:
        for line in f:
            if line.startswith(("VISTELLO_ALSA_SONAME:", "VISTELLO_JPEG_SONAME:")):
                names.append(line.split("=", 1)[1].strip())
    expect(len(names) == 2, f"the build records {names} as the libraries the program loads at run time")
    return names


def package_of(soname):
    """The Debian package holding the library the loader finds for `soname`."""
    paths = [l.split(" => ", 1)[1].strip() for l in run([shutil.which("ldconfig") or "/sbin/ldconfig", "-p"]).splitlines()
             if l.strip().startswith(soname + " ") and " => " in l]
    expect(paths, f"the loader finds no {soname}")
    for p in paths:
        for c in (p, os.path.realpath(p)):
            r = subprocess.run(["dpkg", "-S", c], capture_output=True, text=True)
            if r.returncode == 0:
                return r.stdout.split(":", 1)[0]
    raise Failure(f"no package holds {soname} ({paths})")


def deb(args):
    fresh(args.out)
    run([args.cpack, "-G", "DEB", "--config", os.path.join(args.build, "CPackConfig.cmake"), "-B", args.out],
        cwd=args.build)
    package = the_package(args.out)

    listing = run(["dpkg-deb", "-c", package]).splitlines()
    paths = [l.split()[-1] for l in listing]
    expect(all(p.startswith("./usr/") for p in paths), f"files outside /usr: {[p for p in paths if not p.startswith('./usr/')]}")
    files = {p[len("./usr/"):] for p, l in zip(paths, listing) if not l.startswith("d")}
    want = expected_files()
    expect(files == want, f"packaged files differ:\n missing: {sorted(want - files)}\n extra: {sorted(files - want)}")

    def field(name):
        return run(["dpkg-deb", "-f", package, name]).strip()

    expect(field("Package") == "vistello", f"Package: {field('Package')}")
    groups = [[a.strip().split(" ", 1)[0] for a in d.split("|")] for d in field("Depends").split(",") if d.strip()]
    depends = {g[0] for g in groups}
    expect({"libqt6widgets6", "libc6"} <= depends, f"Depends: {field('Depends')}")
    # Japanese glyphs, from any of the usual fonts.
    expect(["fonts-ipafont-gothic", "fonts-noto-cjk", "fonts-vlgothic"] in groups, f"Depends: {field('Depends')}")

    # The unpacked tree: the same checks as an install, and every library the
    # programs link comes from a package the Depends line names.
    unpacked = tempfile.mkdtemp(dir=args.out)
    run(["dpkg-deb", "-x", package, unpacked])
    root = os.path.join(unpacked, "usr")
    check_tree(args.build, args.source, root)
    for name in PROGRAMS:
        missing = library_packages(os.path.join(root, "bin", name)) - depends
        expect(not missing, f"bin/{name} links libraries of {sorted(missing)}, not in Depends: {field('Depends')}")
    for soname in loaded_at_run_time(args.build):
        owner = package_of(soname)
        expect(owner in depends, f"the program loads {soname} (of {owner}), not in Depends: {field('Depends')}")


def the_package(folder):
    packages = [f for f in os.listdir(folder) if f.endswith(".deb")]
    expect(len(packages) == 1, f"{folder} holds {packages}")
    return os.path.join(folder, packages[0])


def lintian(args):
    """Debian's package checker: informational tags may stay, nothing worse."""
    package = the_package(args.out)
    r = subprocess.run(["lintian", "--no-cfg", package], capture_output=True, text=True, timeout=600)
    tags = [l for l in r.stdout.splitlines() if l[:2] in ("E:", "W:")]
    # 1 means tags at error level, which the list below shows; anything above, a failed run.
    expect(r.returncode in (0, 1), f"lintian failed ({r.returncode}):\n{r.stdout}{r.stderr}")
    expect(not tags, "lintian reports:\n" + "\n".join(tags))
    print(r.stdout, end="")


def readme(args):
    with open(os.path.join(args.source, "README.md"), encoding="utf-8") as f:
        text = f.read()
    table = run([sys.executable, os.path.join(args.source, "scripts", "keys-table.py"), os.path.join(args.source, "skins")])
    expect(table in text, f"README.md does not hold the keys table; scripts/keys-table.py prints:\n{table}")
    for folder in default_skin_folders(args.source):
        expect(f"(docs/{folder}.png)" in text, f"README.md shows no docs/{folder}.png")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("what", choices=["install", "deb", "lintian", "readme"])
    parser.add_argument("--build")
    parser.add_argument("--source", required=True)
    parser.add_argument("--prefix")
    parser.add_argument("--out")
    parser.add_argument("--cmake", default="cmake")
    parser.add_argument("--cpack", default="cpack")
    args = parser.parse_args()
    for name in ("build", "source", "prefix", "out"):
        if getattr(args, name):
            setattr(args, name, os.path.abspath(getattr(args, name)))
    try:
        {"install": install, "deb": deb, "lintian": lintian, "readme": readme}[args.what](args)
    except Failure as e:
        print(f"{args.what}: FAILED: {e}")
        return 1
    print(f"{args.what}: ok")
    return 0


if __name__ == "__main__":
    sys.exit(main())
