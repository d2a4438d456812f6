"""The paired measurements of bench-dialog.sh: python3 dialog_pairs.py RUNS WORK.

WORK is the folder the script prepared: wait-mapped, gtk-message, and the program folders
due/ (one due task), silent/ (this build, nothing due) and base/ (the baseline build).
"""
import statistics, subprocess, sys, time

runs, work = int(sys.argv[1]), sys.argv[2]

def mapped(cmd):
    out = subprocess.run([f"{work}/wait-mapped", *cmd], capture_output=True, text=True)
    if out.returncode:
        raise SystemExit(f"wait-mapped {cmd[0]}: {out.stderr.strip()}")
    return float(out.stdout)

def whole(cmd):
    start = time.perf_counter()
    subprocess.run(cmd, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, check=True)
    return (time.perf_counter() - start) * 1e3

def pairs(title, a_name, a, b_name, b, measure):
    measure(a), measure(b)  # warm-up: caches, the accessibility bus
    a_times, b_times, ratios = [], [], []
    for _ in range(runs):
        ta, tb = measure(a), measure(b)
        a_times.append(ta), b_times.append(tb), ratios.append(ta / tb)
    def row(name, values):
        return f"  {name:<28} median {statistics.median(values):8.2f}   min {min(values):8.2f}   max {max(values):8.2f}"
    print(f"{title} ({runs} pairs, ms)")
    print(row(a_name, a_times))
    print(row(b_name, b_times))
    print(f"  {'ratio A/B, pair by pair':<28} median {statistics.median(ratios):8.3f}   min {min(ratios):8.3f}   max {max(ratios):8.3f}")

pairs("start to dialog mapped", "A morvalen, one due task", [f"{work}/due/morvalen"],
      "B minimal GTK 3 dialog", [f"{work}/gtk-message"], mapped)
pairs("silent run, start to end", "A this build", [f"{work}/silent/morvalen"],
      "B baseline build", [f"{work}/base/morvalen"], whole)
