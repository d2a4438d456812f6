#!/usr/bin/env python3
"""Prints the table of src/platform/unicode_case.cpp: every character beyond ASCII whose
upper case is one other character beyond ASCII, as runs (first, last, difference, step),
from the Unicode data of the Python that runs it. Run it again to follow a newer Unicode.
Left out are the few letters whose upper case takes another number of bytes in UTF-8: the
two whose upper case is ASCII (dotless i, long s) and some phonetic letters whose capitals
came late. Two names that match then always have the same length, which the reader checks
before anything else."""

def runs():
    upper = {}
    for cp in range(0x80, 0x110000):
        if 0xD800 <= cp <= 0xDFFF:
            continue
        u = chr(cp).upper()
        if len(u) == 1 and ord(u) != cp and len(u.encode()) == len(chr(cp).encode()):
            upper[cp] = ord(u)
    items = sorted(upper.items())
    out, i = [], 0
    while i < len(items):
        cp, up = items[i]
        d = up - cp
        j = i  # consecutive characters with the same difference
        while j + 1 < len(items) and items[j + 1][0] == items[j][0] + 1 and items[j + 1][1] - items[j + 1][0] == d:
            j += 1
        k = i  # every second character (pairs of upper and lower case)
        while k + 1 < len(items) and items[k + 1][0] == items[k][0] + 2 and items[k + 1][1] - items[k + 1][0] == d:
            k += 1
        if k > j:
            out.append((cp, items[k][0], d, 2))
            i = k + 1
        else:
            out.append((cp, items[j][0], d, 1))
            i = j + 1
    return out


if __name__ == "__main__":
    cells = ["{0x%04X, 0x%04X, %d, %d}," % r for r in runs()]
    line = "   "
    for cell in cells:
        if len(line) + 1 + len(cell) > 100:
            print(line)
            line = "   "
        line += " " + cell
    print(line)
