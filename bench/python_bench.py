#!/usr/bin/env python3
"""Speed of vorsen.response_spectrum on 40,000 samples (dt = 0.005 s) x the
300 periods of the default grid x 1 damping ratio (5 %), piecewise exact method
(sub-steps of at most 0.02 T), against:

1. a numpy implementation of the same piecewise exact method written here,
   vectorised over the periods and their sub-steps (the record steps are a
   Python loop: the recursion runs forward in time);
2. the C++ benchmark of the same work (bench/spectra_bench, case
   c_40000x0.005x1damping, all cores), for the module's overhead.

Times are medians of repeats, in-process with time.perf_counter (wall) and
time.process_time (CPU of every thread of the process). On a machine shared
with other work the wall times hold the neighbours' turns; the CPU times do
not, so the overhead is judged on them.

    PYTHONPATH=build/python /usr/bin/python3 bench/python_bench.py [--build build] [--repeats 15]
"""

import argparse
import json
import math
import pathlib
import statistics
import subprocess
import sys
import time

import numpy as np

ROOT = pathlib.Path(__file__).resolve().parents[1]
try:
    import vorsen
except ImportError:
    sys.path.insert(0, str(ROOT / "build" / "python"))
    import vorsen

OMEGA_CONSTANT = 6.2831852  # the program's 2 pi (rad)


def synthetic_motion(count, dt):
    """The record of bench/spectra_bench.cpp (SyntheticRecord), computed by the
    same steps: white noise from the same fixed seed, filtered into a band
    around 2.5 Hz, shaped by a rise, a plateau and a decay, peak 0.35 g."""
    state = 20240607
    mask = (1 << 64) - 1

    def uniform():
        nonlocal state
        state = (state * 6364136223846793005 + 1442695040888963407) & mask
        return (state >> 11) / 9007199254740992.0

    pi = 3.141592653589793
    omega = 2 * pi * 2.5
    zeta = 0.6
    duration = count * dt
    motion = []
    u = v = 0.0
    for i in range(count):
        noise = math.sqrt(-2 * math.log(1 - uniform())) * math.cos(2 * pi * uniform()) / math.sqrt(dt)
        a = noise - 2 * zeta * omega * v - omega * omega * u
        v += a * dt
        u += v * dt
        t = i * dt / duration
        envelope = (t / 0.1) * (t / 0.1) if t < 0.1 else (1.0 if t < 0.4 else math.exp(-6 * (t - 0.4)))
        motion.append((2 * zeta * omega * v + omega * omega * u) * envelope)
    peak = max(abs(x) for x in motion)
    return np.array([0.35 * x / peak for x in motion])


def numpy_spectrum(acc, dt, periods, xi, max_dt_over_t=0.02, g=980.0):
    """SD, SV, SA of the piecewise exact method (Nigam and Jennings): the ground
    acceleration linear within each sub-step, each oscillator's step solved
    exactly. All sub-steps of one record step are formed at once: sub-step i
    of period p is M_i s + F_i a0 + G_i a1 from the state s at the step's start,
    with M_i = A^i and F_i, G_i summed up from the sub-step load terms."""
    periods = np.asarray(periods, dtype=float)
    omega = OMEGA_CONSTANT / periods
    n = np.floor(dt / (periods * max_dt_over_t) + 1).astype(int)
    h = dt / n
    e = np.exp(-xi * omega * h)
    wd = omega * np.sqrt(1 - xi * xi)
    s, c = np.sin(wd * h), np.cos(wd * h)
    a11 = e * (xi * omega * s / wd + c)
    a12 = e * s / wd
    a21 = -(omega * omega) * e * s / wd
    a22 = e * (c - xi * omega * s / wd)
    p = (2 * xi * xi - 1) / (omega * omega * h)
    q = 2 * xi / (omega ** 3 * h)
    vv = c - xi * omega * s / wd
    ww = wd * s + xi * omega * c
    b11 = e * ((xi / omega + p) * s / wd + (1 / (omega * omega) + q) * c) - q
    b12 = -e * (p * s / wd + q * c) - 1 / (omega * omega) + q
    b21 = e * ((xi / omega + p) * vv - (1 / (omega * omega) + q) * ww) + 1 / (omega * omega * h)
    b22 = -e * (p * vv - q * ww) - 1 / (omega * omega * h)

    # Per (period, sub-step) pair: rows of M (2x2) and the load vectors F, G.
    pairs = int(n.sum())
    owner = np.repeat(np.arange(periods.size), n)
    m = np.empty((pairs, 2, 2))
    f = np.empty((pairs, 2))
    gg = np.empty((pairs, 2))
    row = 0
    for k in range(periods.size):
        a = np.array([[a11[k], a12[k]], [a21[k], a22[k]]])
        b1 = np.array([b11[k], b21[k]])
        b2 = np.array([b12[k], b22[k]])
        mi, fi, gi = np.eye(2), np.zeros(2), np.zeros(2)
        for i in range(1, n[k] + 1):
            start, end = (i - 1) / n[k], i / n[k]  # where the sub-step lies in the step
            mi = a @ mi
            fi = a @ fi + b1 * (1 - start) + b2 * (1 - end)
            gi = a @ gi + b1 * start + b2 * end
            m[row], f[row], gg[row] = mi, fi, gi
            row += 1
    m11, m12, m21, m22 = m[:, 0, 0].copy(), m[:, 0, 1].copy(), m[:, 1, 0].copy(), m[:, 1, 1].copy()
    fu, fv, gu, gv = f[:, 0].copy(), f[:, 1].copy(), gg[:, 0].copy(), gg[:, 1].copy()
    last = np.cumsum(n) - 1
    ca = (2 * xi * omega / g)[owner]
    cb = (omega * omega / g)[owner]

    u = np.zeros(periods.size)
    v = np.zeros(periods.size)
    sd = np.zeros(pairs)
    sv = np.zeros(pairs)
    sa = np.zeros(pairs)
    ground = g * np.asarray(acc, dtype=float)
    for k in range(1, ground.size):
        a0, a1 = ground[k - 1], ground[k]
        ur, vr = u[owner], v[owner]
        uu = m11 * ur + m12 * vr + fu * a0 + gu * a1
        vn = m21 * ur + m22 * vr + fv * a0 + gv * a1
        np.maximum(sd, np.abs(uu), out=sd)
        np.maximum(sv, np.abs(vn), out=sv)
        np.maximum(sa, np.abs(ca * vn + cb * uu), out=sa)
        u, v = uu[last], vn[last]
    starts = np.concatenate(([0], last[:-1] + 1))
    return (np.maximum.reduceat(sd, starts), np.maximum.reduceat(sv, starts),
            np.maximum.reduceat(sa, starts))


def timed(function, repeats):
    walls, cpus = [], []
    for _ in range(repeats):
        wall, cpu = time.perf_counter(), time.process_time()
        result = function()
        cpus.append(time.process_time() - cpu)
        walls.append(time.perf_counter() - wall)
    return statistics.median(walls), statistics.median(cpus), result


def cpp_benchmark(build, repeats):
    """Median wall and CPU seconds of the C++ benchmark's engine row (case c, all cores)."""
    binary = build / "bench" / "spectra_bench"
    if not binary.exists():
        return None
    output = subprocess.run(
        [str(binary), "--benchmark_filter=^Engine/c_40000x0.005x1damping/PiecewiseExact/all_cores",
         f"--benchmark_repetitions={repeats}", "--benchmark_format=json"],
        check=True, capture_output=True, text=True).stdout
    rows = [row for row in json.loads(output)["benchmarks"] if row.get("aggregate_name") == "median"]
    row = rows[0]
    return row["real_time"] / 1e3, row["process_cpu_ms"] / 1e3  # rows are in ms


def main():
    parser = argparse.ArgumentParser(description="vorsen.response_spectrum against numpy and C++")
    parser.add_argument("--build", default=str(ROOT / "build"), help="the build folder")
    parser.add_argument("--repeats", type=int, default=15, help="repeats of the module and C++ runs")
    parser.add_argument("--numpy-repeats", type=int, default=3, help="repeats of the numpy reference")
    args = parser.parse_args()

    dt = 0.005
    acc = synthetic_motion(40000, dt)
    vorsen.response_spectrum(acc, dt=dt)  # the engine's threads started, its buffers sized
    module_wall, module_cpu, result = timed(lambda: vorsen.response_spectrum(acc, dt=dt),
                                            args.repeats)
    record = vorsen.Record(acc, dt)
    record_wall, record_cpu, _ = timed(lambda: vorsen.response_spectrum(record), args.repeats)
    periods = result.periods[1:]
    assert periods.size == 300
    numpy_wall, numpy_cpu, (sd, sv, sa) = timed(lambda: numpy_spectrum(acc, dt, periods, 0.05),
                                                args.numpy_repeats)
    worst = max(np.max(np.abs(sd / result.sd[0, 1:] - 1)), np.max(np.abs(sv / result.sv[0, 1:] - 1)),
                np.max(np.abs(sa / result.sa[0, 1:] - 1)))
    print(f"work: 40000 samples x {periods.size} periods x 1 damping, dt {dt} s, "
          f"grid {periods[0]:g} ... {periods[-1]:g} s; numpy and the module agree to {worst:.1e} "
          "(largest relative difference of SD, SV, SA)")
    assert worst < 1e-8, worst
    print(f"vorsen.response_spectrum  median wall {module_wall * 1e3:9.2f} ms  CPU {module_cpu * 1e3:9.2f} ms"
          f"  ({args.repeats} repeats)")
    print(f"  ... of a Record         median wall {record_wall * 1e3:9.2f} ms  CPU {record_cpu * 1e3:9.2f} ms")
    print(f"numpy reference           median wall {numpy_wall * 1e3:9.2f} ms  CPU {numpy_cpu * 1e3:9.2f} ms"
          f"  ({args.numpy_repeats} repeats)")
    print(f"numpy / module: {numpy_wall / module_wall:.0f}x wall, {numpy_cpu / module_cpu:.0f}x CPU")
    cpp = cpp_benchmark(pathlib.Path(args.build), args.repeats)
    if cpp is None:
        print("(no bench/spectra_bench in the build folder: build it for the overhead)")
        return
    cpp_wall, cpp_cpu = cpp
    print(f"C++ engine (spectra_bench) median wall {cpp_wall * 1e3:8.2f} ms  CPU {cpp_cpu * 1e3:9.2f} ms")
    print(f"module overhead over C++: {100 * (module_cpu / cpp_cpu - 1):+.1f} % CPU, "
          f"{100 * (module_wall / cpp_wall - 1):+.1f} % wall (array); "
          f"{100 * (record_cpu / cpp_cpu - 1):+.1f} % CPU, "
          f"{100 * (record_wall / cpp_wall - 1):+.1f} % wall (Record)")


if __name__ == "__main__":
    main()
