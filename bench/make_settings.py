#!/usr/bin/env python3
"""Writes the settings files of the benchmark: a task file of N sections (the sample's kind
of tasks, none of them due, dates far ahead) or the same ten tasks after 10 MB of comments.

usage: make_settings.py [--us-dates] [--encoding E] SECTIONS FILE
       make_settings.py [--encoding E] --comments MEGABYTES FILE

Dates are written in the ISO form (2099-01-11 08:30), which both platforms read without the
locale; --us-dates writes them as 01/11/2099 08:30 instead, the form Windows writes in a US
locale. The file is ASCII; --encoding utf-8 or utf-16 (LE with its mark) writes it in that
encoding instead, with task names and texts beyond ASCII (umlauts, CJK, an emoji).
"""
import sys


def tasks(count, us_dates=False, wide=False):
    out = ["; Morvalen benchmark settings\r\n", "[COMMON]\r\n", "NowText=now\r\n"]
    kinds = ["day", "week", "month", "hour"]
    for i in range(1, count + 1):
        month, day = 1 + i % 9, 10 + i % 10
        remind = f"{month:02}/{day}/2099" if us_dates else f"2099-{month:02}-{day}"
        name = f"Aufgabe {i} \u00fcben \u6c34" if wide else f"Task{i}"
        text = f"Blumen gie\u00dfen {i} \U0001F331" if wide else f"Chore number {i}"
        out.append(
            f"\r\n[{name}]\r\n"
            f"DateType={kinds[i % 4]}\r\n"
            f"DateTypeValue={1 + i % 3}\r\n"
            f"DateRemind={remind} 08:30\r\n"
            f"NextFromSince=true\r\n"
            f"TaskText={text}\r\n"
            f"TaskCommand=echo chore {i}\r\n"
            f"WindowMode=0\r\n")
    return "".join(out)


def main():
    us_dates = sys.argv[1] == "--us-dates"
    if us_dates:
        del sys.argv[1]
    encoding = "ascii"
    if sys.argv[1] == "--encoding":
        encoding = sys.argv[2]
        del sys.argv[1:3]
    wide = encoding != "ascii"
    if sys.argv[1] == "--comments":
        size = int(float(sys.argv[2]) * 1024 * 1024)
        line = "; " + "a comment that says nothing at all, " * 2 + "\r\n"
        body = line * (size // len(line)) + tasks(10, wide=wide)
        path = sys.argv[3]
    else:
        body = tasks(int(sys.argv[1]), us_dates, wide)
        path = sys.argv[2]
    with open(path, "wb") as f:
        f.write(b"\xff\xfe" + body.encode("utf-16-le") if encoding == "utf-16" else body.encode(encoding))


main()
