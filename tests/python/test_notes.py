"""The notes of a reading as warnings: one InputWarning per note, none on a clean file; the
results as they were."""

import io
import warnings

import numpy
import pytest

import gauss

THREADS = [1, 7]


def write(tmp_path, name, data):
    path = tmp_path / name
    path.write_bytes(data)
    return path


def caught(call, *args, **kwargs):
    """What call returns, and the warnings it gave."""
    with warnings.catch_warnings(record=True) as seen:
        warnings.simplefilter("always")
        result = call(*args, **kwargs)
    return result, seen


@pytest.mark.parametrize("threads", THREADS)
@pytest.mark.parametrize("data", [b"2 1 3\r\n\r\n1 -1 0\r\n", b"", b"1 2 3\n4 5 6 x\n"],
                         ids=["clean", "empty", "letter after the last entry"])
def test_a_clean_file_warns_nothing(tmp_path, data, threads):
    path = write(tmp_path, "clean", data)
    _, seen = caught(gauss.read, path, threads)
    assert seen == []
    _, seen = caught(gauss.run, path, threads)
    assert seen == []


# Worked by hand: the line and column of the text that stopped the reading, and the system
# up to it.
STOPS = [
    (b"1 2 3\n4 x 6\n", 2, 3, b"x", [[1, 2], [4, 0]], [3, 0]),
    (b"1 2 0\r\n3\tab!c 5\n", 2, 3, b"ab!c", [[1, 2], [3, 0]], [0, 0]),
    (b"1 abcdefghijklmnopqrstuvwxyz\n2 3 4\n", 1, 3, b"abcdefghijklmnop", [[1, 0], [0, 0]],
     [0, 0]),
    (b"1 2 3\n4 5 \xe9t\xe9\n", 2, 5, b"\xe9t\xe9", [[1, 2], [4, 5]], [3, 0]),
]


@pytest.mark.parametrize("threads", THREADS)
@pytest.mark.parametrize("data,line,column,found,a,b", STOPS)
def test_reading_stopped_warns_where(tmp_path, data, line, column, found, a, b, threads):
    path = write(tmp_path, "sys", data)
    (got_a, got_b), seen = caught(gauss.read, path, threads)
    assert (got_a.tolist(), got_b.tolist()) == (a, b)
    assert len(seen) == 1
    w = seen[0]
    assert w.category is gauss.ReadingStoppedWarning
    assert issubclass(w.category, gauss.InputWarning)
    assert (w.message.path, w.message.line, w.message.column, w.message.found) == (
        path, line, column, found)
    assert w.filename == __file__  # the caller's line, not the package's
    assert f"line {line}, column {column}" in str(w.message)

    out, seen = caught(gauss.run, path, threads)
    assert [(x.category, x.message.line, x.message.column, x.message.found) for x in seen] == [
        (gauss.ReadingStoppedWarning, line, column, found)]
    # The bytes are the same whether warnings are seen or not.
    with warnings.catch_warnings():
        warnings.simplefilter("ignore", gauss.InputWarning)
        assert gauss.run(path, threads) == out


@pytest.mark.parametrize("threads", THREADS)
def test_too_many_equations(tmp_path, threads):
    path = write(tmp_path, "many", b"1\n" * (gauss.MAX_EQUATIONS + 1))
    # read raises, as solve does for so many; the run gives the memory message, and warns why.
    with pytest.raises(ValueError):
        gauss.read(path, threads)
    sink = io.BytesIO()
    status, seen = caught(gauss.run, path, threads, output=sink)
    assert status == gauss.Status.NO_MEMORY
    assert sink.getvalue().endswith(b"Not enough memory to allocate for 16384 equations.\n")
    assert [(x.category, x.message.path) for x in seen] == [(gauss.TooManyEquationsWarning, path)]


def test_a_warning_filter_of_error_raises_it(tmp_path):
    path = write(tmp_path, "sys", b"1 2 3\n4 x 6\n")
    with warnings.catch_warnings():
        warnings.simplefilter("error", gauss.InputWarning)
        with pytest.raises(gauss.ReadingStoppedWarning):
            gauss.read(path)
    # At its default, the warning is shown and the result comes back.
    with warnings.catch_warnings(record=True):
        a, b = gauss.read(path)
    assert numpy.array_equal(b, numpy.float32([3, 0]))


# Worked by hand: N equations, one a non-empty line, take N+1 numbers each; the first line that
# holds other than that, and what it holds.
LINE_COUNTS = [
    (b"2 1\n3 1 -1 0\n", 1, 2, 3, [[2, 1], [1, -1]], [3, 0]),
    (b"2 1 3\n1 -1 0 7\n", 2, 4, 3, [[2, 1], [1, -1]], [3, 0]),
    (b"1 2 3\n   \n", 2, 0, 3, [[1, 2], [0, 0]], [3, 0]),
    (b"1 2 3\n4\n", 2, 1, 3, [[1, 2], [4, 0]], [3, 0]),
    (b"1 2\r3 4\r", 1, 3, 2, [[1]], [23]),
    (b"\n\n1 0 0 1\n0 2 0 2\n\n0 0 3\n", 6, 3, 4, [[1, 0, 0], [0, 2, 0], [0, 0, 3]], [1, 2, 0]),
]


@pytest.mark.parametrize("threads", THREADS)
@pytest.mark.parametrize("data,line,found,expected,a,b", LINE_COUNTS)
def test_a_line_of_other_than_a_row_warns_which(tmp_path, data, line, found, expected, a, b,
                                                threads):
    path = write(tmp_path, "sys", data)
    (got_a, got_b), seen = caught(gauss.read, path, threads)
    assert (got_a.tolist(), got_b.tolist()) == (a, b)
    assert [(x.category, x.message.path, x.message.line, x.message.found, x.message.expected)
            for x in seen] == [(gauss.LineCountWarning, path, line, found, expected)]
    assert issubclass(seen[0].category, gauss.InputWarning)
    assert seen[0].filename == __file__
    assert f"line {line} holds {found} {'number' if found == 1 else 'numbers'};" in str(
        seen[0].message)

    out, seen = caught(gauss.run, path, threads)
    assert [(x.category, x.message.line, x.message.found) for x in seen] == [
        (gauss.LineCountWarning, line, found)]
    with warnings.catch_warnings():
        warnings.simplefilter("ignore", gauss.InputWarning)
        assert gauss.run(path, threads) == out


@pytest.mark.parametrize("threads", THREADS)
def test_a_stop_and_a_line_before_it_warn_both(tmp_path, threads):
    path = write(tmp_path, "sys", b"1 2 3 4\n5 x\n")
    _, seen = caught(gauss.read, path, threads)
    assert [(x.category, x.message.line) for x in seen] == [
        (gauss.ReadingStoppedWarning, 2), (gauss.LineCountWarning, 1)]
