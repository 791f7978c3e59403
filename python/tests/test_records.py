"""Records read from files and made from arrays, and their baseline correction."""

import gc
import subprocess

import numpy as np
import pytest

import vorsen
from conftest import SOURCE_DIR


def test_peer_file_gives_its_record_and_header():
    record = vorsen.read_record(str(SOURCE_DIR / "examples" / "synthetic-quake.AT2"))
    assert record.name == "synthetic-quake.AT2"
    assert record.dt == 0.01
    assert len(record) == record.acceleration.size == 2000
    assert record.metadata == {
        "format": "PEER NGA", "station": "Vorsen Example Station", "component": "90",
        "event_time": "3/4/2018", "source_units": "g", "stated_peak": ""}
    assert record.acceleration[0] == 1.3005554e-03
    assert record.baseline is None
    # The same motion as the example's one-column text file.
    text = vorsen.read_record(str(SOURCE_DIR / "examples" / "synthetic-quake.txt"))
    assert text.metadata["format"] == "Free Type"
    # (the text file holds six decimals)
    np.testing.assert_allclose(text.acceleration, record.acceleration, rtol=0, atol=5.1e-7)


def test_free_type_layout_options(tmp_path, motion):
    plain = tmp_path / "plain.txt"
    plain.write_text("".join(f"{v!r}\n" for v in motion))
    laid_out = tmp_path / "laid-out.txt"
    laid_out.write_text("header one\nheader two\n" +
                        "".join(f"{i * 0.02!r}  {v * 1000!r}\n" for i, v in enumerate(motion)))
    reference = vorsen.read_record(str(plain), dt=0.02)
    record = vorsen.read_record(str(laid_out), format="free", dt=0.02, scale=0.001, skip=2,
                                delimiter="space", column=2)
    assert record.dt == 0.02
    np.testing.assert_array_equal(record.acceleration, motion * 1000 * 0.001)
    np.testing.assert_allclose(record.acceleration, reference.acceleration, rtol=1e-15)
    # Velocity in cm/s: the trapezoidal area of a g-series times the gravity.
    heavy = vorsen.read_record(str(plain), gravity=2 * 980.0)
    light = vorsen.read_record(str(plain))
    np.testing.assert_allclose(heavy.velocity, 2 * light.velocity, rtol=1e-12, atol=1e-12)
    steady = vorsen.Record(np.full(101, 0.5), 0.01)
    np.testing.assert_allclose(steady.velocity[-1], 0.5 * 980.0 * 1.0, rtol=1e-12)
    np.testing.assert_allclose(steady.displacement[-1], 0.5 * 0.5 * 980.0 * 1.0, rtol=1e-10)


def test_arrays_are_read_only_views_that_keep_their_record(motion):
    record = vorsen.Record(motion, 0.01, name="made")
    first, second = record.acceleration, record.acceleration
    assert not first.flags.owndata and not first.flags.writeable
    assert np.shares_memory(first, second)
    assert first.dtype == np.float64 and first.flags.c_contiguous
    with pytest.raises(ValueError):
        first[0] = 1.0
    velocity = record.velocity
    del record, first, second
    gc.collect()
    _ = [vorsen.Record(np.ones(len(motion)), 0.01) for _ in range(5)]  # reuse freed memory
    expected = vorsen.Record(motion, 0.01).velocity
    np.testing.assert_array_equal(velocity, expected)


@pytest.mark.parametrize("method", ["linear", "parabolic"])
def test_corrected_record_is_new_and_removes_the_drift(method):
    t = np.arange(1500) * 0.01
    motion = 0.2 * np.sin(2 * np.pi * 1.5 * t) * np.sin(np.pi * t / 15) ** 2 + 0.002
    record = vorsen.Record(motion, 0.01, name="drift")
    before = record.acceleration.copy()
    corrected = record.corrected(method)
    assert corrected.baseline == method and record.baseline is None
    np.testing.assert_array_equal(record.acceleration, before)
    assert corrected.name == "drift" and corrected.dt == 0.01
    drift = abs(record.velocity[-1])
    assert drift > 25  # cm/s: the 0.002 g offset over 15 s
    if method == "linear":
        assert abs(corrected.velocity[-1]) < 1e-9 * drift
        assert np.max(np.abs(corrected.acceleration)) == pytest.approx(np.max(np.abs(motion)),
                                                                      rel=1e-12)
    else:
        assert abs(corrected.velocity[-1]) < 0.2 * drift
    assert np.max(np.abs(corrected.displacement)) < 0.2 * np.max(np.abs(record.displacement))
    # Correcting a corrected record starts again from the uncorrected series.
    again = corrected.corrected(method)
    np.testing.assert_array_equal(again.acceleration, corrected.acceleration)


def test_a_file_of_several_components_gives_a_record_each(cli, tmp_path):
    path = SOURCE_DIR / "tests" / "import" / "fixtures" / "20200102_030405_TST1_20.V2A"
    records = vorsen.read_records(str(path))
    assert [r.metadata["component"] for r in records] == ["S16W", "S74E", "Up"]
    assert [r.name for r in records] == [f"20200102_030405_TST1_20-{c}.V2A"
                                         for c in ("S16W", "S74E", "Up")]
    with pytest.raises(ValueError, match=r"holds 3 records .*: read them with read_records$"):
        vorsen.read_record(str(path))
    # Samples in mm/s² become g by the gravity given.
    assert records[0].metadata["source_units"] == "mm/s²"
    heavier = vorsen.read_records(str(path), gravity=981.0)
    np.testing.assert_allclose(heavier[0].acceleration * 981.0, records[0].acceleration * 980.0,
                               rtol=1e-15)
    # Each component's spectra are those of its vorsen-cli report.
    subprocess.run([cli, "rs", str(path), "--out", str(tmp_path)], check=True,
                   capture_output=True)
    for record in records:
        report = tmp_path / (record.name.rsplit(".", 1)[0] + "_RS.csv")
        assert report.exists()
        result = vorsen.response_spectrum(record)
        text = report.read_text().splitlines()
        first_row = next(i for i, line in enumerate(text) if line.startswith("Period[sec],")) + 1
        psa = [float(line.split(",")[5]) for line in text[first_row:] if line]
        np.testing.assert_allclose(result.psa[0], psa, rtol=0, atol=5.1e-7)
