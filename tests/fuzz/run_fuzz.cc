// Whole runs on small systems from arbitrary bytes, the file read at every
// block size and possibly changed before its second reading: no crash, no
// hang, the output well formed for the system's size, the status one of
// those documented; and the same run into an output that fails part way
// writes a prefix of it and ends with status 3.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "driver/run.h"
#include "fuzz/fuzz_check.h"
#include "platform/console.h"
#include "platform/file_system.h"
#include "platform/progress.h"
#include "support/memory_source.h"

namespace {

constexpr std::int64_t kMostEquations = 12;  // keeps each run short

// The file "sys": its first version for the first opening, its second for
// any later one.
class TwoVersions : public gauss::platform::FileSystem {
 public:
  TwoVersions(std::string first, std::string second, std::size_t chunk)
      : first_(std::move(first)), second_(std::move(second)), chunk_(chunk) {}
  std::unique_ptr<gauss::platform::ByteSource> open(const std::string& name) override {
    if (name != "sys") return nullptr;
    return std::make_unique<gauss::testing_support::MemorySource>(openings_++ ? second_ : first_, chunk_);
  }

 private:
  std::string first_;
  std::string second_;
  std::size_t chunk_;
  int openings_ = 0;
};

// Non-empty lines of the content, counted plainly.
std::int64_t count_lines(const std::string& content) {
  std::int64_t lines = 0;
  bool in_line = false;
  for (const char c : content) {
    if (c == '\n') {
      lines += in_line;
      in_line = false;
    } else {
      in_line = true;
    }
  }
  return lines + in_line;
}

// Reads the output front to back; each take() takes its piece or fails.
class Reader {
 public:
  explicit Reader(std::string_view text) : s_(text) {}
  bool done() const { return s_.empty(); }
  bool take(std::string_view piece) {
    if (s_.substr(0, piece.size()) != piece) return false;
    s_.remove_prefix(piece.size());
    return true;
  }
  bool take_digits(std::size_t* count) {
    *count = 0;
    while (*count < s_.size() && s_[*count] >= '0' && s_[*count] <= '9') ++*count;
    s_.remove_prefix(*count);
    return *count > 0;
  }
  // %f, or %+f where plus_always: a sign where due, then the digits, a point
  // and six decimals, fewer where more than 34 integer digits leave no room
  // within 40; or INF and NAN with their sign.
  bool take_number(bool plus_always) {
    const bool minus = take("-");
    if (!minus && plus_always && !take("+")) return false;
    if (minus ? take("INF") || take("NAN") : take("+INF") || take("+NAN")) return true;
    const char first = s_.empty() ? '\0' : s_[0];
    std::size_t whole, decimals;
    if (!take_digits(&whole) || !take(".") || !take_digits(&decimals)) return false;
    if (whole > 1 && first == '0') return false;
    return decimals == (whole + 6 <= 40 ? 6 : 40 - whole);
  }
  bool take_index(std::int64_t i) { return take(std::to_string(i)); }

 private:
  std::string_view s_;
};

bool take_listing(Reader& r, std::int64_t n) {
  if (!r.take("\n")) return false;
  for (std::int64_t i = 0; i < n; ++i) {
    for (std::int64_t j = 0; j < n; ++j) {
      if (!r.take(" ") || !r.take_number(true) || !r.take("*X") || !r.take_index(j)) return false;
    }
    if (!r.take(" =") || !r.take_number(false) || !r.take("\n")) return false;
  }
  return true;
}

// The whole output of a run of n equations that ends with status.
bool well_formed(std::string_view output, std::int64_t n, int status) {
  Reader r(output);
  if (!r.take(std::string(25, '\n') + "\nInput filename: ") || !take_listing(r, n)) return false;
  if (status == gauss::driver::kNoSolution) return r.take("\nSolution is not exist.\n") && r.done();
  if (status != gauss::driver::kCompleted || !take_listing(r, n) || !take_listing(r, n) || !r.take("\n")) {
    return false;
  }
  for (std::int64_t i = 0; i < n; ++i) {
    if (!r.take_number(false) || !r.take("\t") || !r.take_number(false) || !r.take("\n")) return false;
  }
  if (!r.take("\nResult\n")) return false;
  for (std::int64_t i = 0; i < n; ++i) {
    if (!r.take("X") || !r.take_index(i) || !r.take(" = ") || !r.take_number(false) || !r.take("\n")) {
      return false;
    }
  }
  return r.done();
}

}  // namespace

// Whether line is the note of where the reading of the file "sys" stopped,
// or of its first line that holds other than N+1 numbers.
bool is_reading_note(const std::string& line) {
  const std::string head = "gauss: 'sys' line ";
  const auto ends_with = [&](const std::string& tail) {
    return line.size() > head.size() + tail.size() &&
           line.compare(line.size() - tail.size(), tail.size(), tail) == 0;
  };
  return line.compare(0, head.size(), head) == 0 &&
         (ends_with(", not a number; the rest of the system is zeros") || ends_with(" a line"));
}

// The reading's notes, a line each, or none: nothing else on standard error.
bool are_reading_notes(const std::string& err) {
  std::size_t from = 0;
  int lines = 0;
  while (from < err.size()) {
    const std::size_t end = err.find('\n', from);
    if (end == std::string::npos || !is_reading_note(err.substr(from, end - from))) return false;
    from = end + 1;
    ++lines;
  }
  return lines <= 2;
}

// Bytes: the read size, where the failing output stops, then the file; a
// byte 0xFF 0xFE, where present, starts its second version.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const std::string rest(reinterpret_cast<const char*>(data) + 2, size - 2);
  const std::size_t split = rest.find("\xff\xfe");
  const std::string first = rest.substr(0, split);
  const std::string second = split == std::string::npos ? first : rest.substr(split + 2);
  const std::int64_t n = count_lines(fuzz::text_mode(first));
  if (n > kMostEquations) return -1;
  const std::size_t chunk = fuzz::chunk_of(data[0]);

  // The kernel and the threads from the input too: none may change a byte.
  gauss::Options options;
  options.kernel = data[0] & 1 ? "scalar" : "auto";
  options.threads = 1 + data[1] % 4;
  TwoVersions files(first, second, chunk);
  gauss::testing_support::MemorySource typed("sys\n");
  gauss::testing_support::StringSink out;
  gauss::testing_support::StringSink err;
  gauss::platform::Console console(&typed, &out, &err);
  gauss::platform::Progress unshown;
  const int status = gauss::driver::run(console, files, unshown, options);
  FUZZ_CHECK(status == gauss::driver::kCompleted || status == gauss::driver::kNoSolution);
  FUZZ_CHECK(well_formed(out.text, n, status));
  // Standard error holds at most the one note of a reading that stopped early.
  FUZZ_CHECK(are_reading_notes(err.text));

  // The same run into an output with room for only part of it.
  const std::size_t room = out.text.size() * data[1] / 256;
  TwoVersions again(first, second, chunk);
  gauss::testing_support::MemorySource typed_again("sys\n");
  gauss::testing_support::FailingSink cut(room);
  gauss::testing_support::StringSink cut_err;
  gauss::platform::Console cut_console(&typed_again, &cut, &cut_err);
  FUZZ_CHECK(gauss::driver::run(cut_console, again, unshown, options) == gauss::driver::kOutputFailed);
  FUZZ_CHECK(cut.text == out.text.substr(0, room));
  FUZZ_CHECK(cut.late_writes == 0);
  // The note, where the run came as far as the reading before the output failed.
  const std::string failed = "gauss: cannot write standard output: No space left on device\n";
  FUZZ_CHECK(cut_err.text == failed || cut_err.text == err.text + failed);
  return 0;
}
