"""Calls the module under address-space limits, in a process of its own with every signal at its
default, and prints one JSON line: for each call, threads and limit, "ok" (the result was the
one expected), or the name of the exception it raised. A process that dies prints nothing.

usage: under_limit.py SYSTEM_FILE EXPECTED_SHA256 THREADS EXTRA_MIB...
  Each limit is the process's size when the calls begin plus EXTRA_MIB; the expected digest is
  that of the command line's output for SYSTEM_FILE.
"""

import hashlib
import json
import resource
import signal
import sys

for number in signal.valid_signals():
    if number not in (signal.SIGKILL, signal.SIGSTOP):
        signal.signal(number, signal.SIG_DFL)
signal.pthread_sigmask(signal.SIG_SETMASK, [])

import numpy  # noqa: E402

import gauss  # noqa: E402


def address_space():
    with open("/proc/self/status") as status:
        for line in status:
            if line.startswith("VmSize:"):
                return int(line.split()[1]) * 1024
    raise RuntimeError("no VmSize in /proc/self/status")


def main():
    path, digest, threads, extras = sys.argv[1], sys.argv[2], int(sys.argv[3]), sys.argv[4:]
    a, b = gauss.read(path, threads=1)
    x = gauss.solve(a, b, threads=1).tobytes()
    out_path = path + ".out"

    def run_bytes():
        return hashlib.sha256(gauss.run(path, threads=threads)).hexdigest() == digest

    def run_to_file():
        if gauss.run(path, threads=threads, output=out_path) != gauss.Status.COMPLETED:
            return False
        digest_of_file = hashlib.sha256()
        with open(out_path, "rb") as f:
            for chunk in iter(lambda: f.read(1 << 20), b""):
                digest_of_file.update(chunk)
        return digest_of_file.hexdigest() == digest

    def read():
        got_a, got_b = gauss.read(path, threads=threads)
        return numpy.array_equal(got_a, a) and numpy.array_equal(got_b, b)

    def solve():
        return gauss.solve(a, b, threads=threads).tobytes() == x

    calls = {"run": run_bytes, "run to a file": run_to_file, "read": read, "solve": solve}
    base = address_space()
    _, hard = resource.getrlimit(resource.RLIMIT_AS)
    outcomes = {name: {} for name in calls}
    for extra in extras:
        for name, call in calls.items():
            resource.setrlimit(resource.RLIMIT_AS, (base + (int(extra) << 20), hard))
            try:
                outcome = "ok" if call() else "wrong result"
            except Exception as error:  # noqa: BLE001 - what it was is the answer
                outcome = type(error).__name__
            finally:
                resource.setrlimit(resource.RLIMIT_AS, (hard, hard))
            outcomes[name][extra] = outcome
    print(json.dumps(outcomes))


main()
