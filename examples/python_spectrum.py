#!/usr/bin/env python3
"""The 5 % damped response spectrum of the example PEER NGA record with the
Python module vorsen: PSA on a log-spaced period grid, printed as a table and,
when matplotlib is installed, plotted (shown, or saved with --save FILE).

    PYTHONPATH=build/python /usr/bin/python3 examples/python_spectrum.py
    PYTHONPATH=build/python /usr/bin/python3 examples/python_spectrum.py --save psa.png

Without PYTHONPATH the module is looked for in the repository's build folder.
"""

import argparse
import pathlib
import sys

import numpy as np

HERE = pathlib.Path(__file__).resolve().parent
try:
    import vorsen
except ImportError:
    sys.path.insert(0, str(HERE.parent / "build" / "python"))
    import vorsen


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("record", nargs="?", default=str(HERE / "synthetic-quake.AT2"),
                        help="record file (default: the example PEER NGA record)")
    parser.add_argument("--save", metavar="FILE", help="save the plot instead of showing it")
    args = parser.parse_args()

    record = vorsen.read_record(args.record)
    corrected = record.corrected("linear")
    periods = np.logspace(np.log10(0.02), np.log10(6.0), 80)  # s
    spectra = {name: vorsen.response_spectrum(r, periods=periods, damping=0.05)
               for name, r in (("uncorrected", record), ("linear baseline", corrected))}

    info = record.metadata
    print(f"{record.name}: {info['format']}, {len(record)} samples at {record.dt} s, "
          f"station {info['station'] or '?'}, component {info['component'] or '?'}")
    print(f"peak acceleration {np.max(np.abs(record.acceleration)):.4f} g, "
          f"end of velocity {record.velocity[-1]:.2f} cm/s "
          f"({corrected.velocity[-1]:.2g} cm/s corrected)")
    print(f"{'T (s)':>8} {'PSA (g)':>10} {'PSA corrected':>14} {'SD (cm)':>9}")
    plain, fixed = spectra["uncorrected"], spectra["linear baseline"]
    for i in range(0, len(periods), 8):
        print(f"{periods[i]:8.3f} {plain.psa[0, i]:10.4f} {fixed.psa[0, i]:14.4f} "
              f"{plain.sd[0, i]:9.3f}")
    peak = int(np.argmax(plain.psa[0]))
    print(f"largest PSA {plain.psa[0, peak]:.4f} g at T = {periods[peak]:.3f} s")

    try:
        import matplotlib
        if args.save:
            matplotlib.use("Agg")
        import matplotlib.pyplot as plt
    except ImportError:
        print("(matplotlib is not installed: no plot)")
        return
    figure, axes = plt.subplots(figsize=(7, 4.5))
    for name, result in spectra.items():
        axes.loglog(result.periods, result.psa[0], label=name)
    axes.set_xlabel("Period T (s)")
    axes.set_ylabel("PSA (g), 5 % damping")
    axes.set_title(record.name)
    axes.grid(True, which="both", alpha=0.3)
    axes.legend()
    figure.tight_layout()
    if args.save:
        figure.savefig(args.save, dpi=120)
        print(f"plot written to {args.save}")
    else:
        plt.show()


if __name__ == "__main__":
    main()
