"""Shared fixtures: the build's vorsen-cli and records this suite writes itself."""

import os
import pathlib
import subprocess

import numpy as np
import pytest

import vorsen

SOURCE_DIR = pathlib.Path(os.environ.get("VORSEN_SOURCE_DIR", pathlib.Path(__file__).parents[2]))


def synthetic_motion(count, dt, seed=7):
    """Band-limited noise under a rise-plateau-decay envelope, peak 0.3 g, with
    a small offset so that a baseline correction has a drift to remove."""
    rng = np.random.default_rng(seed)
    t = np.arange(count) * dt
    noise = rng.standard_normal(count)
    kernel = np.exp(-np.arange(40) / 8.0) * np.cos(np.arange(40) * 0.9)
    motion = np.convolve(noise, kernel, mode="same")
    envelope = np.minimum(t / (0.15 * t[-1]), 1.0) * np.exp(-np.maximum(t - 0.5 * t[-1], 0) / (0.2 * t[-1]))
    motion = 0.3 * motion * envelope / np.max(np.abs(motion * envelope))
    return motion + 0.002


@pytest.fixture(scope="session")
def motion():
    return synthetic_motion(1500, 0.01)


@pytest.fixture(scope="session")
def motion_file(tmp_path_factory, motion):
    """A Free Type file of the motion: one value a line, written so that each
    value reads back to the same double."""
    path = tmp_path_factory.mktemp("records") / "quake.txt"
    path.write_text("".join(repr(float(v)) + "\n" for v in motion))
    return path


@pytest.fixture(scope="session")
def cli():
    path = os.environ.get("VORSEN_CLI", str(SOURCE_DIR / "build" / "src" / "vorsen-cli"))
    if not os.access(path, os.X_OK):
        pytest.fail(f"vorsen-cli not found at {path}: set VORSEN_CLI or build it")
    return path


def run_cli_spectra(cli, path, out_dir, *options):
    """vorsen-cli rs on one file: the report's damping percents, periods and
    its five blocks as float arrays (damping x period)."""
    subprocess.run([cli, "rs", str(path), "--out", str(out_dir), *options], check=True,
                   capture_output=True, text=True)
    report = out_dir / (path.stem + "_RS.csv")
    lines = report.read_text().splitlines()
    header = next(i for i, line in enumerate(lines) if line.startswith("Period[sec],"))
    rows = [line.rstrip(",").split(",") for line in lines[header + 1:] if line]
    table = np.array([[float(cell) for cell in row] for row in rows])
    texts = np.array(rows)
    count = (table.shape[1] - 1) // 5
    blocks = {}
    for k, name in enumerate(["sd", "sv", "sa", "psv", "psa"]):
        columns = slice(1 + k * count, 1 + (k + 1) * count)
        blocks[name] = table[:, columns].T
        blocks[name + "_text"] = texts[:, columns].T
    return table[:, 0], blocks


REPORT_SUFFIXES = {"gm": "_GM.csv", "fas": "_FAS.csv", "rotd": "_RotD.csv", "cd": "_CD.csv"}


def run_cli_report(cli, command, paths, out_dir, *options):
    """vorsen-cli gm, fas, rotd or cd on one file (rotd: a pair): the report's
    header lines, its rows as lists of texts (the trailing comma dropped) and
    the run's standard error."""
    run = subprocess.run([cli, command, *map(str, paths), "--out", str(out_dir), *options],
                         check=True, capture_output=True, text=True)
    report = out_dir / (paths[0].stem + REPORT_SUFFIXES[command])
    lines = report.read_text().splitlines()
    columns = next(i for i, line in enumerate(lines)
                   if line.startswith(("Parameter,", "Frequency[Hz],", "Period[sec],")))
    rows = [line.rstrip(",").split(",") if command in ("rotd", "cd") else line.split(",")
            for line in lines[columns + 1:] if line]
    return lines[:columns + 1], rows, run.stderr
