#!/usr/bin/env python3
"""Fails when a file of src/ includes a header of a layer above its own (or beside it).

The layers, from the ground up, are the folders below; a folder may include its own headers
and those of the folders listed before it. Tests may reach sideways into the test support,
but not upward either.
"""
import os
import re
import sys

LAYERS = [["base"], ["platform"], ["report"], ["settings", "helpers"], ["scheduling"],
          ["dialogs"], ["run"], ["tasks"]]
RANK = {folder: rank for rank, floor in enumerate(LAYERS) for folder in floor}
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"/]+)/[^"]*"', re.M)


def upward_includes(src):
    found = []
    for folder in sorted(os.listdir(src)):
        path = os.path.join(src, folder)
        if not os.path.isdir(path):
            continue
        if folder not in RANK:
            found.append(f"src/{folder}/ belongs to no layer")
            continue
        for name in sorted(os.listdir(path)):
            if not name.endswith((".h", ".c", ".cpp")):
                continue
            with open(os.path.join(path, name), encoding="utf-8", errors="replace") as f:
                text = f.read()
            for target in INCLUDE.findall(text):
                if target == folder or target == "support" and name.endswith("_test.cpp"):
                    continue
                if target not in RANK or RANK[target] >= RANK[folder]:
                    found.append(f"src/{folder}/{name} includes {target}/")
    return found


def main():
    src = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "src")
    found = upward_includes(src)
    for line in found:
        print(line)
    print(f"layers: {0 if found else 1} passed, {1 if found else 0} failed")
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
