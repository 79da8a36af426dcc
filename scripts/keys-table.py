#!/usr/bin/env python3
"""Prints the README's table of keys: for every default skin (skins/init.ini)
the keys its skin.ini binds to each button (`keys =` lines).

    scripts/keys-table.py [SKINS_DIR]"""

import os
import sys

# Buttons in the order a reader looks for them, with what they do.
BUTTONS = [
    ("digits", "digits 0 – 9"),
    ("zeros", "multiple zeros"),
    ("point", "decimal point ."),
    ("add", "add +"),
    ("subtract", "subtract −"),
    ("multiply", "multiply ×"),
    ("divide", "divide ÷"),
    ("equals", "equals ="),
    ("percent", "percent %"),
    ("sqrt", "square root √"),
    ("sign", "sign change ±"),
    ("backspace", "drop the last typed character"),
    ("clear", "clear the entry (C)"),
    ("allclear", "all clear (AC)"),
    ("memoryclear", "memory clear (MC)"),
    ("memoryrecall", "memory recall (MR)"),
    ("memoryadd", "memory add (M+)"),
    ("memorysubtract", "memory subtract (M−)"),
]
DIGITS = [str(d) for d in range(10)]


def read_skin(path):
    """The skin's name, options and button -> key names, from its description."""
    name, keys, section = "", {}, None
    options = {"zero_keys": "0", "hover": "0", "double_clear": "0"}
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.strip()
            if not line or line[0] in ";#":
                continue
            if line.startswith("["):
                section = line[1:-1]
                continue
            key, _, value = (part.strip() for part in line.partition("="))
            if section == "skin" and key == "name":
                name = value
            elif section == "skin" and key in options:
                options[key] = value
            elif section and section.startswith("button ") and key == "keys":
                keys[section[len("button "):]] = value.split()
    return name, options, keys


def cell(keys):
    return " ".join(f"`{k}`" for k in keys) if keys else "–"


def table(skins_dir):
    with open(os.path.join(skins_dir, "init.ini"), encoding="utf-8") as f:
        folders = next(line.partition("=")[2].split() for line in f if line.partition("=")[0].strip() == "skins")
    skins = [(folder, *read_skin(os.path.join(skins_dir, folder, "skin.ini"))) for folder in folders]
    rows = ["| button | " + " | ".join(f"{name} ({folder})" for folder, name, _, _ in skins) + " |",
            "|---" * (len(skins) + 1) + "|"]
    known = {b for b, _ in BUTTONS} | set(DIGITS)
    extra = sorted({b for _, _, _, keys in skins for b in keys} - known)
    for button, what in BUTTONS + [(b, b) for b in extra]:
        cells = []
        for _, _, options, keys in skins:
            if button == "digits":
                # One cell for ten digit buttons that each take their own digit.
                own = all(keys.get(d) == [d] for d in DIGITS)
                cells.append("`0` … `9`" if own else ", ".join(f"{d}: {cell(keys.get(d))}" for d in DIGITS))
            elif button == "zeros" and button in keys:
                cells.append(f"{cell(keys[button])} ({'0' * int(options['zero_keys'])})")
            else:
                cells.append(cell(keys.get(button)))
        rows.append(f"| {what} | " + " | ".join(cells) + " |")
    # What the skin changes in the buttons' behaviour.
    rows.append("| a second C in a row | " + " | ".join("all clear" if o["double_clear"] == "1" else "clears the entry"
                                                      for _, _, o, _ in skins) + " |")
    rows.append("| button under the pointer lights up | " + " | ".join("yes" if o["hover"] == "1" else "no"
                                                                     for _, _, o, _ in skins) + " |")
    return "\n".join(rows) + "\n"


if __name__ == "__main__":
    here = os.path.dirname(os.path.abspath(__file__))
    sys.stdout.write(table(sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "skins")))
