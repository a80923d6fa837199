"""The Python module against independent routes: the whole-run cases' expected outputs and the
program itself for run(); the program's printed Result, and glibc's printf("%f") of the returned
singles, for solve(); hand-worked systems for read() and the zero pivot's step."""

import ctypes
import errno
import inspect
import io
import os
import pydoc
import random
import threading
import tracemalloc

import numpy
import pytest

import gauss
import test_float_mode
import whole_run_cases
from program import program_output

MANY = max(2, min(os.cpu_count() or 2, 16))
THREADS = [1, MANY]
CASES = whole_run_cases.one_name_cases()
LIBC = ctypes.CDLL(None)


def printf_f(value):
    """glibc's printf("%f") of a single, widened exactly to a double."""
    buf = ctypes.create_string_buffer(512)
    LIBC.snprintf(buf, len(buf), b"%f", ctypes.c_double(float(value)))
    return buf.value.decode()


def test_version_is_the_projects():
    assert gauss.__version__ == os.environ.get("GAUSS_VERSION", gauss.__version__)
    assert gauss.__version__.count(".") == 2


@pytest.mark.parametrize("case", CASES, ids=[c.name for c in CASES])
@pytest.mark.parametrize("threads", THREADS)
def test_run_gives_the_command_lines_bytes(case, threads, tmp_path):
    case.prepare(tmp_path)
    path = os.path.join(tmp_path, os.fsdecode(case.word))
    status, cli = program_output(path, threads)
    if case.opens:
        out = gauss.run(path, threads=threads)
        assert out == case.stdout
        assert (status, out) == (case.status, cli)
        # Streamed to a file object and to a path: the same bytes, and the status.
        buffer = io.BytesIO()
        assert gauss.run(path, threads=threads, output=buffer) == case.status
        assert buffer.getvalue() == case.stdout
        saved = tmp_path / "saved output"
        assert gauss.run(path, threads=threads, output=saved) == case.status
        assert saved.read_bytes() == case.stdout
    else:
        with pytest.raises(OSError):
            gauss.run(path, threads=threads)
        assert (status, cli) == (66, b"")


def test_run_takes_names_with_blanks_and_path_objects(tmp_path, monkeypatch):
    folder = tmp_path / "a folder"
    folder.mkdir()
    (folder / "my system.txt").write_bytes(b"2 1 3\n1 -1 0\n")
    expected = next(c for c in CASES if c.name == "sixteen_lines").stdout
    assert gauss.run(folder / "my system.txt") == expected
    assert gauss.run(str(folder / "my system.txt").encode()) == expected
    # A file named -, which is the command line's standard input, is a file here.
    monkeypatch.chdir(folder)
    (folder / "-").write_bytes(b"2 1 3\n1 -1 0\n")
    assert gauss.run("-") == expected
    assert gauss.read(b"-")[1].tolist() == [3.0, 0.0]


def exact_decimal(value):
    """A decimal that reads back as exactly this single: its exact binary value, which needs few
    digits for the values made below."""
    text = numpy.format_float_positional(numpy.float32(value), unique=False, precision=30,
                                         trim="-")
    assert numpy.float32(float(text)) == value and len(text.replace("-", "").replace(".", "")) <= 18
    return text


def random_system(rng, n):
    """A diagonally dominant system of short binary fractions (exact in a few decimals), its
    right-hand sides large enough that the solution's six printed decimals tell every single
    apart (the spacing of singles from 16 up is wider than 1e-6)."""
    a = numpy.array([[rng.randint(-64, 64) / 16 for _ in range(n)] for _ in range(n)],
                    dtype=numpy.float32)
    for i in range(n):
        a[i, i] = numpy.float32(rng.choice([-1, 1]) * (4 * n + rng.randint(0, 64) / 16))
    b = numpy.array([rng.randint(-2**20, 2**20) / 8 for _ in range(n)], dtype=numpy.float32)
    return a, b


def write_system(path, a, b):
    with open(path, "w") as f:
        for i in range(len(b)):
            f.write(" ".join(exact_decimal(v) for v in list(a[i]) + [b[i]]) + "\n")


def printed_result(output):
    """The values of the program's Result, as printed."""
    tail = output.split(b"\nResult\n", 1)[1].decode()
    return [line.split(" = ", 1)[1] for line in tail.splitlines()]


@pytest.mark.parametrize("n", [1, 2, 3, 7, 16, 33, 70])
def test_solve_gives_the_programs_result(n, tmp_path):
    rng = random.Random(1000 + n)
    for trial in range(3):
        a, b = random_system(rng, n)
        path = str(tmp_path / f"system{trial}")
        write_system(path, a, b)
        status, out = program_output(path)
        assert status == 0
        printed = printed_result(out)
        assert len(printed) == n
        # The file holds the very singles given.
        read_a, read_b = gauss.read(path)
        assert read_a.tobytes() == a.tobytes() and read_b.tobytes() == b.tobytes()
        results = []
        for threads in THREADS:
            x = gauss.solve(a, b, threads=threads)
            assert x.dtype == numpy.float32 and x.shape == (n,)
            assert [printf_f(v) for v in x] == printed
            results.append(x.tobytes())
        assert results[0] == results[1]


def test_float64_input_is_rounded_as_numpy_rounds_it():
    rng = numpy.random.default_rng(5)
    a = rng.standard_normal((20, 20)) + 40 * numpy.eye(20)
    b = rng.standard_normal(20) * 1000
    assert (gauss.solve(a, b).tobytes() ==
            gauss.solve(a.astype(numpy.float32), b.astype(numpy.float32)).tobytes())
    assert gauss.solve(a.tolist(), list(b)).tobytes() == gauss.solve(a, b).tobytes()


@pytest.mark.parametrize("mode", test_float_mode.MODES, ids=repr)
def test_float64_input_is_rounded_to_nearest_in_any_mode(mode):
    # Values halfway and near halfway between singles, and below the least normal single.
    rng = numpy.random.default_rng(8)
    a = rng.standard_normal((12, 12)) + 30 * numpy.eye(12)
    a[0, 1:4] = [1 + 2.0**-24, 1 + 3 * 2.0**-24, 1e-39]
    b = rng.standard_normal(12) * 1e-38
    want = gauss.solve(a.astype(numpy.float32), b.astype(numpy.float32)).tobytes()
    with mode.entered():
        got = gauss.solve(a, b).tobytes()
    assert got == want


def test_solve_of_no_equations():
    assert gauss.solve(numpy.zeros((0, 0), numpy.float32), []).shape == (0,)


def test_read_follows_the_dos_text_rules(tmp_path):
    # Each: the file's bytes, then a and b as read.
    table = [
        (b"2 1 3\r\n1 -1 0\r\n", [[2, 1], [1, -1]], [3, 0]),
        (b"2 1 3\n1 -1 0\n\x1a9 9 9\n", [[2, 1], [1, -1]], [3, 0]),
        (b"1 x 3\n4 5 6\n", [[1, 0], [0, 0]], [0, 0]),
        (b"1 2 3 4 5 6 7\n\n\n8\n", [[1, 2], [4, 5]], [3, 6]),
        (b".5 5. 1e-3\n", [[0.5]], [5]),
        (b"", [], []),
    ]
    for i, (content, a, b) in enumerate(table):
        path = tmp_path / f"s{i}"
        path.write_bytes(content)
        got_a, got_b = gauss.read(path)
        n = len(b)
        want_a = numpy.array(a, dtype=numpy.float32).reshape(n, n)
        assert got_a.dtype == numpy.float32 and got_a.shape == (n, n)
        assert got_a.tobytes() == want_a.tobytes(), content
        assert got_b.tobytes() == numpy.array(b, dtype=numpy.float32).tobytes(), content


@pytest.mark.parametrize("threads", THREADS)
@pytest.mark.parametrize("a, b, step", [
    ([[1, 1], [1, 1]], [2, 3], 1),
    ([[0, 1], [0, 1]], [1, 1], 0),
    ([[-0.0, 1], [0, 1]], [1, 1], 0),
    ([[1, 0, 0], [0, 1, 0], [0, 0, 0]], [1, 2, 3], 2),
])
def test_zero_pivot_raises_with_its_step(a, b, step, threads, tmp_path):
    with pytest.raises(gauss.ZeroPivotError) as raised:
        gauss.solve(a, b, threads=threads)
    assert raised.value.step == step
    assert isinstance(raised.value, ArithmeticError)
    # The program stops there too.
    path = str(tmp_path / "system")
    write_system(path, numpy.array(a, numpy.float32), numpy.array(b, numpy.float32))
    status, out = program_output(path, threads)
    assert status == 1 and out.endswith(b"\nSolution is not exist.\n")


EYE = numpy.eye(4, dtype=numpy.float32)
BAD_SOLVES = [
    ("not square", dict(a=numpy.ones((2, 3), numpy.float32), b=[1, 2]), ValueError, "square"),
    ("a vector for a", dict(a=[1, 2], b=[1, 2]), ValueError, "square"),
    ("ragged rows", dict(a=[[1, 2], [3]], b=[1, 2]), ValueError, ""),
    ("b too short", dict(a=EYE, b=[1, 2, 3]), ValueError, "vector of 4"),
    ("too many equations",
     dict(a=numpy.broadcast_to(numpy.float32(1), (16384, 16384)), b=numpy.ones(16384)),
     ValueError, "more than 16383"),
    ("b of three dimensions", dict(a=EYE, b=numpy.ones((4, 2, 1))), ValueError, "vector of 4"),
    ("b of other rows", dict(a=EYE, b=numpy.ones((3, 2))), ValueError, r"\(4, K\)"),
    ("a stack of matrices", dict(a=numpy.ones((2, 4, 4)), b=numpy.ones(4)), ValueError, "square"),
    ("complex entries", dict(a=EYE * 1j, b=numpy.ones(4)), ValueError, "complex"),
    ("text", dict(a=[["x"]], b=[1]), ValueError, ""),
    ("no threads", dict(a=EYE, b=numpy.ones(4), threads=0), ValueError, "threads"),
    ("too many threads", dict(a=EYE, b=numpy.ones(4), threads=257), ValueError, "threads"),
    ("threads as text", dict(a=EYE, b=numpy.ones(4), threads="2"), TypeError, ""),
]


@pytest.mark.parametrize("kwargs, error, words", [c[1:] for c in BAD_SOLVES],
                         ids=[c[0] for c in BAD_SOLVES])
def test_bad_input_to_solve_raises(kwargs, error, words):
    with pytest.raises(error, match=words):
        gauss.solve(**kwargs)


def bad_paths(tmp_path):
    fifo = tmp_path / "fifo"
    os.mkfifo(fifo)
    return [
        ("missing", tmp_path / "missing", FileNotFoundError),
        ("directory", tmp_path, IsADirectoryError),
        ("FIFO", fifo, OSError),
        ("NUL in the name", "sys\0tem", ValueError),
        ("not a path", 42, TypeError),
    ]


@pytest.mark.parametrize("call", [gauss.read, gauss.run], ids=["read", "run"])
@pytest.mark.parametrize("threads", THREADS)
def test_paths_that_are_not_readable_files_raise(call, threads, tmp_path):
    for label, path, error in bad_paths(tmp_path):
        with pytest.raises(error):
            call(path, threads=threads)
    with pytest.raises(FileNotFoundError) as raised:
        call(tmp_path / "missing", threads=threads)
    assert raised.value.filename == tmp_path / "missing"
    assert raised.value.errno == errno.ENOENT
    with pytest.raises(NotADirectoryError) as raised:
        call(tmp_path / "fifo" / "x", threads=threads)
    assert raised.value.errno == errno.ENOTDIR
    with pytest.raises(IsADirectoryError) as raised:
        call(tmp_path, threads=threads)
    assert raised.value.errno == errno.EISDIR


def test_too_many_equations_in_a_file(tmp_path):
    path = tmp_path / "system"
    path.write_bytes(b"1\n" * 16384)
    # The rule of solve: a limit of the program, not a shortage of memory.
    with pytest.raises(ValueError, match="16384 equations, more than 16383"):
        gauss.read(path)
    assert gauss.run(path, output=io.BytesIO()) == gauss.Status.NO_MEMORY


def test_concurrent_solves_from_two_threads():
    rng = random.Random(7)
    systems = [random_system(rng, n) for n in (40, 90, 25, 60)]
    expected = [gauss.solve(a, b, threads=1).tobytes() for a, b in systems]
    failures = []

    def solve_all(order, threads):
        for _ in range(10):
            for i in order:
                a, b = systems[i]
                if gauss.solve(a, b, threads=threads).tobytes() != expected[i]:
                    failures.append((i, threads))

    workers = [threading.Thread(target=solve_all, args=([0, 1, 2, 3], MANY)),
               threading.Thread(target=solve_all, args=([3, 2, 1, 0], 1))]
    for w in workers:
        w.start()
    for w in workers:
        w.join()
    assert failures == []


class Stopping(io.RawIOBase):
    """A binary file that keeps what it is given, takes at most `most` bytes a call (as a raw
    file may), and raises its own error at write number `fail_at`."""

    class Refused(Exception):
        pass

    def __init__(self, most, fail_at=None):
        self.kept = bytearray()
        self.most = most
        self.fail_at = fail_at
        self.calls = 0

    def writable(self):
        return True

    def write(self, data):
        self.calls += 1
        if self.calls == self.fail_at:
            raise Stopping.Refused(self.calls)
        taken = bytes(data[:self.most])
        self.kept += taken
        return len(taken)


@pytest.fixture(scope="module")
def wide_system(tmp_path_factory):
    """A system of 300 equations (4 MB of output: several of the run's writes) and the command
    line's output for it."""
    path = tmp_path_factory.mktemp("wide") / "system"
    rng = random.Random(23)
    write_system(path, *random_system(rng, 300))
    status, out = program_output(str(path))
    assert status == 0 and len(out) > 3 << 20
    return path, out


@pytest.mark.parametrize("threads", THREADS)
def test_run_writes_what_a_file_takes_in_pieces(wide_system, threads):
    path, expected = wide_system
    file = Stopping(most=1000)
    assert gauss.run(path, threads=threads, output=file) == gauss.Status.COMPLETED
    assert file.kept == expected


@pytest.mark.parametrize("threads", THREADS)
def test_what_a_write_raises_reaches_the_caller_once(wide_system, threads):
    path, expected = wide_system
    for fail_at in (1, 2, 5):
        file = Stopping(most=1 << 30, fail_at=fail_at)
        with pytest.raises(Stopping.Refused) as raised:
            gauss.run(path, threads=threads, output=file)
        assert raised.value.args == (fail_at,)
        # What went through before it stays, and nothing is written after it.
        assert expected.startswith(file.kept) and len(file.kept) < len(expected)
        assert file.calls == fail_at


@pytest.mark.parametrize("threads", THREADS)
def test_run_to_a_full_disk_raises_its_os_error(wide_system, threads):
    path, _ = wide_system
    with pytest.raises(OSError) as raised:
        gauss.run(path, threads=threads, output="/dev/full")
    assert raised.value.errno == errno.ENOSPC


def test_run_refuses_outputs_that_take_no_bytes(wide_system, tmp_path):
    path, _ = wide_system
    with open(tmp_path / "text", "w") as text, pytest.raises(TypeError):
        gauss.run(path, output=text)

    class NonBlocking(io.RawIOBase):
        def writable(self):
            return True

        def write(self, data):
            return None

    with pytest.raises(BlockingIOError):
        gauss.run(path, output=NonBlocking())

    class Wordy(io.RawIOBase):
        def writable(self):
            return True

        def write(self, data):
            return "all of it"

    with pytest.raises(TypeError, match="returned str, not a count of bytes"):
        gauss.run(path, output=Wordy())


def read_only(x):
    x = numpy.array(x)
    x.setflags(write=False)
    return x


def unaligned(x):
    """x's float32 values in memory that starts one byte past an aligned address."""
    x = numpy.asarray(x, numpy.float32)
    raw = numpy.zeros(x.nbytes + 1, numpy.uint8)[1:]
    view = raw.view(numpy.float32).reshape(x.shape)
    view[...] = x
    assert not view.flags.aligned
    return view


RNG = numpy.random.default_rng(23)
A = (RNG.standard_normal((6, 6)) + 8 * numpy.eye(6)).astype(numpy.float32)
B = (RNG.standard_normal((6, 3)) * 100).astype(numpy.float32)
# Each: a, b as numpy.linalg.solve takes them; the singles they hold, as plain arrays.
ARRAY_KINDS = [
    ("transposed", A.T, B[:, 0], A.T.copy(), B[:, 0].copy()),
    ("strided views", numpy.repeat(A, 2, axis=1)[:, ::2], B[:, 1], A, B[:, 1].copy()),
    ("reversed views", A[::-1, ::-1], B[::-1, 2], A[::-1, ::-1].copy(), B[::-1, 2].copy()),
    ("Fortran order", numpy.asfortranarray(A), numpy.asfortranarray(B), A, B),
    ("read-only", read_only(A), read_only(B), A, B),
    ("broadcast b", A, numpy.broadcast_to(numpy.float32(3), (6,)), A,
     numpy.full(6, 3, numpy.float32)),
    ("broadcast columns", A, numpy.broadcast_to(B[:, :1], (6, 4)), A, numpy.repeat(B[:, :1], 4, 1)),
    ("byte-swapped", A.astype(">f4"), B.astype(">f4"), A, B),
    ("unaligned", unaligned(A), unaligned(B), A, B),
    ("float64", A.astype(numpy.float64), B.astype(numpy.float64), A, B),
    ("integers", numpy.rint(A).astype(numpy.int32), [1, 2, 3, 4, 5, 6],
     numpy.rint(A).astype(numpy.float32), numpy.arange(1, 7, dtype=numpy.float32)),
    ("nested lists", A.tolist(), B.tolist(), A, B),
]


@pytest.mark.parametrize("a, b, plain_a, plain_b", [k[1:] for k in ARRAY_KINDS],
                         ids=[k[0] for k in ARRAY_KINDS])
@pytest.mark.parametrize("threads", THREADS)
def test_solve_takes_what_numpy_solve_takes(a, b, plain_a, plain_b, threads):
    before = [numpy.array(x, copy=True) for x in (a, b)]
    x = gauss.solve(a, b, threads=threads)
    assert x.dtype == numpy.float32 and x.shape == numpy.shape(plain_b)
    assert x.tobytes() == gauss.solve(plain_a, plain_b, threads=1).tobytes()
    # The caller's arrays are as they were.
    for given, kept in zip((a, b), before):
        given = numpy.asarray(given)
        assert numpy.array_equal(given, kept) and given.dtype == kept.dtype


def test_solve_copies_only_arrays_it_cannot_read_where_they_lie():
    n = 1200  # a is 5.8 MB of singles
    a = (numpy.eye(n) * 4 + 1 / n).astype(numpy.float32)
    b = numpy.ones(n, numpy.float32)

    def numpy_peak(a):
        tracemalloc.start()
        try:
            gauss.solve(a, b)
            return tracemalloc.get_traced_memory()[1]
        finally:
            tracemalloc.stop()

    assert numpy_peak(a) < a.nbytes // 4
    assert numpy_peak(read_only(a)) < a.nbytes // 4
    assert numpy_peak(numpy.asfortranarray(a)) >= a.nbytes


def special_columns(n, k, seed):
    """A system whose right-hand sides hold infinities, NaNs, zeros of both signs and
    subnormals, beside ordinary values."""
    rng = random.Random(seed)
    a, _ = random_system(rng, n)
    specials = [numpy.inf, -numpy.inf, numpy.nan, 0.0, -0.0, 1e-40, -3e-39]
    b = numpy.array([[rng.choice(specials) if rng.random() < 0.3 else rng.uniform(-1e4, 1e4)
                      for _ in range(k)] for _ in range(n)], numpy.float32)
    return a, b


@pytest.mark.parametrize("threads", THREADS)
@pytest.mark.parametrize("n, k", [(1, 1), (3, 2), (17, 5), (70, 33), (200, 16)])
def test_each_column_of_b_is_its_solve_alone(n, k, threads):
    a, b = special_columns(n, k, 100 * n + k)
    x = gauss.solve(a, b, threads=threads)
    assert x.dtype == numpy.float32 and x.shape == (n, k)
    for c in range(k):
        assert x[:, c].tobytes() == gauss.solve(a, b[:, c], threads=threads).tobytes(), c


@pytest.mark.parametrize("threads", THREADS)
def test_columns_of_a_system_with_exchanges_and_a_zero_pivot(threads):
    # A zero diagonal entry that the exchange pass mends, then one it cannot.
    a = numpy.array([[0, 2, 1], [1, 1, 1], [2, 1, 0]], numpy.float32)
    b = numpy.array([[7, 1, -0.0], [6, 2, numpy.inf], [4, 3, 1]], numpy.float32)
    x = gauss.solve(a, b, threads=threads)
    for c in range(3):
        assert x[:, c].tobytes() == gauss.solve(a, b[:, c]).tobytes()
    assert x[:, 0].tolist() == [1, 2, 3]
    with pytest.raises(gauss.ZeroPivotError) as raised:
        gauss.solve([[1, 1], [1, 1]], numpy.ones((2, 4)), threads=threads)
    assert raised.value.step == 1


def test_shapes_with_nothing_in_them():
    assert gauss.solve(numpy.eye(3), numpy.ones((3, 0))).shape == (3, 0)
    assert gauss.solve(numpy.zeros((0, 0)), numpy.ones((0, 2))).shape == (0, 2)
    # No columns still meets a's zero pivot, as numpy.linalg.solve meets a singular a.
    with pytest.raises(gauss.ZeroPivotError):
        gauss.solve(numpy.ones((2, 2)), numpy.ones((2, 0)))


def test_a_zero_pivot_is_what_numpy_users_catch():
    with pytest.raises(numpy.linalg.LinAlgError) as raised:
        gauss.solve([[1, 1], [1, 1]], [2, 3])
    assert isinstance(raised.value, gauss.ZeroPivotError)
    assert isinstance(raised.value, ArithmeticError)
    assert raised.value.step == 1 and "step 1" in str(raised.value)


@pytest.mark.parametrize("function, parameters", [
    (gauss.solve, ["a", "b", "threads"]),
    (gauss.read, ["path", "threads"]),
    (gauss.run, ["path", "threads", "output"]),
])
def test_functions_have_signatures_and_docstrings(function, parameters):
    signature = inspect.signature(function)
    assert list(signature.parameters) == parameters
    assert signature.parameters["threads"].default is None
    assert function.__doc__ and function.__doc__.splitlines()[0].endswith(".")
    text = pydoc.render_doc(function, renderer=pydoc.plaintext)
    assert f"{function.__name__}(" in text
    assert "PyCapsule" not in text and "path: object" not in text
