#!/usr/bin/python3
"""Throughput of sweeps of the 10 km two-phase flowline (bench/flowline_10km.toml).

    PYTHONPATH=build/release/python /usr/bin/python3 bench/sweep_throughput.py --build build/release

Measures, in one run:
  1. `pipeseg sweep` of N cases (the mass flow varied) with 1, 2, 4 and all cores as worker
     processes: cases per second and the speed-up over one worker (target: at least 0.8 times
     linear);
  2. the same sweep through pipeseg.sweep on a Dask LocalCluster with the same numbers of worker
     processes (one thread each): cases per second and Dask's overhead per case, the extra wall
     time over `pipeseg sweep` with as many workers, per case, as a share of one case's time
     (target: under 10 %);
  3. one pipeseg.run call from a dict against the same calculation in C++ (BM_FlowlineEngineCall
     of bench_sweep_case, and its loop body as the module pipeseg_bench_call, call by call):
     the Python call's overhead (target: under 5 %).
Times are medians of --repeat runs. Needs a Release build with the benchmarks (PIPSEG_BENCH=ON).
"""

import argparse
import json
import os
import statistics
import subprocess
import sys
import tempfile
import time
import tomllib

HERE = os.path.dirname(os.path.abspath(__file__))
CASE = os.path.join(HERE, "flowline_10km.toml")


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--build", default="build/release", help="the Release build folder")
    ap.add_argument("--cases", type=int, default=1000)
    ap.add_argument("--repeat", type=int, default=3)
    ap.add_argument("--workers", default="", help="worker counts, comma-separated (default 1,2,4,all cores)")
    ap.add_argument("--no-dask", action="store_true")
    ap.add_argument("--no-sweeps", action="store_true", help="only the Python call against the C++ call")
    ap.add_argument("--no-call", action="store_true", help="only the sweeps")
    ap.add_argument("--pairs", type=int, default=300, help="calls of each in the call comparison")
    args = ap.parse_args()

    sys.path.insert(0, os.path.join(args.build, "python"))
    import pipeseg

    if not args.no_sweeps:
        sweeps(args, pipeseg)
    if not args.no_call:
        call_overhead(args.build, pipeseg, args.pairs)


def sweeps(args, pipeseg):
    """Cases per second of the program's sweep and of a Dask LocalCluster with as many workers.

    The machine is shared and its speed changes from one second to the next, so with Dask the
    two take turns run by run (the cluster started first), and Dask's overhead is the median of
    the runs' pairs as well as that of the medians."""
    cores = os.cpu_count() or 1
    counts = [int(w) for w in args.workers.split(",")] if args.workers else sorted({1, 2, 4, cores} & set(range(1, cores + 1)))
    vary = [f"known.mass_flow=5..25 kg/s:{args.cases}"]
    program = os.path.join(args.build, "pipeseg")

    print(f"{args.cases} cases of {os.path.relpath(CASE)}, {cores} cores, medians of {args.repeat} runs; "
          f"load average {os.getloadavg()[0]:.1f} at the start")
    print(f"{'workers':>8} {'program cases/s':>16} {'speed-up':>9} {'of linear':>10}"
          + ("" if args.no_dask else f" {'Dask cases/s':>13} {'speed-up':>9} {'of linear':>10}"
                                     f" {'Dask overhead/case':>19} {'(pairs)':>8}"))

    with tempfile.TemporaryDirectory() as tmp:
        out = os.path.join(tmp, "sweep.csv")

        def cli(n):
            subprocess.run([program, "sweep", CASE, "--vary", vary[0], "--jobs", str(n), "--csv", out],
                           check=True, capture_output=True)

        def timed(f):
            t0 = time.perf_counter()
            f()
            return time.perf_counter() - t0

        cli(1)   # warm the file cache
        base = dask_base = None
        for n in counts:
            if args.no_dask:
                t = statistics.median(timed(lambda: cli(n)) for _ in range(args.repeat))
                rate = args.cases / t
                base = base or rate
                print(f"{n:>8} {rate:>16.1f} {rate / base:>9.2f} {rate / base / n:>10.2f}", flush=True)
                continue
            from dask.distributed import Client, LocalCluster

            with LocalCluster(n_workers=n, threads_per_worker=1, processes=True, dashboard_address=None,
                              silence_logs=50) as cluster, Client(cluster) as client:
                client.wait_for_workers(n)
                pipeseg.sweep(CASE, ["known.mass_flow=5..25 kg/s:" + str(4 * n)], client=client)   # warm
                ts, tds = [], []
                for _ in range(args.repeat):
                    ts.append(timed(lambda: cli(n)))
                    tds.append(timed(lambda: pipeseg.sweep(CASE, vary, client=client)))
            t, td = statistics.median(ts), statistics.median(tds)
            rate, dask_rate = args.cases / t, args.cases / td
            base, dask_base = base or rate, dask_base or dask_rate
            # The extra wall time per case, as a share of one case's time in a worker (n workers
            # calculate n cases at once).
            overhead = (td - t) / t
            pairs = statistics.median((b - a) / a for a, b in zip(ts, tds))
            print(f"{n:>8} {rate:>16.1f} {rate / base:>9.2f} {rate / base / n:>10.2f} {dask_rate:>13.1f} "
                  f"{dask_rate / dask_base:>9.2f} {dask_rate / dask_base / n:>10.2f} {100 * overhead:>18.1f}% "
                  f"{100 * pairs:>7.1f}%", flush=True)
    print(f"load average {os.getloadavg()[0]:.1f} at the end")


def idlest_core(cores, seconds=0.5):
    """The core of these that was idle the longest over the next moment (from /proc/stat)."""
    def idle():
        out = {}
        with open("/proc/stat") as f:
            for line in f:
                name, *fields = line.split()
                if name.startswith("cpu") and name[3:].isdigit() and int(name[3:]) in cores:
                    out[int(name[3:])] = int(fields[3]) + int(fields[4])   # idle and iowait
        return out

    before = idle()
    time.sleep(seconds)
    after = idle()
    return max(after, key=lambda c: after[c] - before.get(c, 0)) if after else max(cores)


def call_overhead(build, pipeseg, pairs):
    """The Python call against the C++ calculation of the same case.

    The machine is shared, and its speed changes from one second to the next; so the two take
    turns call by call in this one process, held to the core that was idle the longest just
    before: pipeseg_bench_call.calculate (the loop body of BM_FlowlineEngineCall, built beside it
    as a Python module with an engine of its own) and pipeseg.run(dict) with a look at the
    result. CPU times; medians of the calls, and the median of the pairs' ratios. Google
    Benchmark's own median of BM_FlowlineEngineCall (on the same core) is given beside."""
    sys.path.insert(0, os.path.join(build, "bench"))
    import pipeseg_bench_call

    with open(CASE, "rb") as f:
        case = tomllib.load(f)
    warm = pipeseg.run(case)
    warm.profile, warm.json   # the imports they need (numpy, pandas) done
    pipeseg_bench_call.calculate()
    forms = {"pipeseg.run(dict)": lambda r: r.outlet.pressure,
             "  and its numpy profile": lambda r: r.profile_arrays["pressure"],
             "  and its pandas profile": lambda r: r.profile["pressure"],
             "  and its whole JSON": lambda r: r.json["outlet"]}

    def cpu(f):
        t0 = time.process_time()
        f()
        return time.process_time() - t0

    cores = os.sched_getaffinity(0)
    core = {idlest_core(cores)}
    os.sched_setaffinity(0, core)
    times = {name: [] for name in forms}
    cxx = {name: [] for name in forms}
    try:
        for name, touch in forms.items():
            for k in range(pairs):
                # Each first in every other pair: the first of two calls runs a little differently.
                if k % 2:
                    times[name].append(cpu(lambda: touch(pipeseg.run(case))))
                cxx[name].append(cpu(pipeseg_bench_call.calculate))
                if not k % 2:
                    times[name].append(cpu(lambda: touch(pipeseg.run(case))))
    finally:
        os.sched_setaffinity(0, cores)

    bench = os.path.join(build, "bench", "bench_sweep_case")
    r = subprocess.run([bench, "--benchmark_filter=BM_FlowlineEngineCall$", "--benchmark_repetitions=9",
                        "--benchmark_report_aggregates_only=true", "--benchmark_format=json"],
                       capture_output=True, text=True, check=True, preexec_fn=lambda: os.sched_setaffinity(0, core))
    b = [b for b in json.loads(r.stdout)["benchmarks"] if b.get("aggregate_name") == "median"][0]
    scale = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}[b["time_unit"]]

    print(f"\none case, CPU time, {pairs} calls of each taking turns on core {min(core)} (Google Benchmark, "
          f"BM_FlowlineEngineCall: {1e3 * b['cpu_time'] * scale:.3f} ms, median of 9):")
    for name in forms:
        c, p = statistics.median(cxx[name]), statistics.median(times[name])
        ratio = statistics.median(q / d for q, d in zip(times[name], cxx[name]))
        print(f"  {name:<24} {1e3 * p:.3f} ms against C++ {1e3 * c:.3f} ms: overhead {100 * (p / c - 1):.1f} % "
              f"(medians), {100 * (ratio - 1):.1f} % (median of the pairs)")


if __name__ == "__main__":
    main()
