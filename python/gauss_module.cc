// The Python module's native half, _gauss: the library's solve, reading and
// run over arrays and paths that gauss/__init__.py has already checked and
// converted. Results are values (a zero pivot's step, a run's status, a
// reading's outcome) that the Python half turns into its exceptions; only a
// shortage of memory is raised here, always as MemoryError. The work runs
// without the GIL, on the library's own threads; Ctrl-C stops it.
#include <Python.h>
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#if !defined(_WIN32)
#include <signal.h>
#endif

#include <algorithm>
#include <atomic>
#include <cfenv>
#include <cstdint>
#include <cstring>
#include <exception>
#include <optional>
#include <span>
#include <string>
#include <utility>

#include "gauss/gauss.h"

namespace py = pybind11;

namespace {

using FloatArray = py::array_t<float, py::array::c_style>;

// How a reading ended, for the Python half.
constexpr int kReadDone = 0;
constexpr int kReadUnreadable = 1;
constexpr int kReadTooMany = 2;

[[noreturn]] void raise_memory_error(const std::string& what) {
  PyErr_SetString(PyExc_MemoryError, what.c_str());
  throw py::error_already_set();
}

gauss::Options options_of(int threads) {
  gauss::Options options;
  options.threads = threads;  // 0: one per processor online; the range is checked by the library
  return options;
}

// While a call runs without the GIL on the main thread, where Python takes
// SIGINT, the signal asks the call to stop instead: Python's own handler
// would only note it for the main thread, which is inside the call until it
// ends. After the call the signal goes to Python as if it came then (its
// handler raises KeyboardInterrupt). Off the main thread, or where SIGINT
// is ignored or at its default, nothing is installed. (On Windows the
// console's Ctrl-C is not hooked: the call runs to its end.)
class SigintStops {
 public:
  SigintStops() {
#if !defined(_WIN32)
    const py::module_ threading = py::module_::import("threading");
    if (!threading.attr("current_thread")().is(threading.attr("main_thread")())) return;
    struct sigaction ours = {};
    ours.sa_handler = &SigintStops::stop;
    sigemptyset(&ours.sa_mask);
    if (::sigaction(SIGINT, nullptr, &saved_) != 0 || saved_.sa_handler == SIG_IGN ||
        saved_.sa_handler == SIG_DFL) {
      return;
    }
    current_.store(&source_);
    installed_ = ::sigaction(SIGINT, &ours, nullptr) == 0;
    if (!installed_) current_.store(nullptr);
#endif
  }
  SigintStops(const SigintStops&) = delete;
  SigintStops& operator=(const SigintStops&) = delete;
  // Also where the call threw: Python's handler back, and the signal, if
  // one came, handed to it.
  ~SigintStops() {
#if !defined(_WIN32)
    if (!installed_) return;
    ::sigaction(SIGINT, &saved_, nullptr);
    current_.store(nullptr);
    if (source_.stop_requested()) PyErr_SetInterrupt();
#endif
  }

  gauss::StopToken token() const { return source_.get_token(); }

 private:
#if !defined(_WIN32)
  // No callback is ever registered on the source, so a request is a few
  // atomic operations on its state: safe in a handler.
  static void stop(int) {
    if (gauss::StopSource* const source = current_.load()) source->request_stop();
  }
  static inline std::atomic<gauss::StopSource*> current_{nullptr};
  struct sigaction saved_ = {};
  bool installed_ = false;
#endif
  gauss::StopSource source_;
};

// Runs call(options) without the GIL, stopped by Ctrl-C (SigintStops): a
// call that stopped, or ended after the signal, raises what Python's
// handler raises, KeyboardInterrupt where the handler raised nothing.
template <typename Call>
auto interruptible(const gauss::Options& options, const Call& call) {
  std::optional<decltype(call(options))> result;
  {
    const SigintStops sigint;
    gauss::Options stoppable = options;
    stoppable.stop = sigint.token();
    py::gil_scoped_release unlocked;
    try {
      result.emplace(call(stoppable));
    } catch (const gauss::Cancelled&) {
    }
  }
  if (PyErr_CheckSignals() != 0) throw py::error_already_set();
  if (!result) {
    PyErr_SetNone(PyExc_KeyboardInterrupt);
    throw py::error_already_set();
  }
  return std::move(*result);
}

// A failed write as the library takes it: the sink stays failed.
class FailingSink : public gauss::ByteSink {
 public:
  const gauss::WriteFailure* failure() const override { return failed_ ? &failure_ : nullptr; }

 protected:
  void fail(const char* why) {
    failed_ = true;
    std::strncpy(failure_.reason, why, sizeof failure_.reason - 1);
  }
  bool failed_ = false;

 private:
  gauss::WriteFailure failure_;
};

// The run's output kept as one bytes object, grown in place (with the GIL,
// taken from whichever thread writes), so the whole output never has to be
// copied: the room it needs is the output's own. A shortage of memory fails
// the sink, which ends the run.
class BytesOut : public FailingSink {
 public:
  BytesOut() = default;
  BytesOut(const BytesOut&) = delete;
  BytesOut& operator=(const BytesOut&) = delete;
  ~BytesOut() override { Py_XDECREF(bytes_); }  // with the GIL held

  void write(const char* data, std::size_t n) override {
    if (failed_ || n == 0) return;
    if (n > capacity_ - size_ && !grow(n)) return;
    std::memcpy(PyBytes_AS_STRING(bytes_) + size_, data, n);
    size_ += n;
  }
  bool out_of_memory() const { return failed_; }

  // The bytes written, as one object. With the GIL held.
  py::object take() {
    if (bytes_ == nullptr) return py::bytes();
    if (_PyBytes_Resize(&bytes_, static_cast<Py_ssize_t>(size_)) != 0) {
      bytes_ = nullptr;
      throw py::error_already_set();
    }
    return py::reinterpret_steal<py::object>(std::exchange(bytes_, nullptr));
  }

 private:
  static constexpr std::size_t kFirst = std::size_t{1} << 16;

  bool grow(std::size_t n) {
    const std::size_t most = static_cast<std::size_t>(PY_SSIZE_T_MAX);
    if (n > most - size_) {
      fail("not enough memory for the output");
      return false;
    }
    // A quarter more each time: the bytes are moved rarely (large blocks are
    // remapped, not copied), and at most a fifth of the room is spare.
    const std::size_t want =
        std::max({kFirst, size_ + n, capacity_ + std::min(most - capacity_, capacity_ / 4)});
    const auto length = static_cast<Py_ssize_t>(want);
    try {
      py::gil_scoped_acquire locked;
      if (bytes_ == nullptr) {
        bytes_ = PyBytes_FromStringAndSize(nullptr, length);
      } else if (_PyBytes_Resize(&bytes_, length) != 0) {
        bytes_ = nullptr;  // _PyBytes_Resize freed it
      }
      if (bytes_ == nullptr) {
        PyErr_Clear();
        fail("not enough memory for the output");
        return false;
      }
    } catch (...) {
      // Even the thread's state for the GIL did not fit.
      fail("not enough memory for the output");
      return false;
    }
    capacity_ = want;
    return true;
  }

  PyObject* bytes_ = nullptr;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
};

// The run's output written to a binary file object as it comes, in bounded
// pieces, with the GIL taken for each. What the file's write raises fails
// the sink, ending the run, and is raised to the caller afterwards.
class FileOut : public FailingSink {
 public:
  explicit FileOut(const py::object& file) : write_(file.attr("write")) {}

  void write(const char* data, std::size_t n) override {
    if (failed_ || n == 0) return;
    try {
      py::gil_scoped_acquire locked;
      for (std::size_t done = 0; done < n;) {
        const std::size_t piece = std::min(n - done, kPiece);
        write_piece(data + done, piece);
        done += piece;
      }
    } catch (py::error_already_set& e) {
      error_ = std::move(e);
      fail("the file object's write raised");
    } catch (...) {
      // A shortage of memory, the thread's state for the GIL's included.
      fail("not enough memory for the output");
      out_of_memory_ = true;
    }
  }

  // What the file raised, or nothing.
  std::optional<py::error_already_set>& error() { return error_; }
  bool out_of_memory() const { return out_of_memory_; }

 private:
  static constexpr std::size_t kPiece = std::size_t{1} << 20;

  // One piece, in as many calls as the file takes (a raw file may take
  // fewer bytes than given).
  void write_piece(const char* data, std::size_t n) {
    const py::object piece = py::reinterpret_steal<py::object>(
        PyBytes_FromStringAndSize(data, static_cast<Py_ssize_t>(n)));
    if (!piece) throw py::error_already_set();
    py::object rest = piece;
    std::size_t done = 0;
    while (done < n) {
      const py::object taken = write_(rest);
      if (taken.is_none()) {
        PyErr_SetString(PyExc_BlockingIOError, "the file took none of the output");
        throw py::error_already_set();
      }
      // Not a count at all is the file's fault, said as Python says it, never
      // a shortage of memory.
      if (!PyLong_Check(taken.ptr())) {
        PyErr_Format(PyExc_TypeError, "the file's write returned %s, not a count of bytes",
                     Py_TYPE(taken.ptr())->tp_name);
        throw py::error_already_set();
      }
      const Py_ssize_t count = PyLong_AsSsize_t(taken.ptr());
      if (count == -1 && PyErr_Occurred()) throw py::error_already_set();
      if (count <= 0 || static_cast<std::size_t>(count) > n - done) {
        PyErr_SetString(PyExc_OSError, "the file's write took a count of bytes it was not given");
        throw py::error_already_set();
      }
      done += static_cast<std::size_t>(count);
      if (done < n) {
        rest = py::memoryview(piece)[py::slice(static_cast<py::ssize_t>(done),
                                               static_cast<py::ssize_t>(n), 1)];
      }
    }
  }

  py::object write_;
  std::optional<py::error_already_set> error_;
  bool out_of_memory_ = false;
};

// Standard input of a run given its file: never read.
class NoInput : public gauss::ByteSource {
 public:
  long read(unsigned char*, std::size_t) override { return 0; }
  bool rewind() override { return false; }
};

// x as the C-ordered, aligned float32 array the solve reads: itself where it
// is one, else numpy's conversion of it, made in the default floating-point
// mode (round to nearest, subnormals kept), so that a float64 array rounds to
// the nearest singles whatever mode the caller's thread is in. The caller's
// mode, flags included, comes back also where the conversion raises.
py::object singles(const py::object& x) {
  const py::module_ numpy = py::module_::import("numpy");
  const py::object require = numpy.attr("require");
  const py::object float32 = numpy.attr("float32");
  py::list flags;
  flags.append("C_CONTIGUOUS");
  flags.append("ALIGNED");
  std::fenv_t caller;
  std::fegetenv(&caller);
  std::fesetenv(FE_DFL_ENV);
  py::object converted;
  try {
    converted = require(x, float32, flags);
  } catch (...) {
    std::fesetenv(&caller);
    throw;
  }
  std::fesetenv(&caller);
  return converted;
}

// The solution and the zero pivot's step (-1 where solved): x of b's shape.
py::tuple solve_system(const FloatArray& a, const FloatArray& b, int threads) {
  if (a.ndim() != 2 || a.shape(0) != a.shape(1) || (b.ndim() != 1 && b.ndim() != 2) ||
      b.shape(0) != a.shape(0)) {
    throw py::value_error("a must be (N, N) and b (N,) or (N, K)");
  }
  const gauss::Options options = options_of(threads);
  const std::int64_t n = a.shape(0);
  const std::int64_t k = b.ndim() == 2 ? b.shape(1) : 1;
  const std::span<const float> as(a.data(), static_cast<std::size_t>(n * n));
  const std::span<const float> bs(b.data(), static_cast<std::size_t>(n * k));
  // a and b stay referenced, so their memory stays while it is read.
  const gauss::Solution solution = interruptible(options, [&](const gauss::Options& o) {
    return b.ndim() == 1 ? gauss::solve(gauss::System(n, as, bs), o)
                         : gauss::solve_columns(n, as, k, bs, o);
  });
  if (solution.outcome == gauss::Outcome::kZeroPivot) {
    return py::make_tuple(py::none(), solution.zero_pivot_step);
  }
  py::array_t<float> x(std::vector<py::ssize_t>(b.shape(), b.shape() + b.ndim()));
  if (!solution.x.empty()) {
    std::memcpy(x.mutable_data(), solution.x.data(), solution.x.size() * sizeof(float));
  }
  return py::make_tuple(x, -1);
}

// What a reading noticed, for the package's warnings: (stop, too many
// equations, line count), stop None or (line, column, the bytes found
// there), line count None or (line, numbers found, numbers expected).
py::tuple notes_of(const gauss::ReadNotes& notes) {
  py::object stop = py::none();
  if (notes.stop) {
    stop = py::make_tuple(notes.stop->line, notes.stop->column, py::bytes(notes.stop->found));
  }
  py::object line_count = py::none();
  if (notes.line_count) {
    line_count = py::make_tuple(notes.line_count->line, notes.line_count->found,
                                notes.line_count->expected);
  }
  return py::make_tuple(stop, notes.too_many_equations, line_count);
}

// (kReadDone, a, b, notes), (kReadUnreadable, errno, words) or (kReadTooMany,
// equations); MemoryError where the system does not fit.
py::tuple read_system(const std::string& name, int threads) {
  gauss::FileRead file = interruptible(
      options_of(threads), [&](const gauss::Options& o) { return gauss::read_file(name, o); });
  switch (file.status) {
    case gauss::ReadStatus::kUnreadable:
      return py::make_tuple(kReadUnreadable, file.error, file.failure);
    case gauss::ReadStatus::kNotEnoughMemory:
      if (file.equations > gauss::kMaxEquations) {
        return py::make_tuple(kReadTooMany, file.equations);
      }
      raise_memory_error("not enough memory for the " + std::to_string(file.equations) +
                         " equations of the file");
    case gauss::ReadStatus::kRead:
      break;
  }
  const std::int64_t n = file.system.n();
  py::array_t<float> a({static_cast<py::ssize_t>(n), static_cast<py::ssize_t>(n)});
  py::array_t<float> b(static_cast<py::ssize_t>(n));
  for (std::int64_t i = 0; i < n; ++i) {
    const std::span<const float> row = file.system.row(i);
    std::memcpy(a.mutable_data(i, 0), row.data(), row.size() * sizeof(float));
    b.mutable_at(i) = file.system.b(i);
  }
  return py::make_tuple(kReadDone, a, b, notes_of(file.notes));
}

// The run of the named file: (status, output, failure, notes). output is
// the bytes where file is None, else None, every byte written to file;
// failure (errno, words) where the file could not be read, else None. The
// run's lines on its error stream say no more than the notes and the
// failure, which the package turns into warnings and errors.
py::tuple run_file(const std::string& name, int threads, const py::object& file) {
  const gauss::Options options = options_of(threads);
  gauss::Start start;
  start.file = name;
  std::optional<BytesOut> kept;
  std::optional<FileOut> streamed;
  gauss::ByteSink* out;
  if (file.is_none()) {
    out = &kept.emplace();
  } else {
    out = &streamed.emplace(file);
  }
  gauss::ReadNotes notes;
  gauss::ReadFailure failure;
  const int status = interruptible(options, [&](const gauss::Options& o) {
    NoInput in;
    return gauss::run(start, in, *out, nullptr, o, nullptr, &notes, &failure);
  });
  if (status == gauss::kOutputFailed) {
    if (streamed && streamed->error()) throw std::move(*streamed->error());
    if ((kept && kept->out_of_memory()) || (streamed && streamed->out_of_memory())) {
      raise_memory_error("not enough memory for the run's output");
    }
  }
  // More than kMaxEquations is the program's own limit, a result like any other.
  if (status == gauss::kNoMemory && !notes.too_many_equations) {
    raise_memory_error("not enough memory for the run");
  }
  py::object why = py::none();
  if (status == gauss::kCannotOpen || status == gauss::kReadFailed) {
    why = py::make_tuple(failure.error, failure.words);
  }
  return py::make_tuple(status, kept ? kept->take() : py::none(), why, notes_of(notes));
}

}  // namespace

PYBIND11_MODULE(_gauss, m) {
  m.doc() = "The native half of gauss: see the package gauss.";
  m.attr("__version__") = gauss::version();
  m.attr("MAX_EQUATIONS") = gauss::kMaxEquations;
  m.attr("MAX_THREADS") = gauss::kMaxThreads;
  py::dict statuses;
  statuses["COMPLETED"] = gauss::kCompleted;
  statuses["NO_SOLUTION"] = gauss::kNoSolution;
  statuses["NO_INPUT"] = gauss::kNoInput;
  statuses["OUTPUT_FAILED"] = gauss::kOutputFailed;
  statuses["USAGE"] = gauss::kUsage;
  statuses["CANNOT_OPEN"] = gauss::kCannotOpen;
  statuses["READ_FAILED"] = gauss::kReadFailed;
  statuses["NO_MEMORY"] = gauss::kNoMemory;
  m.attr("STATUSES") = statuses;
  m.attr("READ_DONE") = kReadDone;
  m.attr("READ_UNREADABLE") = kReadUnreadable;
  m.attr("READ_TOO_MANY") = kReadTooMany;

  m.def("singles", &singles, py::arg("x"));
  m.def("solve", &solve_system, py::arg("a").noconvert(), py::arg("b").noconvert(),
        py::arg("threads"));
  m.def("read", &read_system, py::arg("path"), py::arg("threads"));
  m.def("run", &run_file, py::arg("path"), py::arg("threads"), py::arg("file"));
}
