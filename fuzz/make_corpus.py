#!/usr/bin/env python3
"""Writes the seed corpus of the record reader fuzz target into fuzz/corpus,
and those of the other targets into fuzz/seeds/<target> (see seed_sets).

Every seed is a record file followed by the 16-byte parameter trailer that
RecordReaderFuzzer.cpp reads (see Trailer there). The files come from the
project's own examples (examples/, synthetic) and from small records written
here to reach the reader's corners: byte-order marks, quoted fields, NUL
characters, CR-only and mixed line ends, headers, blank lines, decimal commas,
numbers at the ends of the double range; the seeds of the standard layouts
(cosmos-*, smc-*, ...) are written by tests/import/fixtures/generate.py, which
this script runs last. Run it again to recreate the corpus exactly; inputs the
fuzzers found are kept apart, in fuzz/regressions/<target>.
"""

import os
import shutil
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
EXAMPLES = os.path.join(HERE, "..", "examples")
CORPUS = os.path.join(HERE, "corpus")

# Indexes into the tables of RecordReaderFuzzer.cpp.
SCALING = {1: 0, 2: 1, -1: 2, 0: 3, 1000: 5, 1e10: 9, 1e300: 11, 5e-324: 14}
TIME_STEP = {0.01: 0, 0.02: 1, 0.005: 2, 0: 4, -0.01: 5, 1e-12: 6, 1: 8, 100: 10, 1e300: 11}
DAMPING = {0.05: 0, 0: 1, 0.02: 2, 0.5: 5, -0.05: 9, -0.999999: 12, -1: 14}
PERIOD = {0.02: 0, 0.1: 2, 0.5: 4, 1: 5, 2: 6, 6: 7, 100: 9, 1e-3: 10, 1e-9: 15}
MAX_DT_OVER_T = {0.02: 0, 0.1: 3, 1: 5, 1e-3: 7, 100: 10}
BETA = {0.25: 0, 1 / 6: 1, 1e-8: 4, -0.25: 6, 0: 11}
GAMMA = {0.5: 0, 0: 2, -0.5: 3, 2: 6}
GRAVITY = {980: 0, 9.81: 2, 1e-300: 5, 1e300: 7}


def trailer(space=False, decimal_comma=False, newmark=False, parabolic_first=False, reports=True,
            column=1,
            skip=0, scaling=1, dt=0.01, damping=0.05, period=1, r=0.02, beta=0.25, gamma=0.5,
            gravity=980, fmt=0, through_file=False):
    flags = (1 if space else 0) | (2 if decimal_comma else 0) | (4 if newmark else 0) | (
        8 if parabolic_first else 0) | (0 if reports else 16)
    return bytes([flags, column - 1, skip, SCALING[scaling], 0, 0, TIME_STEP[dt], 0, 0,
                  DAMPING[damping], PERIOD[period], MAX_DT_OVER_T[r], BETA[beta], GAMMA[gamma],
                  GRAVITY[gravity], fmt | (0x80 if through_file else 0)])


def example(name, max_lines=None):
    with open(os.path.join(EXAMPLES, name), "rb") as f:
        data = f.read()
    if max_lines is not None:
        data = b"".join(data.splitlines(keepends=True)[:max_lines])
    return data


def utf16(text, big_endian):
    return (b"\xfe\xff" if big_endian else b"\xff\xfe") + text.encode(
        "utf-16-be" if big_endian else "utf-16-le")


def seeds():
    # The sample records as a user imports them (examples/README.md).
    yield "example-synthetic-quake", example("synthetic-quake.txt"), trailer()
    yield "example-synthetic-quake-csv", example("synthetic-quake.csv", 400), trailer(column=2)
    yield "example-short-pulse", example("short-pulse.txt"), trailer(dt=0.02, newmark=True)
    yield "example-csv-space", example("synthetic-quake.csv", 300), trailer(space=True,
                                                                         reports=False)
    yield "example-parabolic", example("short-pulse.txt"), trailer(dt=0.02, parabolic_first=True,
                                                                   period=0.1, damping=0)

    # Byte-order marks.
    yield "bom-utf8", b"\xef\xbb\xbf0.1\r\n0.2\r\n-0.3\r\n", trailer()
    yield "bom-utf16le", utf16("Header \U0001F30D\r\n0.1\r\n0.2\r\n-0.05\r\n", False), trailer(
        skip=1)
    yield "bom-utf16be", utf16("0.1,5\n0.2,6\n0.3,7\n", True), trailer(column=2)
    yield "bom-utf16le-unpaired", b"\xff\xfe" + b"0\x00.\x001\x00\n\x00\x00\xd8" + b"1\x00\n\x00", \
        trailer()

    # Quoted fields.
    yield "quotes-comma", b'"1.5e-2",5\n"0.02","a,b"\n"-0.01",""""\n', trailer()
    yield "quotes-doubled", b'"0.2""",6\n', trailer()
    yield "quotes-space", b'"0.1" "a b"\n  0.2\t"x y"  \n"0.3"tail 7\n', trailer(space=True)
    yield "quotes-unclosed", b'"0.1\n"0.2\n', trailer()

    # NUL characters and line ends.
    yield "nul-ends-text", b"0.1\n0.2\n\x000.3\n", trailer()
    yield "nul-in-line", b"0.1\n0.\x002\n", trailer()
    yield "cr-only", b"0.1\r0.2\r0.3\r", trailer()
    yield "mixed-line-ends", b"0.1\r\n0.2\n0.3\r0.4", trailer()
    yield "two-breaks-at-end", b"0.1\n0.2\n\n", trailer()
    yield "blank-line-inside", b"0.1\n   \n0.2\n", trailer()

    # Headers, columns and delimiters.
    yield "header-skip-3", b"Header\nDT=0.01\nUnits g\n0.1\n0.2\n0.15\n", trailer(skip=3)
    yield "skip-everything", b"a\nb\n", trailer(skip=2)
    yield "empty", b"", trailer()
    yield "time-and-acceleration-tabs", b"0.00\t0.1\n0.01\t0.2\n0.02\t-0.1\n", trailer(
        space=True, column=2)
    yield "column-100", (",".join(str(i) for i in range(100)) + "\n").encode() * 3, trailer(
        column=100)
    yield "missing-column", b"0.1,5\n0.2\n", trailer(column=2)
    yield "leading-comma", b",0.3\n", trailer()
    yield "decimal-comma", b"0,1 5\n0,2 6\n-0,05 7\n", trailer(space=True, decimal_comma=True)
    yield "number-shapes", b"+1.5E-3\n-2e+2\n.5\n5.\n0.1 \n", trailer()
    yield "not-numbers", b"0.1\n0x10\n", trailer()
    yield "inf-nan-text", b"inf\nnan\n", trailer()
    yield "thousands", b"1,000.5\n", trailer(space=True)

    # The ends of the double range, and degenerate records.
    yield "huge-values", b"1e308\n-1e308\n1.7976931348623157e308\n", trailer(scaling=1000)
    yield "tiny-values", b"1e-320\n4.9e-324\n-1e-310\n0\n", trailer(scaling=1e300)
    yield "overflowing-exponent", b"1e309\n", trailer()
    yield "one-sample", b"0.5\n", trailer()
    yield "all-zero", b"0\n0\n0\n0\n", trailer()
    yield "zero-time-step", b"0.1\n0.2\n0.3\n", trailer(dt=0)
    yield "negative-time-step", b"0.1\n0.2\n0.3\n", trailer(dt=-0.01, newmark=True)
    yield "huge-time-step", b"0.1\n0.2\n0.3\n0.1\n", trailer(dt=1e300)
    yield "tiny-time-step", b"0.1\n0.2\n0.3\n", trailer(dt=1e-12)

    # Oscillators at the edges of the settings the dialogs accept.
    step = b"0\n" + b"0.1\n" * 400
    yield "step-piecewise", step, trailer(period=1, damping=0.05)
    yield "step-newmark", step, trailer(newmark=True, period=1, reports=False)
    yield "step-undamped", step, trailer(damping=0, period=0.5)
    yield "step-negative-damping", step, trailer(damping=-0.05, period=0.1)
    yield "step-near-minus-one", step, trailer(damping=-0.999999, period=0.5)
    yield "step-refused-damping", step, trailer(damping=-1)
    yield "step-beta-near-zero", step, trailer(newmark=True, beta=1e-8, gamma=-0.5)
    yield "step-beta-zero", step, trailer(newmark=True, beta=0)
    yield "step-gamma-zero", step, trailer(newmark=True, beta=1 / 6, gamma=0)
    yield "step-tiny-gravity", step, trailer(gravity=1e-300)
    yield "step-huge-gravity", step, trailer(gravity=1e300, newmark=True)
    yield "step-short-period", step, trailer(period=1e-3, r=1)
    yield "step-too-short-period", step, trailer(period=1e-9, r=1e-3)
    yield "step-long-period", step, trailer(period=100, r=100)
    yield "step-huge-scaling", step, trailer(scaling=1e300)

    # Read from a real file, and by each standard reader whatever the content.
    yield "file-synthetic-quake", example("synthetic-quake.txt"), trailer(through_file=True)
    yield "file-bom-utf16le", utf16("0.1\r\n0.2\r\n", False), trailer(through_file=True)
    yield "file-empty", b"", trailer(through_file=True, fmt=3)
    header = b"Header line\nNPTS= 4, DT= .0100 SEC\n0.1 0.2 0.3 0.4\n"
    for fmt in range(1, 8):
        yield "forced-format-%d" % fmt, header, trailer(fmt=fmt)


SEEDS = os.path.join(HERE, "seeds")


def nul(*texts):
    return b"\0".join(t.encode() if isinstance(t, str) else t for t in texts)


def command_line_seeds():
    """Argument lists, NUL-separated (CommandLineFuzzer.cpp)."""
    yield "th-plain", nul("th", "a.txt")
    yield "rs-plain", nul("rs", "a.txt", "b.txt")
    yield "rs-everything", nul("rs", "--format=free", "--dt", "0.005", "--scale=9.81",
                               "--skip", "3", "--delimiter", "space", "--column=2",
                               "--baseline", "parabolic", "--damping=0,2,5,5,10",
                               "--min-period", "0.05", "--max-period=4", "--period-step",
                               "0.05", "--method", "newmark", "--max-dt-over-t=0.01",
                               "--beta", "0.1666", "--gamma=0.5", "--gravity", "981",
                               "--threads=2", "--out", "reports", "--", "--odd-name.txt")
    yield "rs-formats", nul("rs", "--format", "peer", "x.AT2", "--format=knet")
    yield "rs-standard-with-layout", nul("rs", "--format=cosmos", "--dt=0.01", "x.v2")
    yield "th-spectra-option", nul("th", "--damping", "5", "a.txt")
    yield "rs-bad-damping", nul("rs", "--damping=1,2,3,4,5,6,7,8,9,10", "a.txt")
    yield "rs-tiny-step", nul("rs", "--period-step=1e-9", "a.txt")
    yield "rs-beta-zero", nul("rs", "--method=newmark", "--beta=0", "a.txt")
    yield "rs-damping-minus-100", nul("rs", "--damping=-100", "a.txt")
    yield "missing-value", nul("rs", "a.txt", "--threads")
    yield "unknown", nul("xx", "--help")
    yield "summary-to-a-file", nul("summary", "--damping", "5", "--out", "flat.csv", "a.AT2")


def settings_seeds():
    """Flags, damping field count, NUL-separated texts (SettingsFuzzer.cpp)."""
    yield "defaults", bytes([0, 1]) + nul("0.02", "6", "0.02", "0.02", "0.25", "0.5", "980", "5")
    yield "newmark-comma", bytes([3, 3]) + nul("0,05", "4", "0,05", "0,01", "0,1666", "0,5",
                                               "981", "0", "2,5", "5")
    yield "nine-damping", bytes([0, 9]) + nul("0.1", "1", "0.1", "0.02", "", "", "9.81", "0",
                                              "1", "2", "3", "4", "5", "5", "-5", "99.9")
    yield "step-equals-range", bytes([0, 1]) + nul("0.1", "0.3", "0.2", "0.02", "", "", "980",
                                                   "5")
    yield "grid-at-cap", bytes([0, 1]) + nul("0.00001", "1", "0.00001", "0.02", "", "", "980",
                                             "5")
    yield "huge-values", bytes([1, 2]) + nul("1e-300", "1e300", "1e299", "1e308", "1e-320",
                                             "-1e308", "1e-300", "99.99999999999999", "-1e308")
    yield "refusals", bytes([1, 2]) + nul("0", "-1", "x", "0", "a", "b", "0", "100", "abc")
    # The other grids: their texts follow the nine damping fields.
    base = ("0.02", "6", "0.02", "0.02", "0.25", "0.5", "980", "5") + ("",) * 8
    yield "logarithmic-grid", bytes([4, 1]) + nul(*base, "0.01", "10", "10", "")
    yield "list-grid", bytes([8, 1]) + nul(*base, "", "", "", "0.5\n0.1 0.2;1,3")
    yield "list-grid-decimal-comma", bytes([10, 1]) + nul(*base, "", "", "", "0,5\n0,1 0,2;1")


def report_writer_seeds():
    """Failing step, flags, what is in place, name length, name, lines."""
    name = bytes(range(8))
    lines = b"Header,one\nT,SD\n0.02,1.5\n0.04,2.5\n"
    for fail in range(6):
        yield "fail-%d" % fail, bytes([fail, 0, 0, 7]) + name + lines
    yield "fail-write-partial", bytes([2, 1, 1, 7]) + name + lines
    yield "fail-close-after", bytes([3, 2, 1, 7]) + name + lines
    yield "replace-existing", bytes([0, 0, 1, 7]) + name + lines
    yield "folder-in-place", bytes([0, 0, 2, 7]) + name + lines
    yield "large-report", bytes([0, 4, 0, 7]) + name + lines * 8
    yield "large-report-fail-second-write", bytes([3, 5, 1, 7]) + name + lines * 8
    yield "list-overload", bytes([0, 8, 0, 7]) + name + lines
    yield "empty-report", bytes([0, 0, 1, 0, 1])
    yield "long-name", bytes([0, 0, 0, 254]) + bytes(255) + lines


def engine_seeds():
    """Flags, dt, settings, damping ratios, periods, samples (SpectraEngineFuzzer.cpp)."""
    import math
    samples = b"".join(int(800 * math.sin(i / 5.0) * math.exp(-i / 300.0)).to_bytes(
        2, "little", signed=True) for i in range(600))
    # dt 0.01, r 0.02, beta 0.25, gamma 0.5, gravity 980; 3 ratios; 7 periods.
    head = bytes([0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 1, 2, 6]) + b"".join(
        bytes([p, 0, 0]) for p in (0, 1, 2, 4, 5, 7, 12))
    yield "exact-sine", head + samples
    yield "newmark-sine", bytes([1]) + head[1:] + samples
    yield "exact-four-ratios-eight-periods", bytes([0, 2, 0, 0, 3, 0, 0, 0, 3, 0, 6, 7, 8, 7]) + \
        b"".join(bytes([p, 0, 0]) for p in range(8)) + samples[:400]
    raw = b"".join(__import__("struct").pack("<d", v) for v in
                   (0.1, -0.2, 1e308, -1e308, 0.0, 5e-324, 0.3) * 20)
    yield "raw-doubles", bytes([2]) + head[1:] + raw
    yield "one-sample", head + samples[:2]
    yield "no-sample", head


def record_analysis_seeds():
    """Flags, orders, dt, scale, shape, four doubles, 16-bit samples (RecordAnalysisFuzzer.cpp)."""
    import math
    import struct
    samples = b"".join(struct.pack(">h", int(20000 * math.sin(i * 0.3) * math.exp(-i / 150.0)))
                       for i in range(300))
    # Mean, taper, band-pass 0.1-25 Hz of order 4 (zero-phase), dt 0.01 s.
    yield "processed-pulse", bytes([1 | 8 | 16 | 32, 3, 1, 100, 40]) + \
        struct.pack("<dddd", 2.0, 0.05, 0.1, 25.0) + samples
    yield "causal-detrended", bytes([4 | 16 | 64, 0x21, 0, 200, 9]) + \
        struct.pack("<dddd", 0.0, 0.0, 0.5, 0.0) + samples[:300]
    yield "zeros", bytes([0, 0, 0, 255, 7]) + struct.pack("<dddd", 0, 0, 0, 0) + bytes(200)


def target_spectrum_seeds():
    """Mode byte, then per mode (TargetSpectrumFuzzer.cpp)."""
    import struct

    def doubles(*values):
        return struct.pack("<%dd" % len(values), *values)

    table = (b"# period (s), PSA (g)\nT PSA\n0.01 0.35\n0.1,0.9\n0.5;1.0\n"
             b"1\t0.6\r\n4 0.1\n")
    yield "file-table", bytes([0, 3]) + doubles(0.05, 2.0, 7.0) + table
    yield "file-two-rows", bytes([0, 0]) + b"1e-300 1e-300\n1e300 1e300\n"
    yield "file-refused", bytes([0, 0]) + b"0.1 0.5\n0.1 0.6\n"
    yield "file-close-periods", bytes([0, 1]) + doubles(1.0000000000000002e300) + \
        b"1e300 1\n1.0000000000000004e300 2\n"
    yield "code-asce7", bytes([1, 2]) + doubles(0.3, 12.0) + b"asce7:1,0.6,8"
    yield "code-ec8", bytes([1, 1]) + doubles(0.45) + b"EC8:2,c,0.25,1.2,10"
    yield "code-ec8-short", bytes([1, 0]) + b"ec8:1,B,0.3"
    yield "code-refused", bytes([1, 0]) + b"asce7:1,0.6,0.1"
    yield "code-not-a-code", bytes([1, 0]) + b"target.txt"
    periods = doubles(*[0.05 * (i + 1) for i in range(12)])
    yield "scale-asce7", bytes([2, 0]) + doubles(1.0, 0.6, 8.0) + bytes([150]) + \
        doubles(0.1, 3.0) + bytes([12]) + periods
    yield "scale-ec8", bytes([2, 1, 3]) + doubles(0.3, 1.0, 5.0) + bytes([100]) + \
        doubles(0.2, 0.4) + bytes([12]) + periods
    yield "scale-table", bytes([2, 2, 3]) + doubles(0.1, 0.5, 0.3, 1.0, 2.0, 0.2) + \
        bytes([128]) + doubles(0.1, 2.0) + bytes([12]) + periods
    yield "scale-refused-range", bytes([2, 0]) + doubles(1.0, 0.6, 8.0) + bytes([128]) + \
        doubles(3.0, 0.1) + bytes([12]) + periods
    yield "tripartite-period", bytes([3, 0]) + doubles(0.02, 10.0, 0.1, 500.0, 980.665)
    yield "tripartite-frequency-comma", bytes([3, 3]) + doubles(0.1, 50.0, 0.5, 300.0, 981.0)
    yield "tripartite-decades", bytes([3, 4, 0xE0, 0x10, 0xF0, 0x30, 0x30])
    yield "tripartite-invalid", bytes([3, 0]) + doubles(1.0, 0.5, 0.1, 500.0, 980.0)
    values = doubles(*[0.1 * (r + 1) * (1 + i) for r in range(5) for i in range(9)])
    yield "suite-five-curves", bytes([4, 5, 8]) + values
    yield "suite-decades", bytes([4, 8 | 4, 10]) + bytes(range(0x80, 0xFF, 3))
    yield "suite-two-curves", bytes([4, 2, 4]) + values
    yield "dialog-asce7", bytes([5, 1, 0]) + nul("1", "0.6", "8", "", "", "", "0.1", "3")
    yield "dialog-ec8-comma", bytes([5, 2 | 4, 5]) + nul("", "", "", "0,25", "1,2", "7,5",
                                                          "0,2", "2,5")
    yield "dialog-none", bytes([5, 0, 0]) + nul("", "", "", "", "", "", "0.05", "4")
    yield "dialog-tl-at-ts", bytes([5, 1, 0]) + nul("3", "1", "0.333333333333333333", "", "",
                                                    "", "0.1", "0.1")


def seed_sets():
    yield "command_line", command_line_seeds()
    yield "settings", settings_seeds()
    yield "report_writer", report_writer_seeds()
    yield "spectra_engine", engine_seeds()
    yield "record_analysis", record_analysis_seeds()
    yield "target_spectrum", target_spectrum_seeds()


def main():
    if os.path.isdir(CORPUS):
        shutil.rmtree(CORPUS)
    os.makedirs(CORPUS)
    for name, data, tail in seeds():
        with open(os.path.join(CORPUS, name), "wb") as f:
            f.write(data + tail)
    if os.path.isdir(SEEDS):
        shutil.rmtree(SEEDS)
    for target, items in seed_sets():
        folder = os.path.join(SEEDS, target)
        os.makedirs(folder)
        for name, data in items:
            with open(os.path.join(folder, name), "wb") as f:
                f.write(data)
    # The seeds of the standard layouts come from the import fixtures' generator.
    subprocess.run([sys.executable, os.path.join(HERE, "..", "tests", "import", "fixtures",
                                                 "generate.py")], check=True)


if __name__ == "__main__":
    main()
