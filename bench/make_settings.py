#!/usr/bin/env python3
"""Writes the settings files of the benchmark: a task file of N sections (the sample's kind
of tasks, none of them due, dates far ahead) or the same ten tasks after 10 MB of comments.

usage: make_settings.py [--us-dates] SECTIONS FILE
       make_settings.py --comments MEGABYTES FILE

Dates are written in the ISO form (2099-01-11 08:30), which both platforms read without the
locale; --us-dates writes them as 01/11/2099 08:30 instead, the form Windows writes in a US
locale.
"""
import sys


def tasks(count, us_dates=False):
    out = ["; Morvalen benchmark settings\r\n", "[COMMON]\r\n", "NowText=now\r\n"]
    kinds = ["day", "week", "month", "hour"]
    for i in range(1, count + 1):
        month, day = 1 + i % 9, 10 + i % 10
        remind = f"{month:02}/{day}/2099" if us_dates else f"2099-{month:02}-{day}"
        out.append(
            f"\r\n[Task{i}]\r\n"
            f"DateType={kinds[i % 4]}\r\n"
            f"DateTypeValue={1 + i % 3}\r\n"
            f"DateRemind={remind} 08:30\r\n"
            f"NextFromSince=true\r\n"
            f"TaskText=Chore number {i}\r\n"
            f"TaskCommand=echo chore {i}\r\n"
            f"WindowMode=0\r\n")
    return "".join(out)


def main():
    us_dates = sys.argv[1] == "--us-dates"
    if us_dates:
        del sys.argv[1]
    if sys.argv[1] == "--comments":
        size = int(float(sys.argv[2]) * 1024 * 1024)
        line = "; " + "a comment that says nothing at all, " * 2 + "\r\n"
        body = line * (size // len(line)) + tasks(10)
        path = sys.argv[3]
    else:
        body = tasks(int(sys.argv[1]), us_dates)
        path = sys.argv[2]
    with open(path, "w", encoding="ascii", newline="") as f:
        f.write(body)


main()
