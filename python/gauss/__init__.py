"""The gauss program's exact solver for Python.

solve(a, b) gives, bit for bit, the solution the program prints for the same singles;
read(path) the system as the program reads its file; run(path) the program's whole output.
"""

from __future__ import annotations

import enum
import operator
import os
import warnings
from typing import IO, Any, Optional, Tuple, Union, overload

import numpy
import numpy.linalg
import numpy.typing

from . import _gauss

__version__: str = _gauss.__version__
MAX_EQUATIONS: int = _gauss.MAX_EQUATIONS
MAX_THREADS: int = _gauss.MAX_THREADS

__all__ = ["InputWarning", "LineCountWarning", "MAX_EQUATIONS", "MAX_THREADS",
           "ReadingStoppedWarning", "Status", "TooManyEquationsWarning", "ZeroPivotError",
           "__version__", "read", "run", "solve"]

Path = Union[str, bytes, "os.PathLike[str]", "os.PathLike[bytes]"]
FloatArray = numpy.ndarray[Any, numpy.dtype[numpy.float32]]


class Status(enum.IntEnum):
    """The exit status of a run, as the command line gives it."""

    COMPLETED = _gauss.STATUSES["COMPLETED"]
    NO_SOLUTION = _gauss.STATUSES["NO_SOLUTION"]  # "Solution is not exist."
    NO_INPUT = _gauss.STATUSES["NO_INPUT"]
    OUTPUT_FAILED = _gauss.STATUSES["OUTPUT_FAILED"]
    USAGE = _gauss.STATUSES["USAGE"]
    CANNOT_OPEN = _gauss.STATUSES["CANNOT_OPEN"]
    READ_FAILED = _gauss.STATUSES["READ_FAILED"]  # a read failed once the file had opened
    NO_MEMORY = _gauss.STATUSES["NO_MEMORY"]  # also more than MAX_EQUATIONS equations


class ZeroPivotError(ArithmeticError, numpy.linalg.LinAlgError):
    """The elimination met a zero pivot: the program's "Solution is not exist.".

    step is the step k (counted from 0) whose pivot a[k][k] came out zero. Also a
    numpy.linalg.LinAlgError, as numpy raises for a singular matrix.
    """

    def __init__(self, step: int) -> None:
        super().__init__(f"zero pivot at step {step}: the system has no solution that "
                         "elimination without pivoting finds")
        self.step = step


class InputWarning(UserWarning):
    """A system file that is not what its writer may think; the result is the program's all
    the same. path is the file's path, as given."""

    def __init__(self, message: str, path: Path) -> None:
        super().__init__(message)
        self.path = path


class ReadingStoppedWarning(InputWarning):
    """Reading stopped, before the system's last entry, at text that cannot begin a number, so
    the rest of the system is zeros. line and column count from 1 (a carriage return takes no
    column); found is the text from there to the next white space, at most 16 bytes."""

    def __init__(self, path: Path, line: int, column: int, found: bytes) -> None:
        super().__init__(f"{os.fsdecode(path)!r} line {line}, column {column}: reading stopped "
                         f"at {found!r}, not a number; the rest of the system is zeros", path)
        self.line = line
        self.column = column
        self.found = found


class TooManyEquationsWarning(InputWarning):
    """The file holds more than MAX_EQUATIONS equations: the run gives the program's memory
    message."""

    def __init__(self, path: Path) -> None:
        super().__init__(f"{os.fsdecode(path)!r} has more equations than the {MAX_EQUATIONS} a "
                         "system holds", path)


class LineCountWarning(InputWarning):
    """A non-empty line holds other than expected numbers: N equations, one a non-empty line,
    take N+1 each. line counts from 1; found counts each read that takes an entry's place (a
    sign or a point that forms no number too; a line of blanks holds none). The first such
    line only, and none from the line where reading stopped."""

    def __init__(self, path: Path, line: int, found: int, expected: int) -> None:
        equations = expected - 1
        takes = "equation takes" if equations == 1 else "equations take"
        numbers = "number" if found == 1 else "numbers"
        super().__init__(f"{os.fsdecode(path)!r} line {line} holds {found} {numbers}; "
                         f"{equations} {takes} {expected} a line", path)
        self.line = line
        self.found = found
        self.expected = expected


def _warn(path: Path, notes: Tuple[Any, bool, Any]) -> None:
    """One warning per note of the library's reading, pointing at the caller's call."""
    stop, too_many, line_count = notes
    if too_many:
        warnings.warn(TooManyEquationsWarning(path), stacklevel=3)
    if stop is not None:
        warnings.warn(ReadingStoppedWarning(path, *stop), stacklevel=3)
    if line_count is not None:
        warnings.warn(LineCountWarning(path, *line_count), stacklevel=3)


def _threads(threads: Optional[int]) -> int:
    if threads is None:
        return 0
    if isinstance(threads, bool):
        raise TypeError("threads must be an int or None, not bool")
    count = operator.index(threads)
    if not 1 <= count <= MAX_THREADS:
        raise ValueError(f"threads must be from 1 to {MAX_THREADS}, or None for one per "
                         f"processor online, not {count}")
    return count


def _name(path: Path) -> bytes:
    name = os.fsencode(path)
    if b"\0" in name:
        raise ValueError("the path holds a NUL character")
    # A path is a file's, even one named -, which the program takes for its standard input.
    return b"./-" if name == b"-" else name


def _unreadable(path: Path, error: int, words: str, doing: str) -> OSError:
    """The error for a path the library could not read: with the host's errno where the cause
    has one (its subclass, FileNotFoundError and the like, as the errno says); else one in the
    library's words (a FIFO, a socket, which a run cannot read twice)."""
    if error:
        return OSError(error, words, path)
    return OSError(f"cannot {doing} {os.fsdecode(path)!r}: {words}")


def _too_many(path: Path, equations: int) -> ValueError:
    return ValueError(f"{os.fsdecode(path)!r} holds {equations} equations, more than "
                      f"{MAX_EQUATIONS}")


def solve(a: numpy.typing.ArrayLike, b: numpy.typing.ArrayLike,
          threads: Optional[int] = None) -> FloatArray:
    """Solves a x = b as the gauss program does, and returns x as a float32 array.

    a is an N x N matrix, b a vector of N or an N x K matrix of K right-hand sides; both
    anything numpy.linalg.solve takes (views of any strides, either order, read-only or
    broadcast arrays, nested lists), converted to float32 as numpy.asarray(x, numpy.float32)
    converts them: a float64 array is rounded to the nearest single. Neither is ever
    written; an array that is already C-ordered, aligned float32 is read where it lies.

    The row exchange pass, elimination without pivoting and back substitution run in
    x87-style extended precision, rounded to a single where stored: x is, bit for bit, the
    program's Result for the same singles, for any threads (None: one per processor online;
    else 1 to MAX_THREADS). x has b's shape. The K columns of b share one elimination of a,
    and each column of x is, bit for bit, the solution for that column alone. The GIL is
    released while it runs.

    Raises ZeroPivotError (with its step; also a numpy.linalg.LinAlgError) at a zero pivot;
    ValueError for a matrix that is not square, a b of another N, more than MAX_EQUATIONS
    equations, entries that are not real numbers, or threads out of range; MemoryError where
    the system does not fit in memory.
    """
    count = _threads(threads)
    a_in = numpy.asarray(a)
    b_in = numpy.asarray(b)
    if a_in.ndim != 2 or a_in.shape[0] != a_in.shape[1]:
        raise ValueError(f"a must be a square matrix (N, N), not of shape {a_in.shape}")
    n = a_in.shape[0]
    if n > MAX_EQUATIONS:
        raise ValueError(f"a has {n} equations, more than {MAX_EQUATIONS}")
    if b_in.ndim not in (1, 2) or b_in.shape[0] != n:
        raise ValueError(f"b must be a vector of {n} (a's N) or an ({n}, K) matrix, not of "
                         f"shape {b_in.shape}")
    x, step = _gauss.solve(_singles(a_in, "a"), _singles(b_in, "b"), count)
    if x is None:
        raise ZeroPivotError(step)
    return x


def _singles(x: numpy.ndarray, name: str) -> FloatArray:
    """x as a C-ordered, aligned float32 array: itself where it is one, else a copy rounded
    to the nearest singles."""
    if numpy.iscomplexobj(x):
        raise ValueError(f"{name} holds complex numbers; gauss solves real systems")
    return _gauss.singles(x)


def read(path: Path, threads: Optional[int] = None) -> Tuple[FloatArray, FloatArray]:
    """Reads a system file as the program reads it, and returns (a, b) as float32 arrays.

    DOS text rules: every carriage return dropped, a byte 0x1A ends the content; one
    equation per non-empty line, then N*(N+1) numbers in turn, read by the program's number
    rules; a number that cannot be read stops the reading and leaves the rest zero.
    solve(*read(path)) is the program's solution.

    Warns, one InputWarning each, ReadingStoppedWarning where the reading stopped early and
    LineCountWarning where a line holds other than N+1 numbers.

    Raises OSError (FileNotFoundError, IsADirectoryError, PermissionError, ... with the
    host's errno) where path is not a readable regular file; ValueError, as solve does, for
    more than MAX_EQUATIONS equations; MemoryError where the system does not fit in memory.
    """
    outcome, *found = _gauss.read(_name(path), _threads(threads))
    if outcome == _gauss.READ_UNREADABLE:
        raise _unreadable(path, found[0], found[1], "open")
    if outcome == _gauss.READ_TOO_MANY:
        raise _too_many(path, found[0])
    _warn(path, found[2])
    return found[0], found[1]


@overload
def run(path: Path, threads: Optional[int] = None, *, output: None = None) -> bytes: ...
@overload
def run(path: Path, threads: Optional[int] = None, *,
        output: Union[Path, IO[bytes]]) -> Status: ...


def run(path: Path, threads: Optional[int] = None, *,
        output: Union[None, Path, IO[bytes]] = None) -> Union[bytes, Status]:
    """The program's whole standard output for the system file at path.

    The very bytes of `gauss PATH` and of typing PATH at the program's prompt: the screen
    clearing and the prompt, the three listings, the check and the result (or the zero-pivot
    message, or the memory message for more than MAX_EQUATIONS equations). Lines end in a
    line feed.

    With output None, returns the bytes, held whole in memory (about 47 bytes an entry of
    the system: 422 MB for 3000 equations). Else output is a path or a binary file object
    (anything with write(bytes)); the bytes are written to it as they come, and the run's
    exit status is returned: Status.COMPLETED, Status.NO_SOLUTION, or Status.NO_MEMORY for
    more than MAX_EQUATIONS equations. For the status with the bytes in memory, pass an
    io.BytesIO.

    Warns, one InputWarning each, what the program's standard error notes about the file:
    ReadingStoppedWarning where the reading stopped early, TooManyEquationsWarning for more
    than MAX_EQUATIONS equations, LineCountWarning where a line holds other than N+1 numbers.

    Raises OSError (as read does) where path is not a readable regular file, and where
    reading it fails later; what output's write raises (the run stops there); MemoryError
    where memory runs out, the output held in memory included. What was written stays.
    """
    name = _name(path)
    count = _threads(threads)
    if output is None or hasattr(output, "write"):
        status, out, failure, notes = _gauss.run(name, count, output)
    else:
        with open(output, "wb") as file:
            status, out, failure, notes = _gauss.run(name, count, file)
    if status == Status.CANNOT_OPEN:
        raise _unreadable(path, *failure, "open")
    if status == Status.READ_FAILED:
        raise _unreadable(path, *failure, "read again")
    _warn(path, notes)
    return out if output is None else Status(status)
