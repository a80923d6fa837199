"""The module in whatever floating-point mode the calling thread is in: a caller that changed
the rounding (ctypes, fesetround) or has flush-to-zero / denormals-are-zero set (as a library
built with fast-math flags sets them) gets the default mode's bits, and its own mode back.
Expected values from exact rational arithmetic (fractions), rounded as the x87 rounds."""

import contextlib
import ctypes
import ctypes.util
import fractions
import math
import os
import platform
import struct

import numpy
import pytest

import gauss
from program import program_output

MANY = max(4, min(os.cpu_count() or 4, 16))
THREADS = [1, 3, MANY]
LIBM = ctypes.CDLL(ctypes.util.find_library("m") or "libm.so.6")

# <fenv.h>'s rounding constants, which differ by processor.
ROUNDINGS = {
    "x86_64": {"down": 0x400, "up": 0x800, "toward zero": 0xC00},
    "aarch64": {"down": 0x800000, "up": 0x400000, "toward zero": 0xC00000},
}.get(platform.machine(), {})

F = fractions.Fraction


def round_bits(q, bits, min_exp=None):
    """q rounded to nearest-even with a significand of bits bits (and, with min_exp, no
    place below 2**min_exp, as a subnormal single)."""
    if q == 0:
        return F(0)
    e = math.floor(math.log2(abs(q)))
    while F(2) ** e > abs(q):
        e -= 1
    while F(2) ** (e + 1) <= abs(q):
        e += 1
    place = e - bits + 1
    if min_exp is not None:
        place = max(place, min_exp)
    scaled = q / F(2) ** place
    n = math.floor(scaled)
    rest = scaled - n
    if rest > F(1, 2) or (rest == F(1, 2) and n % 2 == 1):
        n += 1
    return n * F(2) ** place


def single(q):
    """The x87 result: q rounded to 64 bits, then to a single (subnormals at their place)."""
    value = round_bits(round_bits(q, 64), 24, -149)
    return struct.unpack("<f", struct.pack("<f", float(value)))[0]  # exact


def reference_solution(a, b):
    """The program's elimination and back substitution, each expression rounded as the x87
    rounds it; a has nonzero pivots and no exchange (its diagonal is nonzero)."""
    n = len(b)
    a = [[F(float(v)) for v in row] for row in a]
    b = [F(float(v)) for v in b]
    for k in range(n):
        assert a[k][k] != 0
        for i in range(k + 1, n):
            m = F(single(a[i][k] / a[k][k]))
            for j in range(k + 1, n):
                a[i][j] = F(single(a[i][j] - a[k][j] * m))
            b[i] = F(single(b[i] - b[k] * m))
    x = [F(0)] * n
    for i in reversed(range(n)):
        s = F(0)
        for j in range(i + 1, n):
            s = F(single(a[i][j] * x[j] + s))
        x[i] = F(single(round_bits(b[i] - s, 64) / a[i][i]))
    return numpy.array([float(v) for v in x], dtype=numpy.float32)


def bits(array):
    return [int(v) for v in numpy.asarray(array, dtype=numpy.float32).view(numpy.uint32).ravel()]


X86_64 = platform.machine() == "x86_64"

# glibc's x86-64 fenv_t: 28 bytes of the x87's environment, then MXCSR; fesetenv loads it whole.
FENV_BYTES = 32
MXCSR_AT = 28


def mxcsr():
    env = ctypes.create_string_buffer(FENV_BYTES)
    assert LIBM.fegetenv(env) == 0
    return struct.unpack_from("<I", env.raw, MXCSR_AT)[0]


def set_mxcsr(value):
    env = ctypes.create_string_buffer(FENV_BYTES)
    assert LIBM.fegetenv(env) == 0
    struct.pack_into("<I", env, MXCSR_AT, value)
    assert LIBM.fesetenv(env) == 0


def mxcsr_modes():
    """FTZ (bit 15), DAZ (bit 6) and both, where this host sets them from Python."""
    if not X86_64:
        return {}
    found = mxcsr()
    set_mxcsr(found | 0x8040)
    taken = mxcsr() & 0x8040 == 0x8040
    set_mxcsr(found)
    if not taken:
        return {}
    return {"flush to zero": 0x8000, "denormals are zero": 0x0040,
            "flush to zero, denormals are zero": 0x8040}


class Mode:
    """A caller's mode: entered, then checked unchanged and left."""

    def __init__(self, name, rounding=None, mxcsr_bits=0):
        self.name, self.rounding, self.mxcsr_bits = name, rounding, mxcsr_bits

    def __repr__(self):
        return self.name

    @contextlib.contextmanager
    def entered(self):
        rounding, control = LIBM.fegetround(), mxcsr() if X86_64 else None
        if self.rounding is not None:
            assert LIBM.fesetround(self.rounding) == 0
        if self.mxcsr_bits:
            set_mxcsr(control | self.mxcsr_bits)
        want = caller_state()
        try:
            yield
            got = caller_state()
        finally:
            if X86_64:
                set_mxcsr(control)
            LIBM.fesetround(rounding)
        assert got == want, f"{self.name}: the caller's mode changed from {want} to {got}"


def caller_state():
    """The rounding as <fenv.h> tells it (from the x87 on x86-64) and MXCSR's mode bits."""
    return LIBM.fegetround(), mxcsr() & ~0x3F if X86_64 else None


MODES = ([Mode(f"round {name}", rounding=value) for name, value in ROUNDINGS.items()] +
         [Mode(name, mxcsr_bits=value) for name, value in mxcsr_modes().items()])
pytestmark = pytest.mark.skipif(not MODES, reason=f"no floating-point modes known on "
                                f"{platform.machine()}")

SYSTEMS = {
    # The one line: (0.3, 0.1), the last bit of each hanging on the rounding.
    "small integers": ([[3, 1], [1, 7]], [1, 1]),
    # About (0.2, 0.6); with subnormals flushed its first pivot is zero.
    "subnormals": ([[2e-39, 1e-39], [1e-39, 3e-39]], [1e-39, 2e-39]),
}


def singles(name):
    return tuple(numpy.array(v, dtype=numpy.float32) for v in SYSTEMS[name])


def test_the_reference_knows_the_systems():
    assert bits(reference_solution(*singles("small integers"))) == [0x3E99999A, 0x3DCCCCCC]
    x = reference_solution(*singles("subnormals"))
    assert [f"{v:.6f}" for v in x] == ["0.200000", "0.600000"]


@pytest.mark.parametrize("mode", MODES, ids=repr)
@pytest.mark.parametrize("name", sorted(SYSTEMS))
def test_solve_gives_the_default_modes_bits(mode, name):
    a, b = singles(name)
    want = bits(reference_solution(a, b))
    for threads in THREADS:
        with mode.entered():
            x = gauss.solve(a, b, threads=threads)
        assert bits(x) == want, f"{threads} threads"


READ_NUMBERS = [("0.1", 0x3DCCCCCD), ("0.7", 0x3F333333), ("-0.1", 0xBDCCCCCD),
                ("-0.7", 0xBF333333), ("16777217.25", 0x4B800001), ("1e-39", 0x000AE398)]


def test_the_known_singles_are_the_nearest():
    for text, want in READ_NUMBERS:
        q = F(text)
        got = struct.unpack("<I", struct.pack("<f", float(round_bits(q, 24, -149))))[0]
        assert got == want, text


@pytest.mark.parametrize("mode", MODES, ids=repr)
def test_read_gives_the_nearest_singles(mode, tmp_path):
    path = tmp_path / "numbers.txt"
    texts = [t for t, _ in READ_NUMBERS]
    path.write_text(f"{' '.join(texts[:3])}\n{' '.join(texts[3:])}\n")
    for threads in THREADS:
        with mode.entered():
            a, b = gauss.read(path, threads=threads)
        assert bits(numpy.column_stack([a, b])) == [w for _, w in READ_NUMBERS], f"{threads}"


@pytest.mark.parametrize("mode", MODES, ids=repr)
def test_run_gives_the_programs_bytes(mode, tmp_path):
    path = tmp_path / "subnormals.txt"
    path.write_text("2e-39 1e-39 1e-39\n1e-39 3e-39 2e-39\n")
    # The program starts in the default mode: its output does not hang on this test's.
    status, want = program_output(str(path))
    assert status == 0
    assert want.endswith(b"\nResult\nX0 = 0.200000\nX1 = 0.600000\n")
    for threads in THREADS:
        with mode.entered():
            got = gauss.run(path, threads=threads)
        assert got == want, f"{threads} threads"


@pytest.mark.parametrize("mode", MODES, ids=repr)
def test_the_callers_mode_comes_back_after_an_error(mode, tmp_path):
    a = numpy.array([[1, 1], [1, 1]], dtype=numpy.float32)
    with mode.entered():
        with pytest.raises(gauss.ZeroPivotError):
            gauss.solve(a, numpy.array([1, 2], dtype=numpy.float32))
    with mode.entered():
        with pytest.raises(OSError):
            gauss.read(tmp_path / "no such file")
