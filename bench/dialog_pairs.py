"""The paired measurements of bench-dialog.sh: python3 dialog_pairs.py RUNS WORK.

WORK is the folder the script prepared: wait-mapped, gtk-message, and the program folders
due/ (one due task), silent/ (this build, nothing due) and base/ (the baseline build).
"""
import sys

from pairing import mapped, pairs, whole

runs, work = int(sys.argv[1]), sys.argv[2]


pairs(runs, "start to dialog mapped", "A morvalen, one due task", [f"{work}/due/morvalen"],
      "B minimal GTK 3 dialog", [f"{work}/gtk-message"], lambda cmd: mapped(work, cmd))
pairs(runs, "silent run, start to end", "A this build", [f"{work}/silent/morvalen"],
      "B baseline build", [f"{work}/base/morvalen"], whole)
