# The native half of gauss, called only by gauss/__init__.py with checked arguments.
from typing import IO, Any, Dict, Optional, Tuple, Union

import numpy

__version__: str
MAX_EQUATIONS: int
MAX_THREADS: int
STATUSES: Dict[str, int]
READ_DONE: int
READ_UNREADABLE: int
READ_TOO_MANY: int

_Singles = numpy.ndarray[Any, numpy.dtype[numpy.float32]]

def singles(x: Any) -> _Singles: ...
def solve(a: _Singles, b: _Singles, threads: int) -> Tuple[Optional[_Singles], int]: ...
# (line, column, found) where the reading stopped early, else None; more than MAX_EQUATIONS.
_Notes = Tuple[Optional[Tuple[int, int, bytes]], bool, Optional[Tuple[int, int, int]]]

def read(path: bytes, threads: int) -> Tuple[Any, ...]: ...
# (errno, words) where the file could not be read, else None.
def run(path: bytes, threads: int,
        file: Optional[IO[bytes]]) -> Tuple[int, Optional[bytes], Optional[Tuple[int, str]],
                                            _Notes]: ...
