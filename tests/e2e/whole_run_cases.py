"""The whole-run cases of tests/e2e/cases as the tests in Python take them: each case whose typed
input is one name, run in a directory made as run_dir.sh makes it (the case's system file copied,
its setup script run there)."""

import os
import shutil
import subprocess
from dataclasses import dataclass

CASES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "cases")


@dataclass
class Case:
    name: str
    path: str  # the case's directory
    word: bytes  # the one name typed
    stdout: bytes  # expected whole standard output of the typed run
    status: int  # expected exit status of the typed run
    stderr: bytes  # expected whole standard error of the typed run: its notes, if any

    @property
    def opens(self):
        """The name opens: the typed run does not end for want of input."""
        return self.status != 2

    def prepare(self, into):
        """Makes into the run's directory, as run_dir.sh does."""
        os.makedirs(into, exist_ok=True)
        system = os.path.join(self.path, "system")
        if os.path.isfile(system):
            shutil.copyfile(system, os.path.join(into, "system"))
        setup = os.path.join(self.path, "setup")
        if os.path.isfile(setup):
            subprocess.run(["sh", setup], cwd=into, check=True)


def notes_of(path):
    """The case's expected standard error, from its file stderr; nothing where it has none."""
    try:
        with open(os.path.join(path, "stderr"), "rb") as f:
            return f.read()
    except FileNotFoundError:
        return b""


def one_name_cases():
    """Every case whose standard input holds exactly one word, by name."""
    found = []
    for name in sorted(os.listdir(CASES)):
        path = os.path.join(CASES, name)
        if not os.path.isdir(path):
            continue
        with open(os.path.join(path, "stdin"), "rb") as f:
            words = f.read().split()
        if len(words) != 1 or b"\0" in words[0]:
            continue
        with open(os.path.join(path, "stdout"), "rb") as f:
            stdout = f.read()
        with open(os.path.join(path, "status")) as f:
            status = int(f.read())
        found.append(Case(name, path, words[0], stdout, status, notes_of(path)))
    return found
