// A linear system A·x = b of N equations in N unknowns, every entry a
// single, from memory or from a system file read as the program reads it.
#ifndef GAUSS_SYSTEM_H_
#define GAUSS_SYSTEM_H_

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "gauss/options.h"

namespace gauss {

// The most equations a system holds.
inline constexpr std::int64_t kMaxEquations = 16383;

class System {
 public:
  // No equations (N = 0); so is a System moved from.
  System();
  // n equations from memory: a holds the n·n coefficients row after row, b
  // the n right-hand sides; x starts at zero. Throws std::invalid_argument
  // where n is below 0 or above kMaxEquations or a or b is not of that
  // size, std::bad_alloc where the system does not fit in memory.
  System(std::int64_t n, std::span<const float> a, std::span<const float> b);
  System(const System& other);
  System(System&& other) noexcept;
  System& operator=(const System& other);
  System& operator=(System&& other) noexcept;
  ~System();

  std::int64_t n() const;
  // Equation i's coefficients (N of them) and right-hand side; the
  // unknowns. Preconditions: 0 <= i < N.
  std::span<const float> row(std::int64_t i) const;
  float b(std::int64_t i) const;
  std::span<const float> x() const;
  // Puts a solution in x, as the program keeps it for the check after
  // reading the file again. Throws std::invalid_argument where x is not of
  // size N.
  void set_x(std::span<const float> x);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  friend struct Internal;  // the library's own code reaches the store
};

// How reading a system file ended.
enum class ReadStatus {
  kRead,
  // The file does not open, is not a file that can be read again from its
  // start (a directory, a pipe, a terminal), or a read failed: where the
  // program asks for another name.
  kUnreadable,
  // More than kMaxEquations, or the system does not fit in memory: where
  // the program says "Not enough memory to allocate for N equations.".
  kNotEnoughMemory,
};

// What a reading of a system file noticed that the system read does not
// show: a file that is not what its writer may think. None on a clean file.
struct ReadNotes {
  // A character that cannot begin a number, met before the system's last
  // entry: the entries from there on keep their zeros. Its line and column
  // (both from 1; a carriage return takes no column) and the text from it
  // to the next white space, at most 16 bytes of it; the entries read
  // before it (a sign or a point that forms no number counts, as it takes
  // an entry's place), 0 where it stands before the first.
  struct Stop {
    std::int64_t line;
    std::int64_t column;
    std::string found;
    std::int64_t entries = 0;
  };
  std::optional<Stop> stop;
  // The first non-empty line that holds other than N+1 numbers, the count
  // of equations N being that of non-empty lines: its line (from 1), the
  // numbers found there (a sign or a point that forms none counts, as it
  // takes an entry's place; a line of blanks holds none) and N+1. The
  // line where the reading stopped and those after it are not judged.
  struct LineCount {
    std::int64_t line;
    std::int64_t found;
    std::int64_t expected;
  };
  std::optional<LineCount> line_count;
  // More than kMaxEquations equations: no system is read.
  bool too_many_equations = false;

  bool any() const { return stop.has_value() || line_count.has_value() || too_many_equations; }
};

// Why a file could not be read, for a caller to act on: the host's errno
// value for the cause (ENOENT, EISDIR, EIO; on Windows the nearest one), 0
// where the cause is this library's own rule (a FIFO or a terminal is
// refused, as it cannot be read twice), and the words for a message.
struct ReadFailure {
  int error = 0;
  std::string words;
};

struct FileRead {
  ReadStatus status;
  std::int64_t equations;  // N, as counted; 0 where kUnreadable
  System system;           // the system read; empty unless kRead
  // Where kUnreadable, why, in the host's words where it has them ("No
  // such file or directory").
  std::string failure = {};
  // Where kRead or kNotEnoughMemory, what the reading noticed.
  ReadNotes notes = {};
  // Where kUnreadable, the errno value of failure's cause, as in
  // ReadFailure.
  int error = 0;
};

// The system file at path, with the program's rules: in DOS text mode
// (every carriage return dropped, a byte 0x1A ends the content), one
// equation per non-empty line, then N·(N+1) numbers read in turn, each
// equation's coefficients and its right-hand side; a number that cannot be
// read stops the reading and leaves the rest zero. On the threads of
// options. Throws std::invalid_argument for options no run can have,
// std::bad_alloc where memory runs out outside the system itself.
FileRead read_file(const std::string& path, const Options& options = {});

}  // namespace gauss

#endif  // GAUSS_SYSTEM_H_
