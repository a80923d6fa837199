// The Python module: the library's solve, reading and run for numpy users,
// with the program's very bits. Checks come first, with the GIL held; the
// work runs without it, on the library's own threads.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "gauss/gauss.h"

namespace py = pybind11;

namespace {

using FloatArray = py::array_t<float, py::array::c_style>;

const char kZeroPivotDoc[] =
    "The elimination met a zero pivot: the program's \"Solution is not exist.\".\n\n"
    "step is the step k (counted from 0) whose pivot a[k][k] came out zero.";

// The class of ZeroPivotError, made once with the module.
py::object& zero_pivot_error() {
  // Held through a pointer that is never deleted: a static py::object would drop its reference as
  // the process exits, when the interpreter may already be gone.
  static py::object* error = nullptr;
  if (error == nullptr) {
    // The call returns a new reference, which reinterpret_steal takes over without adding another.
    // With ArithmeticError as the base, Python code that catches ArithmeticError catches this too.
    error = new py::object(py::reinterpret_steal<py::object>(PyErr_NewExceptionWithDoc(
        "gauss.ZeroPivotError", kZeroPivotDoc, PyExc_ArithmeticError, nullptr)));
  }
  return *error;
}

// Makes the exception instance first, so that step can be set on it before it is raised. Needs the
// GIL, as every caller of the Python API does.
[[noreturn]] void raise_zero_pivot(std::int64_t step) {
  py::object error = zero_pivot_error()(
      "zero pivot at step " + std::to_string(step) + ": the system has no solution "
      "that elimination without pivoting finds");
  error.attr("step") = step;
  PyErr_SetObject(zero_pivot_error().ptr(), error.ptr());
  // Takes the pending Python error along as a C++ exception; pybind11 hands it back to Python
  // where the bound function ends.
  throw py::error_already_set();
}

// The file's name as the host opens it: str or os.PathLike, in the file
// system's encoding, or bytes.
std::string path_of(const py::object& path) {
  // fsencode raises TypeError for anything but str, bytes or a path-like object, and that passes
  // through to the caller.
  const py::object encoded = py::module_::import("os").attr("fsencode")(path);
  std::string name = encoded.cast<std::string>();
  // Taken as a C string, "a\0b" would name the file "a", so such a name is refused before it
  // reaches the host.
  if (name.find('\0') != std::string::npos) {
    throw py::value_error("the path holds a NUL character");
  }
  return name;
}

// An OSError for a name that cannot be read: FileNotFoundError,
// IsADirectoryError, PermissionError where the host's words are theirs.
[[noreturn]] void raise_unreadable(const py::object& path, const std::string& failure) {
  // The failure arrives as words without a number, so the number is found backwards, by comparing
  // each code's own message: "No such file or directory" gives ENOENT. Words that match none of
  // these codes fall to the plain OSError below.
  for (const int code : {ENOENT, EISDIR, EACCES, ENOTDIR, ELOOP, ENAMETOOLONG}) {
    if (std::error_code(code, std::generic_category()).message() == failure) {
      // OSError(errno, strerror, filename) is made its subclass by Python.
      const py::object error = py::reinterpret_borrow<py::object>(PyExc_OSError)(code, failure, path);
      // The type is read from the instance, not written as OSError, because the constructor may
      // have chosen a subclass: ENOENT yields a FileNotFoundError.
      PyErr_SetObject(reinterpret_cast<PyObject*>(Py_TYPE(error.ptr())), error.ptr());
      throw py::error_already_set();
    }
  }
  // Built from a single argument, an OSError has no errno or filename, so the path goes into the
  // message.
  const py::object error = py::reinterpret_borrow<py::object>(PyExc_OSError)(
      "cannot open " + py::repr(path).cast<std::string>() + ": " + failure);
  PyErr_SetObject(reinterpret_cast<PyObject*>(Py_TYPE(error.ptr())), error.ptr());
  throw py::error_already_set();
}

// None keeps the default of 0, which the library takes as one per processor. A 0 passed by the
// caller is refused, as 257 is, so None is the one way to ask for that.
gauss::Options options_of(const std::optional<int>& threads) {
  gauss::Options options;
  if (threads) {
    if (*threads < 1 || *threads > gauss::kMaxThreads) {
      throw py::value_error("threads must be from 1 to " + std::to_string(gauss::kMaxThreads) +
                            ", or None for one per processor online, not " +
                            std::to_string(*threads));
    }
    options.threads = *threads;
  }
  return options;
}

// x as an array of its own type (a numpy array is itself), for its shape.
py::array as_array(const py::object& x) {
  return py::module_::import("numpy").attr("asarray")(x).cast<py::array>();
}

// x as the float32 array the solve reads: numpy arrays as they are, after
// the checks; anything else converted as numpy.asarray(x, numpy.float32).
FloatArray as_floats(const py::object& x, const char* name) {
  const py::module_ numpy = py::module_::import("numpy");
  if (py::isinstance<py::array>(x)) {
    const auto array = py::reinterpret_borrow<py::array>(x);
    // Tested on the array as given, before any conversion: a float64 array, which is copied below
    // in any case, is held to the same rules as a float32 one. Lists and other sequences skip both
    // tests.
    if (!(array.flags() & py::array::c_style)) {
      throw py::value_error(std::string(name) +
                            " is not C-contiguous; numpy.ascontiguousarray makes a copy that is");
    }
    if (!array.writeable()) {
      throw py::value_error(std::string(name) + " is read-only; pass a writeable copy");
    }
  }
  // An array that is already float32 comes back as itself, without a copy; the handle returned
  // holds a reference to it.
  return numpy.attr("asarray")(x, numpy.attr("float32")).cast<FloatArray>();
}

// Writes a shape as Python prints a tuple: 3 by 4 gives "(3, 4)", a vector of 3 gives "(3,)" with
// its trailing comma, and a scalar gives "()".
std::string shape_of(const py::array& x) {
  std::string s = "(";
  for (py::ssize_t d = 0; d < x.ndim(); ++d) {
    s += (d > 0 ? ", " : "") + std::to_string(x.shape(d));
  }
  return s + (x.ndim() == 1 ? ",)" : ")");
}

// Every check that can raise a ValueError runs before the GIL is released, cheapest first:
// threads, then shapes, then the arrays' layout. The zero pivot is reported after the GIL is held
// again, since raising it makes Python objects.
py::array_t<float> solve_system(const py::object& a_in, const py::object& b_in,
                         const std::optional<int>& threads) {
  const gauss::Options options = options_of(threads);
  // The shapes first: they need no conversion.
  const py::array a_given = as_array(a_in);
  const py::array b_given = as_array(b_in);
  if (a_given.ndim() != 2 || a_given.shape(0) != a_given.shape(1)) {
    throw py::value_error("a must be a square matrix (N, N), not of shape " + shape_of(a_given));
  }
  const std::int64_t n = a_given.shape(0);
  // Comes before the conversion to float32, so an oversized matrix is not converted for nothing,
  // and keeps n * n below at 268402689 or less.
  if (n > gauss::kMaxEquations) {
    throw py::value_error("a has " + std::to_string(n) + " equations, more than " +
                          std::to_string(gauss::kMaxEquations));
  }
  if (b_given.ndim() != 1 || b_given.shape(0) != n) {
    throw py::value_error("b must be a vector of " + std::to_string(n) + " (a's N), not of shape " +
                          shape_of(b_given));
  }
  const FloatArray a = as_floats(a_in, "a");
  const FloatArray b = as_floats(b_in, "b");
  gauss::Solution solution;
  {
    // a and b stay referenced, so their memory stays while it is read.
    py::gil_scoped_release unlocked;
    gauss::System system(n, {a.data(), static_cast<std::size_t>(n * n)},
                         {b.data(), static_cast<std::size_t>(n)});
    // Moved in, so the matrix is not copied once more for the elimination that overwrites it. If
    // this throws, leaving the block takes the GIL back before pybind11 turns the exception into a
    // Python one.
    solution = gauss::solve(std::move(system), options);
  }
  // Must precede the copy: x is empty after a zero pivot, and the new array would go back with its
  // entries unset.
  if (solution.outcome == gauss::Outcome::kZeroPivot) raise_zero_pivot(solution.zero_pivot_step);
  py::array_t<float> x(static_cast<py::ssize_t>(n));
  // A 0 by 0 matrix with an empty b is accepted and gives an empty array; the data pointers may
  // then be null, which memcpy does not allow.
  if (n > 0) std::memcpy(x.mutable_data(), solution.x.data(), solution.x.size() * sizeof(float));
  return x;
}

// Turns the path into a plain string while the GIL is held, reads without it, then maps the status
// to an exception or to two new arrays.
py::tuple read_system(const py::object& path, const std::optional<int>& threads) {
  const gauss::Options options = options_of(threads);
  const std::string name = path_of(path);
  gauss::FileRead file;
  {
    py::gil_scoped_release unlocked;
    file = gauss::read_file(name, options);
  }
  switch (file.status) {
    case gauss::ReadStatus::kUnreadable:
      // Does not return, so control cannot fall into the next case.
      raise_unreadable(path, file.failure);
    case gauss::ReadStatus::kNotEnoughMemory:
      // Python copies the text, so the temporary string may end with this statement.
      PyErr_SetString(PyExc_MemoryError,
                      ("not enough memory for the " + std::to_string(file.equations) +
                       " equations of the file (at most " + std::to_string(gauss::kMaxEquations) +
                       ")")
                          .c_str());
      throw py::error_already_set();
    case gauss::ReadStatus::kRead:
      break;
  }
  const std::int64_t n = file.system.n();
  py::array_t<float> a({static_cast<py::ssize_t>(n), static_cast<py::ssize_t>(n)});
  py::array_t<float> b(static_cast<py::ssize_t>(n));
  // Copied row by row, since the system offers its coefficients one row at a time; no row is
  // touched where n is 0.
  for (std::int64_t i = 0; i < n; ++i) {
    const std::span<const float> row = file.system.row(i);
    std::memcpy(a.mutable_data(i, 0), row.data(), row.size() * sizeof(float));
    b.mutable_at(i) = file.system.b(i);
  }
  return py::make_tuple(a, b);
}

// The run's output, kept whole.
class Kept : public gauss::ByteSink {
 public:
  // Inherits the failure() that returns null, so the run does not see a failed write here.
  void write(const char* data, std::size_t n) override { text.append(data, n); }
  std::string text;
};

// Standard input of a run given its file: never read.
class NoInput : public gauss::ByteSource {
 public:
  long read(unsigned char*, std::size_t) override { return 0; }
  bool rewind() override { return false; }
};

// A status other than kCannotOpen raises nothing: after a zero pivot the caller gets the output
// with the program's message in it.
py::bytes run_file(const py::object& path, const std::optional<int>& threads) {
  const gauss::Options options = options_of(threads);
  gauss::Start start;
  start.file = path_of(path);
  Kept out;
  Kept err;
  int status;
  {
    py::gil_scoped_release unlocked;
    NoInput in;
    // No progress sink is passed, so no progress line is shown.
    status = gauss::run(start, in, out, &err, options);
  }
  if (status == gauss::kCannotOpen) {
    // The one line says why, after the name.
    std::string_view line(err.text);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
    // From "gauss: cannot open 'NAME': No such file or directory" this keeps what follows the
    // quote, colon and space. The search runs from the right because NAME may hold those three
    // characters too. The line end is gone by now, as raise_unreadable compares whole messages.
    const std::size_t why = line.rfind("': ");
    raise_unreadable(path, std::string(why == std::string_view::npos ? line : line.substr(why + 3)));
  }
  return py::bytes(out.text);
}

}  // namespace

PYBIND11_MODULE(_gauss, m) {
  m.doc() =
      "The gauss program's exact solver: a square system A x = b solved in single precision "
      "with x87-style extended evaluation, bit for bit what the program prints.";
  m.attr("__version__") = gauss::version();
  m.attr("MAX_EQUATIONS") = gauss::kMaxEquations;
  // This call at import makes the class, so the one exported here is the very one raise_zero_pivot
  // uses.
  m.attr("ZeroPivotError") = zero_pivot_error();

  m.def("solve", &solve_system, py::arg("a"), py::arg("b"), py::arg("threads") = py::none(),
        R"(Solves a x = b as the gauss program does, and returns x as a float32 array.

a is an N x N matrix and b a vector of N, anything numpy can turn into float32
arrays; the entries are converted as numpy.asarray(x, numpy.float32) does, so a
float64 array is rounded to the nearest single. A numpy array must be
C-contiguous and writeable. The row exchange pass, elimination without pivoting
and back substitution run in x87-style extended precision, rounded to a single
where stored: x is, bit for bit, the program's Result for the same singles, for
any threads (None: one per processor online; else 1 to 256). The GIL is
released while it runs.

Raises ZeroPivotError (with its step) at a zero pivot, ValueError for a matrix
that is not square, a b of the wrong length, more than 16383 equations, a
non-contiguous or read-only array, or threads out of range.)");

  // The tuple's order matches the first two parameters of solve, and its arrays are float32,
  // contiguous and writeable, so solve takes them without conversion.
  m.def("read", &read_system, py::arg("path"), py::arg("threads") = py::none(),
        R"(Reads a system file as the program reads it, and returns (a, b) as float32 arrays.

DOS text rules: every carriage return dropped, a byte 0x1A ends the content;
one equation per non-empty line, then N*(N+1) numbers in turn, read by the
program's number rules; a number that cannot be read stops the reading and
leaves the rest zero. solve(*read(path)) is the program's solution.

Raises OSError (FileNotFoundError, IsADirectoryError, ...) where path is not
a readable regular file, MemoryError for more than 16383 equations.)");

  m.def("run", &run_file, py::arg("path"), py::arg("threads") = py::none(),
        R"(The program's whole standard output for the system file at path, as bytes.

The very bytes of `gauss PATH` and of typing PATH at the program's prompt: the
screen clearing and the prompt, the three listings, the check and the result
(or the zero-pivot message). Lines end in a line feed. The output is held whole
in memory. Raises OSError where path is not a readable regular file.)");
}
