#!/usr/bin/env python3
"""Runs examples/solve3 and checks what it prints: the library's version, then the solution of
its system, computed here in exact rational arithmetic. The system's solution is a single
exactly (as is every value the elimination forms on the way), so the program's bits must be
the exact ones.

usage: solve3_check.py VERSION COMMAND [ARG...]
"""
import subprocess
import sys
from fractions import Fraction

A = [[4, -2, 1], [-2, 4, -2], [1, -2, 4]]
B = [Fraction(33, 4), Fraction(-27, 2), Fraction(18)]


def solve(a, b):
    """Gauss-Jordan elimination with exact rationals."""
    n = len(a)
    m = [[Fraction(v) for v in row] + [b[i]] for i, row in enumerate(a)]
    for k in range(n):
        p = next(i for i in range(k, n) if m[i][k] != 0)
        m[k], m[p] = m[p], m[k]
        for i in range(n):
            if i != k and m[i][k] != 0:
                f = m[i][k] / m[k][k]
                m[i] = [x - f * y for x, y in zip(m[i], m[k])]
    return [m[i][n] / m[i][i] for i in range(n)]


def main():
    version, command = sys.argv[1], sys.argv[2:]
    x = solve(A, B)
    # float() of a dyadic rational within the single range is exact.
    want = "gauss %s\n" % version + "".join("x%d = %.9g\n" % (j, float(v)) for j, v in enumerate(x))
    try:
        got = subprocess.run(command, stdout=subprocess.PIPE, check=True, timeout=120).stdout.decode()
    except subprocess.TimeoutExpired:
        print("FAILED: %s still runs after 120 s" % " ".join(command))
        return 1
    got = got.replace("\r\n", "\n")
    if got != want:
        print("expected:\n%sgot:\n%s" % (want, got))
        return 1
    print("ok: %s" % " ".join(command))
    return 0


if __name__ == "__main__":
    sys.exit(main())
