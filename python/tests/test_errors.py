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
                 lambda: vorsen.response_spectrum(values, dt=0.01),
                 lambda: vorsen.ground_motion_parameters(values, dt=0.01),
                 lambda: vorsen.fourier_spectrum(values, dt=0.01),
                 lambda: vorsen.constant_ductility(values, dt=0.01)):
        with pytest.raises(ValueError) as error:
            make()
        assert str(error.value) == message
    # rotd names the component.
    for first, second, name in ((values, MOTION, "h1"), (MOTION, values, "h2")):
        with pytest.raises(ValueError) as error:
            vorsen.rotd(first, second, dt=0.01)
        assert str(error.value) == message.replace("acceleration", name, 1)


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


THRESHOLD_REFUSAL = "The bracketed duration threshold must be a number greater than 0 g!"
SMOOTHING_REFUSAL = ("The Konno-Ohmachi smoothing b must be a number greater than 0 and at most "
                     "1000!")
GRAVITY_OF_RECORD = ("gravity is the record's (981 cm/s^2, its velocity and displacement were "
                     "integrated with it): pass gravity only with an acceleration array, or read "
                     "the record with it")
RECORD = vorsen.Record(MOTION, 0.01)


@pytest.mark.parametrize("call, message", [
    (lambda: vorsen.ground_motion_parameters(MOTION, dt=0.01, bracket_threshold=0.0),
     THRESHOLD_REFUSAL),
    (lambda: vorsen.ground_motion_parameters(MOTION, dt=0.01, bracket_threshold=float("inf")),
     THRESHOLD_REFUSAL),
    (lambda: vorsen.ground_motion_parameters(MOTION, dt=0.01, bracket_threshold=float("nan")),
     THRESHOLD_REFUSAL),
    (lambda: vorsen.ground_motion_parameters(MOTION),
     "dt (s) is needed with an acceleration array"),
    (lambda: vorsen.ground_motion_parameters(RECORD, dt=0.01),
     "dt is given by the record: pass dt only with an acceleration array"),
    (lambda: vorsen.ground_motion_parameters(MOTION, dt=0.01, gravity=0.0),
     "Gravitational acceleration must be greater than zero! "),
    (lambda: vorsen.ground_motion_parameters(vorsen.Record(MOTION, 0.01, gravity=981.0),
                                             gravity=980.0), GRAVITY_OF_RECORD),
    (lambda: vorsen.ground_motion_parameters(MOTION, dt=0.01, method="wilson"),
     'method takes exact or newmark, not "wilson"'),
    (lambda: vorsen.ground_motion_parameters(MOTION, dt=0.01, min_period=7.0),
     "Max. Period must be greater than Min. Period! "),
    (lambda: vorsen.ground_motion_parameters(MOTION, dt=0.01, method="newmark", beta=0.0),
     "Newmark's Beta must not be zero!"),
    (lambda: vorsen.ground_motion_parameters(MOTION, dt=0.01, min_period=1e-9),
     "The spectrum measures of the record acceleration are not computed: the period 1E-9 s is "
     "too short for the time step!"),
    (lambda: vorsen.ground_motion_parameters(MOTION * 1e300, dt=0.01),
     "A ground-motion parameter of the record acceleration is not a finite number: its "
     "parameters are not computed!"),
    (lambda: vorsen.fourier_spectrum(MOTION, dt=0.01, smoothing_b=0.0), SMOOTHING_REFUSAL),
    (lambda: vorsen.fourier_spectrum(MOTION, dt=0.01, smoothing_b=1000.5), SMOOTHING_REFUSAL),
    (lambda: vorsen.fourier_spectrum(MOTION, dt=0.01, smoothing_b=float("nan")),
     SMOOTHING_REFUSAL),
    (lambda: vorsen.fourier_spectrum(vorsen.Record(MOTION, 0.01, gravity=981.0), gravity=1.0),
     GRAVITY_OF_RECORD),
    (lambda: vorsen.fourier_spectrum(MOTION, dt=0.0),
     "dt must be a finite number of seconds greater than zero, not 0"),
    (lambda: vorsen.rotd(RECORD, vorsen.Record(MOTION, 0.02)),
     "The two components have different time steps (0.01 s and 0.02 s): no RotD spectra!"),
    (lambda: vorsen.rotd(RECORD, MOTION, dt=0.01),
     "dt is given by the record: pass dt only with an acceleration array"),
    (lambda: vorsen.rotd(MOTION, MOTION), "dt (s) is needed with an acceleration array"),
    (lambda: vorsen.rotd(MOTION, MOTION, dt=0.01, damping=[0.05, 1.0]),
     "Damping Ratio must be less than 1!"),
    (lambda: vorsen.rotd(MOTION, MOTION, dt=0.01, damping=-1.0),
     "Damping Ratio must be greater than -100%!"),
    (lambda: vorsen.rotd(MOTION, MOTION, dt=0.01, periods=[1e-9]),
     "Period 1E-9 is too short for the time step 0.01: the oscillator cannot be integrated!"),
    (lambda: vorsen.rotd(MOTION, MOTION, dt=0.01, method="newmark", gamma=float("nan")),
     '"nan" is not a valid floating number!'),
    (lambda: vorsen.constant_ductility(MOTION, dt=0.01, ductility=1.0),
     "Ductility must be greater than 1!"),
    (lambda: vorsen.constant_ductility(MOTION, dt=0.01, ductility=[2, 20.5]),
     "Ductility must not be greater than 20!"),
    (lambda: vorsen.constant_ductility(MOTION, dt=0.01, ductility=[2, 3, 4, 5, 6]),
     "At most 4 ductility values can be computed at once!"),
    (lambda: vorsen.constant_ductility(MOTION, dt=0.01, ductility=[]), "ductility is empty"),
    (lambda: vorsen.constant_ductility(MOTION, dt=0.01, ductility=[2, np.nan]),
     "ductility holds a value that is not a finite number: nan at index 1"),
    (lambda: vorsen.constant_ductility(MOTION, dt=0.01, post_yield_ratio=1.0),
     "Post-yield stiffness ratio must be at least 0 and less than 1!"),
    (lambda: vorsen.constant_ductility(MOTION, dt=0.01, post_yield_ratio=-0.1),
     "Post-yield stiffness ratio must be at least 0 and less than 1!"),
    (lambda: vorsen.constant_ductility(MOTION, dt=0.01, damping=[0.02, 0.05]),
     "damping takes one value for constant-ductility spectra, not 2"),
    (lambda: vorsen.constant_ductility(MOTION, dt=0.01, damping=1.0),
     "Damping Ratio must be less than 1!"),
    (lambda: vorsen.constant_ductility(MOTION, dt=0.01, damping=-2.0),
     "Damping Ratio must be greater than -100%!"),
    (lambda: vorsen.constant_ductility(MOTION, dt=0.01, max_dt_over_t=0.0),
     "Maximum dt/T  must be greater than zero! "),
    (lambda: vorsen.constant_ductility(np.zeros(100), dt=0.01),
     "The record's accelerations are all zero: no oscillator yields, there is no "
     "constant-ductility spectrum!"),
    (lambda: vorsen.constant_ductility(MOTION, dt=0.01, periods=[0.1, 0.0]),
     "periods must be greater than zero (only the first may be 0), not 0 at index 1"),
])
def test_bad_measure_inputs_are_refused(call, message):
    with pytest.raises(ValueError) as error:
        call()
    assert str(error.value) == message


@pytest.mark.parametrize("count", [1, 2])
def test_the_shortest_records_are_measured_without_a_crash(count):
    motion = np.full(count, 0.1)
    parameters = vorsen.ground_motion_parameters(motion, dt=0.01)
    assert parameters.pga == 0.1
    # One sample has no energy: no Husid function.
    assert parameters.husid.size == (0 if count == 1 else count)
    spectrum = vorsen.fourier_spectrum(motion, dt=0.01)
    assert spectrum.frequencies.size == spectrum.smoothed.size == count - 1
    assert vorsen.rotd(motion, motion[:1], dt=0.01).rotd100_psa.shape == (1, 301)
    assert vorsen.constant_ductility(motion, dt=0.01).reduction_factor.shape == (3, 301)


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
