#!/usr/bin/python3
"""tarnwick-cli as whole processes: wall time and peak RSS, medians of paired runs.

On the generated 200,000-row contact list (bench_import --write-csv), its
20-column form and a 9.7 KB list cut from its head, each pair runs A B A B ...
after a warm-up, so a drift in the machine's speed touches both sides alike;
the ratio is taken run by run and its median quoted with the spread.

  inspect --json     against inspect             target: time <= 1.5x, RSS <= 1.2x
  clean --json       against clean               target: time <= 1.5x, RSS <= 1.2x
  clean SMALL.csv    against clean --sample      target: within 2 ms and 2 MiB
  clean FILE --out   against Python's csv module reading the same file, 5 and 20 columns
                                                 target: time <= 1/3, RSS <= 100 MiB
  clean FILE --out --all-columns against clean FILE --out, 5 and 20 columns
                                                 target: RSS <= 100 MiB (the time is shown)

Usage: bench/cli_figures.py   (BUILD=build-dir, default build; RUNS=n, default 7)
"""
import os
import pathlib
import subprocess
import sys
import tempfile
import time

root = pathlib.Path(__file__).resolve().parent.parent
build = root / os.environ.get("BUILD", "build")
cli = str(build / "tarnwick-cli")
RUNS = int(os.environ.get("RUNS", "7"))

PYTHON_CSV = "import csv,sys\nwith open(sys.argv[1],newline='',encoding='utf-8') as f:\n    rows=list(csv.reader(f))\n"


def run_once(argv):
    """Wall seconds and peak RSS in MiB of one whole process, output discarded."""
    start = time.perf_counter()
    proc = subprocess.Popen(argv, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    _, status, usage = os.wait4(proc.pid, 0)
    wall = time.perf_counter() - start
    proc.returncode = os.waitstatus_to_exitcode(status)
    if proc.returncode != 0:
        sys.exit(f"failed ({proc.returncode}): {' '.join(argv)}")
    return wall, usage.ru_maxrss / 1024


def median(values):
    values = sorted(values)
    return values[len(values) // 2]


def spread(values, digits):
    values = sorted(values)
    return f"{median(values):.{digits}f} ({values[0]:.{digits}f}-{values[-1]:.{digits}f})"


def shown(argv):
    if argv[0] == cli:
        return "tarnwick-cli " + " ".join(os.path.basename(a) if os.sep in a else a for a in argv[1:])
    return f"python3 csv.reader over {os.path.basename(argv[-1])}"


def pair(title, a, b):
    run_once(a), run_once(b)
    runs_a, runs_b = [], []
    for _ in range(RUNS):
        runs_a.append(run_once(a))
        runs_b.append(run_once(b))
    wall_a, wall_b = [w for w, _ in runs_a], [w for w, _ in runs_b]
    rss_a, rss_b = [r for _, r in runs_a], [r for _, r in runs_b]
    time_ratio = [x / y for x, y in zip(wall_a, wall_b)]
    rss_ratio = [x / y for x, y in zip(rss_a, rss_b)]
    print(f"{title}")
    print(f"  A: {shown(a)}")
    print(f"     wall ms {spread([w * 1e3 for w in wall_a], 1)}, peak RSS MiB {spread(rss_a, 1)}")
    print(f"  B: {shown(b)}")
    print(f"     wall ms {spread([w * 1e3 for w in wall_b], 1)}, peak RSS MiB {spread(rss_b, 1)}")
    print(f"  A/B: time {spread(time_ratio, 2)}, RSS {spread(rss_ratio, 2)}")
    return {
        "time": median(time_ratio), "rss": median(rss_ratio),
        "dwall_ms": median([(x - y) * 1e3 for x, y in zip(wall_a, wall_b)]),
        "drss": median(rss_a) - median(rss_b), "rss_a": median(rss_a),
    }


def verdict(ok):
    return "met" if ok else "NOT met"


def main():
    subprocess.run(["ninja", "-C", str(build), "-j2", "tarnwick-cli", "bench_import"], check=True,
                   stdout=subprocess.DEVNULL)
    with tempfile.TemporaryDirectory() as work:
        big = os.path.join(work, "contacts.csv")
        wide = os.path.join(work, "contacts-20-columns.csv")
        small = os.path.join(work, "small.csv")
        subprocess.run([str(build / "bench" / "bench_import"), "--write-csv", big], check=True,
                       stdout=subprocess.DEVNULL)
        subprocess.run([str(build / "bench" / "bench_import"), "--write-csv", wide, "20"], check=True,
                       stdout=subprocess.DEVNULL)
        with open(big, "rb") as f:
            head = b""
            for line in f:
                if len(head) + len(line) > 9_700:
                    break
                head += line
        with open(small, "wb") as f:
            f.write(head)
        print(f"files: {os.path.getsize(big)} bytes (200,000 rows), {os.path.getsize(wide)} bytes (the same "
              f"rows, 20 columns), {len(head)} bytes; "
              f"{RUNS} paired runs after a warm-up; median (min-max)\n")

        results = [
            ("inspect --json", pair("inspect, with and without --json", [cli, "inspect", big, "--json"],
                                    [cli, "inspect", big]), "ratio"),
            ("clean --json", pair("clean, with and without --json", [cli, "clean", big, "--json"],
                                  [cli, "clean", big]), "ratio"),
        ]
        small_sample = pair("a 9.7 KB file against the built-in sample", [cli, "clean", small],
                            [cli, "clean", "--sample"])
        out = os.path.join(work, "out")
        against_csv = {}
        all_columns = {}
        for columns, path in ((5, big), (20, wide)):
            against_csv[columns] = pair(f"clean FILE --out DIR against Python's csv module reading FILE, {columns} columns",
                                        [cli, "clean", path, "--out", out], [sys.executable, "-c", PYTHON_CSV, path])
            all_columns[columns] = pair(f"clean FILE --out DIR with and without --all-columns, {columns} columns",
                                        [cli, "clean", path, "--out", out, "--all-columns"],
                                        [cli, "clean", path, "--out", out])

        print("\ntargets")
        for name, r, _ in results:
            print(f"  {name}: time {r['time']:.2f}x <= 1.5x {verdict(r['time'] <= 1.5)}; "
                  f"RSS {r['rss']:.2f}x <= 1.2x {verdict(r['rss'] <= 1.2)}")
        print(f"  9.7 KB file vs sample: +{small_sample['dwall_ms']:.1f} ms <= 2 ms "
              f"{verdict(small_sample['dwall_ms'] <= 2)}; +{small_sample['drss']:.1f} MiB <= 2 MiB "
              f"{verdict(small_sample['drss'] <= 2)}")
        for columns, r in against_csv.items():
            print(f"  clean --out vs Python csv, {columns} columns: {r['time']:.2f}x <= 0.33x "
                  f"{verdict(r['time'] <= 1 / 3)}; peak RSS {r['rss_a']:.0f} MiB <= 100 MiB "
                  f"{verdict(r['rss_a'] <= 100)}")
        for columns, r in all_columns.items():
            print(f"  clean --out --all-columns, {columns} columns: {r['time']:.2f}x the time of the four-column "
                  f"files; peak RSS {r['rss_a']:.0f} MiB <= 100 MiB {verdict(r['rss_a'] <= 100)}")


if __name__ == "__main__":
    main()
