"""Every refusal is a ValueError with the program's text, and no crash."""

import numpy as np
import pytest

import vorsen
from conftest import SOURCE_DIR

MOTION = np.sin(np.arange(400) * 0.3) * 0.1

SPECTRUM_ERRORS = [
    ({"damping": 1.0}, "Damping Ratio must be less than 1!"),
    ({"damping": [0.05, 2.5]}, "Damping Ratio must be less than 1!"),
    ({"damping": -1.0}, "Damping Ratio must be greater than -100%!"),
    ({"damping": []}, "damping is empty"),
    ({"damping": [np.nan]}, "damping holds a value that is not a finite number: nan at index 0"),
    ({"damping": "5"}, "damping must hold real numbers, not values of type <U1"),
    ({"max_dt_over_t": 0.0}, "Maximum dt/T  must be greater than zero! "),
    ({"max_dt_over_t": float("inf")}, '"inf" is not a valid floating number!'),
    ({"gravity": -980.0}, "Gravitational acceleration must be greater than zero! "),
    ({"gravity": float("nan")}, '"nan" is not a valid floating number!'),
    ({"method": "newmark", "beta": 0.0}, "Newmark's Beta must not be zero!"),
    ({"method": "newmark", "gamma": float("nan")}, '"nan" is not a valid floating number!'),
    ({"method": "wilson"}, 'method takes exact or newmark, not "wilson"'),
    ({"periods": []}, "periods is empty"),
    ({"periods": [0.1, -0.2]},
     "periods must be greater than zero (only the first may be 0), not -0.2 at index 1"),
    ({"periods": [0.1, 0.0]},
     "periods must be greater than zero (only the first may be 0), not 0 at index 1"),
    ({"periods": [[0.1, 0.2]]},
     "periods must be a one-dimensional array, not one of shape (1, 2)"),
    ({"periods": [1e-9]},
     "Period 1E-9 is too short for the time step 0.01: the oscillator cannot be integrated!"),
]


@pytest.mark.parametrize("keywords, message", SPECTRUM_ERRORS)
def test_bad_settings_are_refused(keywords, message):
    with pytest.raises(ValueError) as error:
        vorsen.response_spectrum(MOTION, dt=0.01, **keywords)
    assert str(error.value) == message


ARRAY_ERRORS = [
    ([], "acceleration is empty"),
    ([0.1, np.inf], "acceleration holds a value that is not a finite number: inf at index 1"),
    ([0.1, 0.2, np.nan], "acceleration holds a value that is not a finite number: nan at index 2"),
    (np.zeros((3, 2)), "acceleration must be a one-dimensional array, not one of shape (3, 2)"),
    (np.float64(0.1), "acceleration must be a one-dimensional array, not one of shape ()"),
    (np.array([True, False]), "acceleration must hold real numbers, not values of type bool"),
    (np.array([1 + 1j]), "acceleration must hold real numbers, not values of type complex128"),
    (["0.1", "0.2"], "acceleration must hold real numbers, not values of type <U3"),
    ([0.1, None], "acceleration must hold real numbers, not values of type object"),
]


@pytest.mark.parametrize("values, message", ARRAY_ERRORS)
def test_bad_arrays_are_refused(values, message):
    for make in (lambda: vorsen.Record(values, 0.01),
                 lambda: vorsen.response_spectrum(values, dt=0.01)):
        with pytest.raises(ValueError) as error:
            make()
        assert str(error.value) == message


@pytest.mark.parametrize("call, message", [
    (lambda: vorsen.Record(MOTION, 0.0),
     "dt must be a finite number of seconds greater than zero, not 0"),
    (lambda: vorsen.Record(MOTION, float("nan")),
     "dt must be a finite number of seconds greater than zero, not nan"),
    (lambda: vorsen.Record(MOTION, 0.01, gravity=0.0),
     "Gravitational acceleration must be greater than zero! "),
    (lambda: vorsen.response_spectrum(MOTION),
     "dt (s) is needed with an acceleration array"),
    (lambda: vorsen.response_spectrum(MOTION, dt=-0.01),
     "dt must be a finite number of seconds greater than zero, not -0.01"),
    (lambda: vorsen.response_spectrum(vorsen.Record(MOTION, 0.01), dt=0.01),
     "dt is given by the record: pass dt only with an acceleration array"),
    (lambda: vorsen.Record(MOTION, 0.01).corrected("cubic"),
     'method takes linear or parabolic, not "cubic"'),
    (lambda: vorsen.Record([0.1], 0.01).corrected("linear"), "Base Line Correction Failed!"),
    (lambda: vorsen.Record(np.zeros(50), 0.01).corrected("linear"),
     "Base Line Correction Failed!"),
])
def test_bad_records_are_refused(call, message):
    with pytest.raises(ValueError) as error:
        call()
    assert str(error.value) == message


AT2 = str(SOURCE_DIR / "examples" / "synthetic-quake.AT2")


@pytest.mark.parametrize("keywords, message", [
    ({"format": "sac"},
     'format takes auto, free, peer, knet, cosmos, esm, smc, geonet, not "sac"'),
    ({"format": "peer", "dt": 0.02},
     "dt, scale, skip, delimiter and column describe a Free Type file; "
     "a PEER NGA file states its own layout"),
    ({"format": "peer", "column": 2},
     "dt, scale, skip, delimiter and column describe a Free Type file; "
     "a PEER NGA file states its own layout"),
    ({"format": "free"},
     "synthetic-quake.AT2 is a PEER NGA record: use --format peer (or auto)."),
    ({"skip": 101}, "skip takes a whole number from 0 to 100, not 101"),
    ({"column": 0}, "column takes a whole number from 1 to 100, not 0"),
    ({"delimiter": "tab"}, 'delimiter takes comma or space, not "tab"'),
    ({"dt": 0.0}, "dt must be a finite number of seconds greater than zero, not 0"),
    ({"scale": float("inf")}, "scale must be a finite number, not inf"),
    ({"gravity": 0.0}, "Gravitational acceleration must be greater than zero! "),
])
def test_bad_read_options_are_refused(keywords, message):
    with pytest.raises(ValueError) as error:
        vorsen.read_record(AT2, **keywords)
    assert str(error.value) == message


def test_unreadable_files_are_refused_with_the_readers_warning(tmp_path):
    with pytest.raises(ValueError, match=r'^FILE : missing.txt , ERROR: Cannot open file ".*missing.txt"'):
        vorsen.read_record(str(tmp_path / "missing.txt"))
    bad = tmp_path / "bad.txt"
    bad.write_text("0.1\n0.2\nabc\n")
    with pytest.raises(ValueError, match=r"^FILE: bad.txt. ERROR Line: 3."):
        vorsen.read_record(str(bad))
    empty = tmp_path / "empty.txt"
    empty.write_text("")
    with pytest.raises(ValueError, match=r"^FILE: empty.txt"):
        vorsen.read_record(str(empty))
    with pytest.raises(ValueError, match=r"^FILE : folder , ERROR: Cannot open file"):
        (tmp_path / "folder").mkdir()
        vorsen.read_record(str(tmp_path / "folder"))
