"""The module's spectra against vorsen-cli's report, the engine's bits and the
physics the spectra must obey."""

import math
import os
import select
import signal
import threading
import time

import numpy as np
import pytest

import vorsen
from conftest import run_cli_spectra, synthetic_motion

# The circular frequency the program uses for the pseudo-spectra: 6.2831852 / T.
OMEGA_CONSTANT = 6.2831852

CLI_CASES = [
    # (module keywords, vorsen-cli options, baseline)
    ({}, [], None),
    ({"damping": [0.0, 0.02, 0.05, 0.2]}, ["--damping", "0,2,5,20"], None),
    ({"method": "newmark", "beta": 1 / 6, "gamma": 0.5, "damping": [0.05, 0.1]},
     ["--method", "newmark", "--beta", repr(1 / 6), "--gamma", "0.5", "--damping", "5,10"], None),
    ({"max_dt_over_t": 0.1, "gravity": 981.0}, ["--max-dt-over-t", "0.1", "--gravity", "981"], None),
    ({}, ["--baseline", "linear"], "linear"),
    ({"damping": 0.1}, ["--baseline", "parabolic", "--damping", "10"], "parabolic"),
]


@pytest.mark.parametrize("keywords, options, baseline", CLI_CASES)
def test_spectra_equal_the_report_digits(cli, motion_file, tmp_path, keywords, options, baseline):
    periods, report = run_cli_spectra(cli, motion_file, tmp_path, *options)
    record = vorsen.read_record(str(motion_file), gravity=keywords.get("gravity", 980.0))
    if baseline:
        record = record.corrected(baseline)
    result = vorsen.response_spectrum(record, **keywords)
    np.testing.assert_array_equal(np.round(result.periods, 6), periods)
    for name in ["sd", "sv", "sa", "psv", "psa"]:
        values = getattr(result, name)
        assert values.shape == report[name].shape
        # Each value printed with six decimals is the report's text exactly.
        printed = np.vectorize(lambda v: f"{v:.6f}")(values)
        mismatched = np.argwhere(printed != report[name + "_text"])
        assert mismatched.size == 0, (name, mismatched[:5], values[tuple(mismatched[0])])


def test_spectra_are_the_report_bits(cli, motion, tmp_path):
    """Scaled by 2**50 (exact in binary), every value of the report is so large
    that its six printed decimals are finer than its last binary digit: the
    text then reads back to the very double the engine computed, and the
    module's values must be those doubles."""
    path = tmp_path / "big.txt"
    path.write_text("".join(repr(float(v)) + "\n" for v in motion))
    scale = 2.0**50
    options = ["--scale", repr(scale), "--damping", "2,5,30", "--max-dt-over-t", "0.05"]
    _, report = run_cli_spectra(cli, path, tmp_path, *options)
    record = vorsen.read_record(str(path), scale=scale)
    result = vorsen.response_spectrum(record, damping=[0.02, 0.05, 0.3], max_dt_over_t=0.05)
    checked = 0
    for name in ["sd", "sv", "sa", "psv", "psa"]:
        values = getattr(result, name)[:, 1:]
        printed = report[name][:, 1:]
        # A double above 2**33 has a last binary digit coarser than 1e-6.
        exact = np.abs(values) > 2.0**33
        np.testing.assert_array_equal(values[exact], printed[exact])
        checked += int(exact.sum())
        np.testing.assert_allclose(values, printed, rtol=0, atol=5.1e-7)
    assert checked == 5 * 3 * 300  # every oscillator's value was compared bit for bit


def test_any_grouping_of_the_periods_gives_the_same_bits(motion):
    """The engine advances oscillators side by side in vector lanes and threads;
    each must still give the bits it gives alone."""
    full = vorsen.response_spectrum(motion, dt=0.01, damping=[0.02, 0.05])
    picked = [1, 2, 37, 150, 300]
    for i in picked:
        alone = vorsen.response_spectrum(motion, dt=0.01, periods=[full.periods[i]],
                                         damping=[0.02, 0.05])
        for name in ["sd", "sv", "sa", "psv", "psa"]:
            np.testing.assert_array_equal(getattr(alone, name)[:, 0], getattr(full, name)[:, i])
    reversed_grid = vorsen.response_spectrum(motion, dt=0.01, periods=full.periods[:0:-1],
                                             damping=[0.05, 0.02, 0.05])
    np.testing.assert_array_equal(reversed_grid.damping, [0.02, 0.05])
    np.testing.assert_array_equal(reversed_grid.sd[:, ::-1], full.sd[:, 1:])


def test_pseudo_spectra_are_omega_times_sd(motion):
    result = vorsen.response_spectrum(motion, dt=0.01, damping=[0.0, 0.05, 0.5], gravity=981.0)
    periods = result.periods[1:]
    omega = OMEGA_CONSTANT / periods
    np.testing.assert_array_equal(result.psv[:, 1:], omega * result.sd[:, 1:])
    np.testing.assert_array_equal(result.psa[:, 1:], (omega * omega) * result.sd[:, 1:] / 981.0)
    # Within 2e-8 of 2 pi / T.
    np.testing.assert_allclose(result.psv[:, 1:], 2 * math.pi / periods * result.sd[:, 1:],
                               rtol=2e-8)
    # Undamped, the absolute acceleration is -omega^2 u at every instant.
    np.testing.assert_allclose(result.sa[0, 1:], result.psa[0, 1:], rtol=1e-9)
    # Period 0: no relative motion, the record's peak acceleration.
    assert result.periods[0] == 0
    np.testing.assert_array_equal(result.sd[:, 0], 0)
    np.testing.assert_array_equal(result.sa[:, 0], np.max(np.abs(motion)))
    np.testing.assert_array_equal(result.psa[:, 0], np.max(np.abs(motion)))
    # Very stiff: the oscillator moves with the ground (but for the small
    # transients of the kinks of the piecewise linear excitation).
    stiff = vorsen.response_spectrum(motion, dt=0.01, periods=[0.0005])
    np.testing.assert_allclose(stiff.sa[0, 0], np.max(np.abs(motion)), rtol=0.01)


def test_default_grid_is_the_programs(motion):
    result = vorsen.response_spectrum(motion, dt=0.01)
    expected = [0.0]
    t = 0.02
    while t < 6:
        expected.append(t)
        t = t + 0.02
    np.testing.assert_array_equal(result.periods, expected)
    assert result.periods.size == 301
    np.testing.assert_array_equal(result.damping, [0.05])
    assert result.sd.shape == (1, 301)
    assert not result.sd.flags.writeable


def test_array_and_file_records_give_the_same_spectra(motion, motion_file):
    from_file = vorsen.read_record(str(motion_file))
    from_array = vorsen.Record(motion, 0.01, name="quake.txt")
    np.testing.assert_array_equal(from_array.acceleration, from_file.acceleration)
    np.testing.assert_array_equal(from_array.velocity, from_file.velocity)
    np.testing.assert_array_equal(from_array.displacement, from_file.displacement)
    spectra = [vorsen.response_spectrum(r, damping=[0.02, 0.05])
               for r in (from_file, from_array)]
    spectra.append(vorsen.response_spectrum(motion, dt=0.01, damping=[0.02, 0.05]))
    spectra.append(vorsen.response_spectrum(list(motion), dt=0.01, damping=(0.05, 0.02)))
    for other in spectra[1:]:
        for name in ["periods", "damping", "sd", "sv", "sa", "psv", "psa"]:
            np.testing.assert_array_equal(getattr(other, name), getattr(spectra[0], name))
    # Integers and float32 are converted once to float64, then analysed alike.
    as_float32 = motion.astype(np.float32)
    np.testing.assert_array_equal(
        vorsen.response_spectrum(as_float32, dt=0.01).psa,
        vorsen.response_spectrum(as_float32.astype(np.float64), dt=0.01).psa)
    counts = np.array([0, 3, -2, 5, 1], dtype=np.int16)
    np.testing.assert_array_equal(
        vorsen.response_spectrum(counts, dt=0.01, periods=[0.1]).sd,
        vorsen.response_spectrum([0.0, 3.0, -2.0, 5.0, 1.0], dt=0.01, periods=[0.1]).sd)
    # A strided view is read as the values it shows.
    doubled = np.repeat(motion, 2)[::2]
    np.testing.assert_array_equal(vorsen.response_spectrum(doubled, dt=0.01).sd,
                                  spectra[2].sd[1:2])


def test_the_engine_runs_without_the_gil():
    """While one thread analyses, another keeps running Python."""
    long_motion = synthetic_motion(40000, 0.005, seed=3)
    work = {"dt": 0.005, "damping": np.arange(9) * 0.05, "max_dt_over_t": 0.005}
    # Work long enough to measure on any machine: finer sub-steps until one
    # analysis takes a fifth of a second.
    while True:
        start = time.perf_counter()
        vorsen.response_spectrum(long_motion, **work)
        alone = time.perf_counter() - start
        if alone > 0.2 or work["max_dt_over_t"] < 1e-4:
            break
        work["max_dt_over_t"] /= 2
    done = threading.Event()
    worker = threading.Thread(
        target=lambda: (vorsen.response_spectrum(long_motion, **work), done.set()))
    gaps = []
    last = time.perf_counter()
    worker.start()
    while not done.is_set():
        now = time.perf_counter()
        gaps.append(now - last)
        last = now
    worker.join()
    # Holding the GIL the analysis would stall this loop for all its length.
    assert alone > 0.1
    assert max(gaps) < 0.5 * alone, (max(gaps), alone)


@pytest.mark.skipif(not hasattr(os, "fork"), reason="needs fork")
def test_a_forked_child_analyses_on_its_own_engine(motion):
    before = vorsen.response_spectrum(motion, dt=0.01)  # the parent's engine runs
    read_end, write_end = os.pipe()
    pid = os.fork()
    if pid == 0:  # child: the parent's engine threads do not exist here
        try:
            child = vorsen.response_spectrum(motion, dt=0.01)
            os.write(write_end, child.psa.tobytes())
        finally:
            os._exit(0)
    os.close(write_end)
    received = b""
    deadline = time.monotonic() + 60
    while True:
        ready, _, _ = select.select([read_end], [], [], max(deadline - time.monotonic(), 0))
        if not ready:  # an engine waiting for threads that are not there
            os.kill(pid, signal.SIGKILL)
            break
        chunk = os.read(read_end, 1 << 16)
        if not chunk:
            break
        received += chunk
    os.close(read_end)
    os.waitpid(pid, 0)
    np.testing.assert_array_equal(np.frombuffer(received), before.psa.ravel())
