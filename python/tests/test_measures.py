"""Ground-motion parameters, Fourier spectrum, RotD and constant-ductility
spectra: the module against vorsen-cli's reports and the physics they obey."""

import math
import threading
import time

import numpy as np
import pytest

import vorsen
from conftest import run_cli_report, synthetic_motion

# The circular frequency the program uses for the pseudo-spectra: 6.2831852 / T.
OMEGA_CONSTANT = 6.2831852

GM_NAMES = ["pga", "time_of_pga", "pgv", "time_of_pgv", "pgd", "time_of_pgd", "arias_intensity",
            "d5_75", "d5_95", "cav", "cav5", "bracketed_duration", "rms_acceleration",
            "spectrum_intensity", "predominant_period", "mean_period"]


def write_record(path, values):
    """A Free Type file whose values read back to the same doubles."""
    path.write_text("".join(repr(float(v)) + "\n" for v in values))
    return path


def same_significant(value, text):
    """The value, printed with the six significant digits of _GM.csv and
    _FAS.csv, is the number the report prints (an empty field: None)."""
    if value is None:
        return text == ""
    return text != "" and float(f"{value:.5e}") == float(text)


def read(path, gravity, baseline):
    record = vorsen.read_record(str(path), gravity=gravity)
    return record.corrected(baseline) if baseline else record


@pytest.fixture(scope="module")
def second_motion():
    """A second horizontal component, shorter than the first."""
    return synthetic_motion(1200, 0.01, seed=11)


GM_CASES = [
    # (record, module keywords, vorsen-cli options, gravity, baseline)
    ("motion", {}, [], 980.0, None),
    ("motion", {"bracket_threshold": 0.1}, ["--bracket-threshold", "0.1", "--gravity", "981"],
     981.0, None),
    ("motion", {"method": "newmark", "beta": 1 / 6, "max_dt_over_t": 0.05, "min_period": 0.05,
                "max_period": 3.0, "period_step": 0.05},
     ["--method", "newmark", "--beta", repr(1 / 6), "--max-dt-over-t", "0.05",
      "--min-period", "0.05", "--max-period", "3", "--period-step", "0.05"], 980.0, None),
    ("motion", {}, ["--baseline", "linear"], 980.0, "linear"),
    ("motion", {}, ["--baseline", "parabolic"], 980.0, "parabolic"),
    ("zeros", {}, [], 980.0, None),
]


@pytest.mark.parametrize("name, keywords, options, gravity, baseline", GM_CASES)
def test_ground_motion_parameters_equal_the_report(cli, tmp_path, motion, name, keywords, options,
                                                   gravity, baseline):
    values = motion if name == "motion" else np.zeros(500)
    path = write_record(tmp_path / "quake.txt", values)
    _, rows, stderr = run_cli_report(cli, "gm", [path], tmp_path, *options)
    result = vorsen.ground_motion_parameters(read(path, gravity, baseline), **keywords)
    assert [row[0] for row in result.rows()] == [row[0] for row in rows]
    assert [row[2] for row in result.rows()] == [row[2] for row in rows]
    for attribute, (_, value, _), row in zip(GM_NAMES, result.rows(), rows):
        assert getattr(result, attribute) == value
        assert same_significant(value, row[1]), (attribute, value, row[1])
    # The values left undefined are those vorsen-cli explains.
    assert [f"FILE: quake.txt, {note}" for note in result.notes] == stderr.splitlines()
    if name == "zeros":
        assert result.d5_95 is None and result.mean_period is None and result.husid.size == 0


@pytest.mark.parametrize("keywords, options, gravity, baseline", [
    ({}, [], 980.0, None),
    ({"smoothing_b": 10.0}, ["--smoothing-b", "10", "--gravity", "981"], 981.0, None),
    ({"smoothing_b": 1000.0}, ["--smoothing-b", "1000", "--baseline", "parabolic"], 980.0,
     "parabolic"),
])
def test_fourier_spectrum_equals_the_report(cli, tmp_path, motion, keywords, options, gravity,
                                            baseline):
    path = write_record(tmp_path / "quake.txt", motion)
    _, rows, _ = run_cli_report(cli, "fas", [path], tmp_path, *options)
    result = vorsen.fourier_spectrum(read(path, gravity, baseline), **keywords)
    assert result.frequencies.size == result.amplitudes.size == result.smoothed.size == len(rows)
    columns = (result.frequencies, result.amplitudes, result.smoothed)
    mismatched = [(k, i) for k, row in enumerate(rows) for i, column in enumerate(columns)
                  if not same_significant(float(column[k]), row[i])]
    assert not mismatched, mismatched[:5]


def program_grid(first, end, step):
    """The period grid of the program: period 0, then first, first + step, ...
    by repeated addition while below end."""
    periods = [0.0]
    period = first
    while period < end:
        periods.append(period)
        period = period + step
    return periods


def fixed_text(values):
    return np.vectorize(lambda v: f"{v:.6f}")(values)


@pytest.mark.parametrize("keywords, options, baseline", [
    ({}, [], None),
    ({"damping": [0.2, 0.0, 0.05], "method": "newmark", "gravity": 981.0},
     ["--damping", "20,0,5", "--method", "newmark", "--gravity", "981"], None),
    ({"max_dt_over_t": 0.05}, ["--max-dt-over-t", "0.05", "--baseline", "linear",
                               "--min-period", "0.1", "--max-period", "2"], "linear"),
])
def test_rotd_equals_the_report(cli, tmp_path, motion, second_motion, keywords, options,
                                baseline):
    paths = [write_record(tmp_path / "h1.txt", motion),
             write_record(tmp_path / "h2.txt", second_motion)]
    header, rows, stderr = run_cli_report(cli, "rotd", paths, tmp_path, *options)
    gravity = keywords.get("gravity", 980.0)
    pair = [read(path, gravity, baseline) for path in paths]
    if "--min-period" in options:
        keywords = dict(keywords, periods=program_grid(0.1, 2.0, 0.02))
    result = vorsen.rotd(*pair, **keywords)
    table = np.array(rows)
    np.testing.assert_array_equal(fixed_text(result.periods), table[:, 0])
    for j in range(result.damping.size):
        np.testing.assert_array_equal(fixed_text(result.rotd50_psa[j]), table[:, 1 + 3 * j])
        np.testing.assert_array_equal(fixed_text(result.rotd100_psa[j]), table[:, 2 + 3 * j])
        np.testing.assert_array_equal(result.rotd100_angle[j], table[:, 3 + 3 * j].astype(int))
    assert result.extended
    assert result.extension == "h2.txt extended with zeros from 1200 to 1500 samples"
    assert f"({result.extension})" in header[5]
    assert stderr == f"FILE: h1.txt, {result.extension}\n"


CD_NAMES = ["acceleration", "velocity", "displacement", "yield_acceleration", "reduction_factor"]


@pytest.mark.parametrize("keywords, options, gravity, baseline", [
    ({}, [], 980.0, None),
    ({"ductility": [8, 1.5, 8], "post_yield_ratio": 0.05, "damping": 0.02},
     ["--ductility", "8,1.5", "--post-yield-ratio", "0.05", "--damping", "2"], 980.0, None),
    ({"ductility": [20, 3, 1.2, 5], "max_dt_over_t": 0.05, "gravity": 981.0},
     ["--ductility", "20,3,1.2,5", "--max-dt-over-t", "0.05", "--gravity", "981",
      "--baseline", "linear"], 981.0, "linear"),
])
def test_constant_ductility_equals_the_report(cli, tmp_path, motion, keywords, options, gravity,
                                              baseline):
    path = write_record(tmp_path / "quake.txt", motion)
    _, rows, stderr = run_cli_report(cli, "cd", [path], tmp_path, *options)
    result = vorsen.constant_ductility(read(path, gravity, baseline), **keywords)
    assert not result.failed.any() and result.messages == [] and stderr == ""
    table = np.array(rows)
    assert table.shape == (result.periods.size, 1 + 5 * result.ductility.size)
    np.testing.assert_array_equal(fixed_text(result.periods), table[:, 0])
    for t in range(result.ductility.size):
        for k, name in enumerate(CD_NAMES):
            np.testing.assert_array_equal(fixed_text(getattr(result, name)[t]),
                                          table[:, 1 + 5 * t + k], err_msg=name)


@pytest.mark.parametrize("command", ["rotd", "cd"])
def test_rotd_and_ductility_spectra_are_the_report_bits(cli, tmp_path, motion, second_motion,
                                                        command):
    """As for the response spectra: scaled by 2**50 the values printed with six
    decimals read back to the engine's doubles (a linear oscillator scales
    exactly by a power of two, and a ductility is a ratio)."""
    scale = 2.0**50
    paths = [write_record(tmp_path / "h1.txt", motion),
             write_record(tmp_path / "h2.txt", second_motion)]
    options = ["--scale", repr(scale), "--max-period", "3"]
    grid = program_grid(0.02, 3.0, 0.02)
    if command == "rotd":
        _, rows, _ = run_cli_report(cli, "rotd", paths, tmp_path, *options, "--damping", "2,5")
        pair = [vorsen.read_record(str(p), scale=scale) for p in paths]
        result = vorsen.rotd(*pair, damping=[0.02, 0.05], periods=grid)
        values = np.concatenate([result.rotd50_psa, result.rotd100_psa])
        printed = np.array(rows, dtype=float)[:, [1, 4, 2, 5]].T
    else:
        _, rows, _ = run_cli_report(cli, "cd", paths[:1], tmp_path, *options)
        record = vorsen.read_record(str(paths[0]), scale=scale)
        result = vorsen.constant_ductility(record, periods=grid)
        values = np.concatenate([getattr(result, name) for name in CD_NAMES[:4]])
        printed = np.array(rows, dtype=float)[:, 1:].reshape(len(grid), 3, 5)[:, :, :4]
        printed = printed.transpose(2, 1, 0).reshape(12, len(grid))
    exact = np.abs(values) > 2.0**33
    assert exact.sum() > 0.9 * values.size
    np.testing.assert_array_equal(values[exact], printed[exact])


@pytest.mark.parametrize("a0, dt, count, gravity", [
    (0.2, 0.01, 1001, 980.0),
    (0.05, 0.005, 300, 981.0),  # at the bracketing threshold itself
])
def test_constant_acceleration_gives_the_closed_forms(a0, dt, count, gravity):
    duration = (count - 1) * dt
    result = vorsen.ground_motion_parameters(np.full(count, a0), dt=dt, gravity=gravity)
    a = a0 * gravity  # cm/s²
    expected = {
        "pga": a0, "time_of_pga": 0.0,
        "pgv": a * duration, "time_of_pgv": duration,
        "pgd": a * duration**2 / 2, "time_of_pgd": duration,
        # pi a^2 T / (2 g) in m/s
        "arias_intensity": math.pi * (a / 100) ** 2 * duration / (2 * gravity / 100),
        "d5_75": 0.7 * duration, "d5_95": 0.9 * duration,
        "cav": a * duration, "cav5": a * count * dt,  # CAV5 sums the samples
        "bracketed_duration": duration, "rms_acceleration": a0,
    }
    for name, value in expected.items():
        assert getattr(result, name) == pytest.approx(value, rel=1e-12, abs=1e-12), name
    np.testing.assert_allclose(result.husid, np.arange(count) / (count - 1), rtol=1e-12,
                               atol=1e-15)
    assert result.notes == []


def test_a_sine_gives_its_period_and_an_impulse_a_flat_spectrum():
    dt, count, k = 0.01, 1024, 40
    frequency = k / (count * dt)  # on a bin: 3.90625 Hz
    t = np.arange(count) * dt
    sine = 0.1 * np.sin(2 * np.pi * frequency * t)
    spectrum = vorsen.fourier_spectrum(sine, dt=dt)
    np.testing.assert_allclose(spectrum.frequencies, np.arange(1, count // 2 + 1) / (count * dt),
                               rtol=1e-15)
    # |X_k| dt = A N dt / 2 at the sine's bin, nothing elsewhere.
    assert spectrum.amplitudes[k - 1] == pytest.approx(0.1 * 980 * count * dt / 2, rel=1e-10)
    assert np.delete(spectrum.amplitudes, k - 1).max() < 1e-9 * spectrum.amplitudes[k - 1]
    parameters = vorsen.ground_motion_parameters(sine, dt=dt)
    assert parameters.mean_period == pytest.approx(1 / frequency, rel=1e-12)
    assert parameters.predominant_period == pytest.approx(1 / frequency, abs=0.02)
    # An impulse has the same amplitude at every frequency; smoothing keeps it.
    impulse = np.zeros(1500)
    impulse[0] = 0.5
    flat = vorsen.fourier_spectrum(impulse, dt=0.02, smoothing_b=20, gravity=981.0)
    assert flat.frequencies.size == 1024  # zero-padded to 2048 samples
    np.testing.assert_allclose(flat.amplitudes, 0.5 * 981 * 0.02, rtol=1e-12)
    np.testing.assert_allclose(flat.smoothed, 0.5 * 981 * 0.02, rtol=1e-9)


def test_husid_function_gives_the_significant_durations(motion):
    result = vorsen.ground_motion_parameters(motion, dt=0.01)
    husid = result.husid
    assert husid.size == motion.size and husid[0] == 0 and husid[-1] == 1
    assert np.all(np.diff(husid) >= 0)
    t = np.arange(motion.size) * 0.01
    t5, t75, t95 = np.interp([0.05, 0.75, 0.95], husid, t)
    assert result.d5_75 == pytest.approx(t75 - t5, rel=1e-12)
    assert result.d5_95 == pytest.approx(t95 - t5, rel=1e-12)
    cumulative = np.concatenate([[0], np.cumsum((motion[1:] ** 2 + motion[:-1] ** 2) / 2 * 0.01)])
    np.testing.assert_allclose(husid, cumulative / cumulative[-1], rtol=1e-12, atol=1e-15)
    assert result.arias_intensity == pytest.approx(math.pi / (2 * 9.8) * 9.8**2 * cumulative[-1],
                                                   rel=1e-12)


def test_records_and_arrays_are_measured_alike(motion):
    record = vorsen.Record(motion, 0.01, gravity=981.0)
    from_record = vorsen.ground_motion_parameters(record)
    from_array = vorsen.ground_motion_parameters(motion, dt=0.01, gravity=981.0)
    assert from_record.rows() == from_array.rows()
    np.testing.assert_array_equal(from_record.husid, from_array.husid)
    assert vorsen.ground_motion_parameters(record, gravity=981.0).rows() == from_record.rows()
    # A corrected record is measured on its corrected series.
    corrected = record.corrected("linear")
    measured = vorsen.ground_motion_parameters(corrected)
    assert measured.pgv == np.max(np.abs(corrected.velocity))
    assert measured.pgd == np.max(np.abs(corrected.displacement))
    assert measured.pgv < from_record.pgv
    for make in (lambda m, **k: vorsen.fourier_spectrum(m, **k).smoothed,
                 lambda m, **k: vorsen.rotd(m, m, **k).rotd50_sd,
                 lambda m, **k: vorsen.constant_ductility(m, periods=[0.1, 1.0], **k).velocity):
        np.testing.assert_array_equal(make(vorsen.Record(motion, 0.01)), make(motion, dt=0.01))


def test_rotd_of_one_direction_and_of_a_diagonal(motion):
    """The peaks at 0 and 90 degrees are the components' own bit for bit; a
    record along the diagonal peaks sqrt(2) times higher at 45 degrees."""
    damping = [0.0, 0.05]
    single = vorsen.response_spectrum(motion, dt=0.01, damping=damping)
    zeros = np.zeros_like(motion)
    along_first = vorsen.rotd(motion, zeros, dt=0.01, damping=damping)
    along_second = vorsen.rotd(zeros, motion, dt=0.01, damping=damping)
    for result, angle in ((along_first, 0), (along_second, 90)):
        np.testing.assert_array_equal(result.rotd100_sd, single.sd)
        np.testing.assert_array_equal(result.rotd100_psa, single.psa)
        assert np.all(result.rotd100_angle == angle)
        # The median of |cos| over the whole degrees 0 ... 179.
        median = np.sort(np.abs(np.cos(np.radians(np.arange(180)))))[89:91].mean()
        np.testing.assert_allclose(result.rotd50_sd, median * single.sd, rtol=1e-12)
    diagonal = vorsen.rotd(motion, motion, dt=0.01, damping=damping)
    np.testing.assert_allclose(diagonal.rotd100_sd, math.sqrt(2) * single.sd, rtol=1e-12)
    np.testing.assert_allclose(diagonal.rotd100_psa, math.sqrt(2) * single.psa, rtol=1e-12)
    assert np.all(diagonal.rotd100_angle == 45)
    assert not diagonal.extended and diagonal.extension is None


def test_rotd_does_not_depend_on_the_orientation(motion, second_motion):
    """Turning the pair by 30 degrees turns every peak by 30 degrees: RotD50 and
    RotD100 stay, the RotD100 angle moves by 30."""
    h1 = motion[:1200]
    h2 = second_motion
    phi = np.radians(30)
    turned1 = h1 * np.cos(phi) - h2 * np.sin(phi)
    turned2 = h1 * np.sin(phi) + h2 * np.cos(phi)
    damping = [0.02, 0.1]
    result = vorsen.rotd(h1, h2, dt=0.01, damping=damping)
    turned = vorsen.rotd(turned1, turned2, dt=0.01, damping=damping)
    np.testing.assert_allclose(turned.rotd50_sd, result.rotd50_sd, rtol=1e-12)
    np.testing.assert_allclose(turned.rotd100_sd, result.rotd100_sd, rtol=1e-12)
    np.testing.assert_allclose(turned.rotd100_psa, result.rotd100_psa, rtol=1e-12)
    moved = (result.rotd100_angle + 30) % 180
    assert np.mean(turned.rotd100_angle == moved) > 0.95  # near ties may pick a neighbour
    assert np.all(result.rotd50_sd <= result.rotd100_sd)
    # PSA = omega^2 SD / g; the largest peak is at least each component's own.
    omega = OMEGA_CONSTANT / result.periods[1:]
    np.testing.assert_array_equal(result.rotd100_psa[:, 1:],
                                  (omega * omega) * result.rotd100_sd[:, 1:] / 980.0)
    for component in (h1, h2):
        single = vorsen.response_spectrum(component, dt=0.01, damping=damping)
        assert np.all(result.rotd100_sd >= single.sd)


def test_rotd_extends_the_shorter_record_with_zeros(motion, second_motion):
    padded = np.concatenate([second_motion, np.zeros(300)])
    extended = vorsen.rotd(second_motion, motion, dt=0.01, periods=[0.0, 0.2, 1.0])
    same = vorsen.rotd(padded, motion, dt=0.01, periods=[0.0, 0.2, 1.0])
    assert extended.extended
    assert extended.extension == "h1 extended with zeros from 1200 to 1500 samples"
    assert not same.extended
    for name in ["rotd50_psa", "rotd100_psa", "rotd50_sd", "rotd100_sd", "rotd100_angle"]:
        np.testing.assert_array_equal(getattr(extended, name), getattr(same, name))
    assert extended.rotd100_angle.dtype.kind == "i"


def test_constant_ductility_invariants(motion):
    ductility = [1.5, 4, 10]
    result = vorsen.constant_ductility(motion, dt=0.01, ductility=ductility[::-1],
                                       post_yield_ratio=0.1, damping=0.03)
    np.testing.assert_array_equal(result.ductility, ductility)
    assert result.damping == 0.03 and result.post_yield_ratio == 0.1
    assert result.acceleration.shape == (3, result.periods.size) == (3, 301)
    # Period 0: the rigid oscillator.
    peak = np.max(np.abs(motion))
    np.testing.assert_array_equal(result.acceleration[:, 0], peak)
    np.testing.assert_array_equal(result.yield_acceleration[:, 0], peak)
    np.testing.assert_array_equal(result.reduction_factor[:, 0], 1)
    np.testing.assert_array_equal(result.displacement[:, 0], 0)
    # Each target reached within 0.1 %, with a strength below the elastic one.
    targets = np.array(ductility)[:, None]
    np.testing.assert_allclose(result.achieved_ductility[:, 1:], np.broadcast_to(targets, (3, 300)),
                               rtol=1e-3)
    assert np.all(result.reduction_factor[:, 1:] >= 1)
    # u_max = mu u_y, u_y = f_y / k = yield acceleration g / omega^2.
    omega = OMEGA_CONSTANT / result.periods[1:]
    yield_displacement = result.yield_acceleration[:, 1:] * 980.0 / (omega * omega)
    np.testing.assert_allclose(result.displacement[:, 1:],
                               result.achieved_ductility[:, 1:] * yield_displacement, rtol=1e-9)
    # R_y f_y is the elastic strength: the average-acceleration oscillator's PSA.
    elastic = vorsen.response_spectrum(motion, dt=0.01, damping=0.03, method="newmark")
    np.testing.assert_allclose(result.reduction_factor * result.yield_acceleration,
                               np.broadcast_to(elastic.psa, (3, 301)), rtol=1e-10)


def test_constant_ductility_points_without_a_strength_are_nan_and_failed(motion):
    """So large a record that the oscillators overflow: nothing is found, and
    every period says so, as vorsen-cli cd does."""
    result = vorsen.constant_ductility(motion * 1e305, dt=0.01, periods=[0.0, 0.1, 2.0],
                                       ductility=[3, 2])
    np.testing.assert_array_equal(result.failed, [[False, True, True]] * 2)
    assert result.failed.dtype == np.bool_
    for name in CD_NAMES + ["achieved_ductility"]:
        assert np.all(np.isnan(getattr(result, name)[:, 1:])), name
    assert result.messages == ["Error calculation : Ductility: 2  Period :0.1",
                               "Error calculation : Ductility: 2  Period :2"]


@pytest.mark.parametrize("analyse, samples", [
    # Long enough that the analysis alone takes well over 0.1 s on a fast core.
    (lambda m: vorsen.rotd(m, m[::-1], dt=0.005, damping=np.arange(1, 9) * 0.02), 36000),
    (lambda m: vorsen.constant_ductility(m, dt=0.005, periods=np.linspace(0.05, 3, 100),
                                         ductility=[2, 4]), 12000),
], ids=["rotd", "cd"])
def test_the_analyses_run_without_the_gil(analyse, samples):
    """While one thread analyses, another keeps running Python."""
    motion = synthetic_motion(samples, 0.005, seed=5)
    start = time.perf_counter()
    analyse(motion)
    alone = time.perf_counter() - start
    done = threading.Event()
    worker = threading.Thread(target=lambda: (analyse(motion), done.set()))
    gaps = []
    last = time.perf_counter()
    worker.start()
    while not done.is_set():
        now = time.perf_counter()
        gaps.append(now - last)
        last = now
    worker.join()
    assert alone > 0.1
    assert max(gaps) < 0.5 * alone, (max(gaps), alone)
