#!/usr/bin/env python3
"""Writes the settings files of the benchmark: a task file of N sections (the sample's kind
of tasks, none of them due, dates far ahead) or the same ten tasks after 10 MB of comments.

usage: make_settings.py SECTIONS FILE
       make_settings.py --comments MEGABYTES FILE
"""
import sys


def tasks(count):
    out = ["; Morvalen benchmark settings\r\n", "[COMMON]\r\n", "NowText=now\r\n"]
    kinds = ["day", "week", "month", "hour"]
    for i in range(1, count + 1):
        out.append(
            f"\r\n[Task{i}]\r\n"
            f"DateType={kinds[i % 4]}\r\n"
            f"DateTypeValue={1 + i % 3}\r\n"
            f"DateRemind=2099-0{1 + i % 9}-1{i % 10} 08:30\r\n"
            f"NextFromSince=true\r\n"
            f"TaskText=Chore number {i}\r\n"
            f"TaskCommand=echo chore {i}\r\n"
            f"WindowMode=0\r\n")
    return "".join(out)


def main():
    if sys.argv[1] == "--comments":
        size = int(float(sys.argv[2]) * 1024 * 1024)
        line = "; " + "a comment that says nothing at all, " * 2 + "\r\n"
        body = line * (size // len(line)) + tasks(10)
        path = sys.argv[3]
    else:
        body = tasks(int(sys.argv[1]))
        path = sys.argv[2]
    with open(path, "w", encoding="ascii", newline="") as f:
        f.write(body)


main()
