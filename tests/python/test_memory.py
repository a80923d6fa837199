"""Every shortage of memory in the module is a MemoryError that the process survives: each call
under a sweep of address-space limits, in a child with every signal at its default (see
under_limit.py), at one thread and at many. The expected bytes are the command line's."""

import hashlib
import json
import os
import subprocess
import sys

import pytest

from program import python_child_env, started_program, write_dominant_system
from test_gauss import MANY

HERE = os.path.dirname(os.path.abspath(__file__))
N = 1500  # about 105 MB of output, 9 MB of store
# MiB above the child's size: from too little for anything to more than the output needs.
EXTRAS = [0, 8, 24, 48, 64, 96, 160, 320, 4096]
ROOMY = 4096


@pytest.fixture(scope="module")
def big_system(tmp_path_factory):
    path = str(tmp_path_factory.mktemp("memory") / "system.txt")
    write_dominant_system(path, N)
    digest = hashlib.sha256()
    with started_program(path) as program:
        for chunk in iter(lambda: program.stdout.read(1 << 20), b""):
            digest.update(chunk)
        assert program.wait(timeout=120) == 0
    return path, digest.hexdigest()


@pytest.mark.parametrize("threads", [1, MANY])
def test_every_shortage_is_a_memory_error(big_system, threads):
    path, digest = big_system
    child = subprocess.run(
        [sys.executable, os.path.join(HERE, "under_limit.py"), path, digest, str(threads)]
        + [str(e) for e in EXTRAS],
        capture_output=True, timeout=600, env=python_child_env())
    assert child.returncode == 0, child.stderr.decode(errors="replace")[-2000:]
    outcomes = json.loads(child.stdout)
    for call, by_limit in outcomes.items():
        for extra, outcome in by_limit.items():
            assert outcome in ("ok", "MemoryError"), (call, threads, extra, outcome)
        assert by_limit[str(ROOMY)] == "ok", (call, threads)
    # The sweep reaches the shortage, and the output held in memory is what it runs short of.
    assert outcomes["run"][str(EXTRAS[0])] == "MemoryError"
    assert outcomes["run"]["64"] == "MemoryError", "105 MB of output fitted in 64 MiB"
    if threads == 1:
        # Streamed, the output needs no room of its own.
        assert outcomes["run to a file"]["64"] == "ok"
