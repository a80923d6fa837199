"""A folder of systems through python/examples/batch.py, over processes and over a local Dask
cluster: every output file and status is the command line's for the same file."""

import os
import random
import sys

import pytest

import gauss
from program import program_output
from test_gauss import random_system, write_system

EXAMPLES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "python",
                        "examples")
sys.path.insert(0, EXAMPLES)
import batch  # noqa: E402


@pytest.fixture
def folder(tmp_path, monkeypatch):
    """Systems that solve, one with a zero pivot, one beyond the program's limit, one empty;
    workers that start afresh find gauss and the example as this process does."""
    systems = tmp_path / "systems"
    systems.mkdir()
    rng = random.Random(5)
    for i, n in enumerate([1, 3, 40, 120, 7, 60]):
        write_system(systems / f"system{i}.txt", *random_system(rng, n))
    (systems / "zero pivot.txt").write_bytes(b"1 1 2\n1 1 3\n")
    (systems / "too many.txt").write_bytes(b"1\n" * 16384)
    (systems / "empty.txt").write_bytes(b"")
    monkeypatch.setenv("PYTHONPATH", os.pathsep.join(
        [os.path.dirname(os.path.dirname(gauss.__file__)), EXAMPLES,
         os.environ.get("PYTHONPATH", "")]))
    outputs = tmp_path / "outputs"
    outputs.mkdir()
    return str(systems), str(outputs)


def expect_the_command_lines(systems, outputs, statuses):
    assert len(statuses) == len(systems)
    for system, status in zip(systems, statuses):
        cli_status, cli_out = program_output(system)
        assert status == cli_status, system
        with open(os.path.join(outputs, os.path.basename(system) + ".out"), "rb") as f:
            assert f.read() == cli_out, system
    assert {gauss.Status(s) for s in statuses} == {
        gauss.Status.COMPLETED, gauss.Status.NO_SOLUTION, gauss.Status.NO_MEMORY}


def test_a_folder_over_processes(folder):
    systems_dir, outputs = folder
    systems = batch.systems_in(systems_dir)
    expect_the_command_lines(systems, outputs, batch.with_processes(systems, outputs, 3))


@pytest.mark.filterwarnings("ignore::DeprecationWarning:tornado")
def test_a_folder_over_a_dask_cluster(folder):
    systems_dir, outputs = folder
    systems = batch.systems_in(systems_dir)
    expect_the_command_lines(systems, outputs, batch.with_dask(systems, outputs, 3, timeout=300))
