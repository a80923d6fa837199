// The run inside the page's worker: the whole run, as on the command line,
// with the typed input handed in, the system file on the worker's own file
// system (the script mounts the user's file before the call), standard
// output handed to the script as it is written, the progress as values.
// Then, for the page's note, what the reading of the file took: the output
// never says that a number could not be read and the rest became zeros.
#include <emscripten.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "gauss/progress.h"
#include "gauss/run.h"
#include "gauss/system.h"
#include "platform/file_system.h"
#include "platform/text_file.h"
#include "store/number_scan.h"
#include "store/system_file.h"

// Defined by the worker's script: bytes stay bytes on the way.
EM_JS(void, gauss_output, (const char* data, std::size_t n), {
  gaussOutput(HEAPU8.slice(data, data + n));
});
// The run's progress as values: its phase, done of total (0: no amount).
EM_JS(void, gauss_progress, (const char* phase, std::size_t n, double done, double total), {
  gaussProgress(HEAPU8.slice(phase, phase + n), done, total);
});
EM_JS(void, gauss_progress_cleared, (), { gaussProgressCleared(); });
// What the reading of the file took (see tell_reading), and the place of
// what is told of: its line and column from 1, and the text there.
EM_JS(void, gauss_reading, (double equations, double numbers, double unformed, int end,
                            double most), {
  gaussReading(equations, numbers, unformed, end, most);
});
EM_JS(void, gauss_place, (int what, double line, double column, const char* text, std::size_t n), {
  gaussPlace(what, line, column, HEAPU8.slice(text, text + n));
});

namespace {

using gauss::platform::TextFile;
using gauss::store::Scan;

// What the user typed, read once; it cannot go back, like a pipe.
class TypedSource : public gauss::ByteSource {
 public:
  explicit TypedSource(std::string typed) : typed_(std::move(typed)) {}
  long read(unsigned char* buf, std::size_t n) override {
    const std::size_t k = std::min(n, typed_.size() - pos_);
    std::memcpy(buf, typed_.data() + pos_, k);
    pos_ += k;
    return static_cast<long>(k);
  }
  bool rewind() override { return false; }

 private:
  std::string typed_;
  std::size_t pos_ = 0;
};

// Hands each write to the script, which never refuses one.
class ScriptSink : public gauss::ByteSink {
 public:
  explicit ScriptSink(void (*to)(const char*, std::size_t)) : to_(to) {}
  void write(const char* data, std::size_t n) override {
    if (n > 0) to_(data, n);
  }

 private:
  void (*to_)(const char*, std::size_t);
};

// Hands the run's progress to the script, which allocates in the module's
// memory for none of it.
class ScriptProgress : public gauss::ProgressListener {
 public:
  void show(std::string_view phase, std::int64_t done, std::int64_t total) override {
    gauss_progress(phase.data(), phase.size(), static_cast<double>(done),
                   static_cast<double>(total));
  }
  void clear() override { gauss_progress_cleared(); }
};

// A file that counts the text it has given a TextFile, which turns each
// read into a block of text (carriage returns dropped, cut at a 0x1A): so
// the place a scan stopped at is known as an offset in the text.
class CountedSource : public gauss::ByteSource {
 public:
  explicit CountedSource(std::unique_ptr<gauss::ByteSource> file) : file_(std::move(file)) {}
  long read(unsigned char* buf, std::size_t n) override {
    const long got = file_->read(buf, n);
    if (got > 0 && !cut_) {
      const unsigned char* const begin = buf;
      const unsigned char* end = begin + got;
      if (const void* z = std::memchr(begin, 0x1A, static_cast<std::size_t>(got))) {
        end = static_cast<const unsigned char*>(z);
        cut_ = true;
      }
      given_ += static_cast<std::uint64_t>((end - begin) - std::count(begin, end, '\r'));
    }
    return got;
  }
  bool rewind() override {
    given_ = 0;
    cut_ = false;
    return file_->rewind();
  }
  // The offset in the text of in's next character.
  std::uint64_t offset(const TextFile& in) const {
    return given_ - static_cast<std::uint64_t>(in.limit() - in.next());
  }

 private:
  std::unique_ptr<gauss::ByteSource> file_;
  std::uint64_t given_ = 0;
  bool cut_ = false;
};

// How the reading ended, for the script: as the file held N·(N+1)
// numbers, at a character no number begins with, at the end of the file,
// or with text left after the last number.
enum End { kJustNumbers = 0, kStuck = 1, kFileEnd = 2, kSurplus = 3 };
// The places told: the first read that formed no number, and the end.
enum Place { kUnformed = 0, kWhereEnded = 1 };

// The most equations a run takes, for the note on a file of more.
constexpr double kMost = static_cast<double>(gauss::kMaxEquations);

// The most characters of a place's text the script is told: one more than
// the note quotes, so it knows when to cut.
constexpr std::size_t kTold = 13;

// Tells the script the place of the text from offset from on, past white
// space, up to the next white space (or at least to offset to).
void tell_place(Place what, const std::string& name, std::uint64_t from, std::uint64_t to) {
  const std::unique_ptr<gauss::platform::FileSystem> files =
      gauss::platform::native_file_system();
  const std::unique_ptr<TextFile> in = gauss::platform::open_text(*files, name);
  if (!in) return;
  std::uint64_t at = 0;
  double line = 1;
  double column = 1;
  bool begun = false;
  std::string text;
  while (in->fill()) {
    const unsigned char* p = in->next();
    for (; p != in->limit(); ++p, ++at) {
      const unsigned char c = *p;
      if (!begun && at >= from && !gauss::store::is_white_space(c)) begun = true;
      if (begun) {
        if ((gauss::store::is_white_space(c) && at >= to) || text.size() == kTold) break;
        text.push_back(static_cast<char>(c));
      } else if (c == '\n') {
        ++line;
        column = 1;
      } else {
        ++column;
      }
    }
    in->advance_to(p);
    if (p != in->limit()) break;
  }
  if (begun) gauss_place(what, line, column, text.data(), text.size());
}

// Counts the equations of the file and reads their N·(N+1) numbers again,
// as the run read them, telling the script how many formed a number, how
// many did not, and how the reading ended. Past the most equations a run
// takes, the count alone.
void tell_reading(const std::string& name) {
  const std::unique_ptr<gauss::platform::FileSystem> files =
      gauss::platform::native_file_system();
  std::unique_ptr<gauss::ByteSource> file = files->open(name);
  if (!file) return;
  auto counted = std::make_unique<CountedSource>(std::move(file));
  CountedSource& source = *counted;
  TextFile in(std::move(counted));
  const std::optional<std::int64_t> n = gauss::store::count_equations(in);
  if (!n) return;
  if (*n > gauss::kMaxEquations) {
    gauss_reading(static_cast<double>(*n), 0, 0, kJustNumbers, kMost);
    return;
  }
  in.rewind();
  const std::int64_t wanted = *n * (*n + 1);
  std::int64_t numbers = 0;
  std::int64_t unformed = 0;
  std::uint64_t unformed_from = 0;
  std::uint64_t unformed_to = 0;
  float value;
  for (std::int64_t k = 0; k < wanted; ++k) {
    const std::uint64_t before = source.offset(in);
    const Scan read = gauss::store::scan_number(in, &value);
    if (read == Scan::kNumber) {
      ++numbers;
    } else if (read == Scan::kNoNumber) {
      if (unformed++ == 0) {
        unformed_from = before;
        unformed_to = source.offset(in);
      }
    } else {
      break;
    }
  }
  // Where the reading ended, and what stood there.
  const std::uint64_t end = source.offset(in);
  const Scan next = gauss::store::scan_number(in, &value);
  if (in.error()) return;
  End how = kJustNumbers;
  if (numbers + unformed < wanted) {
    how = next == Scan::kEnd ? kFileEnd : kStuck;
  } else if (next != Scan::kEnd) {
    how = kSurplus;
  }
  if (unformed > 0) tell_place(kUnformed, name, unformed_from, unformed_to);
  if (next != Scan::kEnd) tell_place(kWhereEnded, name, end, end);
  gauss_reading(static_cast<double>(*n), static_cast<double>(numbers),
                static_cast<double>(unformed), how, kMost);
}

}  // namespace

// One whole run with typed[0..n) as standard input, in the current folder
// of the worker's file system; returns the run's exit status.
extern "C" EMSCRIPTEN_KEEPALIVE int gauss_run(const char* typed, std::size_t n) {
  TypedSource in(std::string(typed, n));
  ScriptSink out(gauss_output);
  ScriptProgress progress;
  // One thread: the page is not isolated across origins, which threads in
  // a browser need. The bytes are the same on any number.
  gauss::Options options;
  options.threads = 1;
  return gauss::run(in, out, nullptr, options, progress);
}

// What the reading of the system file name took, told to the script
// (nothing where the file cannot be read again or memory runs out).
extern "C" EMSCRIPTEN_KEEPALIVE void gauss_look_over(const char* name) {
  try {
    tell_reading(name);
  } catch (const std::bad_alloc&) {
  }
}
