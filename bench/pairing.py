"""Paired measurements for the desktop benchmarks: A B A B ..., the ratio pair by pair, so
that a machine whose speed drifts does not bias it."""
import statistics, subprocess, time


def mapped(work, cmd):
    """Milliseconds from the start of cmd until its first window is mapped (wait-mapped)."""
    out = subprocess.run([f"{work}/wait-mapped", *cmd], capture_output=True, text=True)
    if out.returncode:
        raise SystemExit(f"wait-mapped {cmd[0]}: {out.stderr.strip()}")
    return float(out.stdout)


def whole(cmd):
    """Milliseconds from the start of cmd to its end."""
    start = time.perf_counter()
    subprocess.run(cmd, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, check=True)
    return (time.perf_counter() - start) * 1e3


def pairs(runs, title, a_name, a, b_name, b, measure):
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
