"""The gauss program's exact solver for Python: solve(a, b) gives, bit for bit, the solution the
program prints for the same singles; read(path) the system as the program reads its file;
run(path) the program's whole output."""

from ._gauss import MAX_EQUATIONS, ZeroPivotError, __version__, read, run, solve

__all__ = ["MAX_EQUATIONS", "ZeroPivotError", "__version__", "read", "run", "solve"]
