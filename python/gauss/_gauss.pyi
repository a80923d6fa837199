import os
from typing import Any, Optional, Tuple, Union

import numpy
import numpy.typing

__version__: str
MAX_EQUATIONS: int

_Path = Union[str, bytes, os.PathLike[str], os.PathLike[bytes]]

class ZeroPivotError(ArithmeticError):
    step: int

def solve(
    a: numpy.typing.ArrayLike, b: numpy.typing.ArrayLike, threads: Optional[int] = None
) -> numpy.ndarray[Any, numpy.dtype[numpy.float32]]: ...
def read(
    path: _Path, threads: Optional[int] = None
) -> Tuple[
    numpy.ndarray[Any, numpy.dtype[numpy.float32]], numpy.ndarray[Any, numpy.dtype[numpy.float32]]
]: ...
def run(path: _Path, threads: Optional[int] = None) -> bytes: ...
