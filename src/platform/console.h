// The console: standard output through one buffer, flushed before every
// read of standard input and whenever the run asks, so a prompt always
// shows before input is read; standard input read one white-space-delimited
// word at a time. Output that cannot be written ends the run: see
// OutputFailed.
#ifndef GAUSS_PLATFORM_CONSOLE_H_
#define GAUSS_PLATFORM_CONSOLE_H_

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/byte_source.h"

namespace gauss::platform {

// Thrown by every Console call that writes standard output (flush, and room
// and write when they flush) at the first write that fails, with the
// output still buffered dropped: nothing more is computed or written.
struct OutputFailed {
  WriteFailure failure;
};

class Console {
 public:
  // The most bytes of a typed word kept: more than any path a host can open
  // (Windows' longest, 32767 UTF-16 units, stays under 98,304 UTF-8 bytes),
  // so a longer word, cut, still names nothing that opens.
  static constexpr std::size_t kMaxWord = std::size_t{1} << 17;

  // None is owned; err may be null (error lines then go nowhere).
  Console(ByteSource* in, ByteSink* out, ByteSink* err = nullptr);

  // At least n bytes to write into; commit() says how far they were used.
  char* room(std::size_t n) {
    if (out_end_ - out_next_ < static_cast<std::ptrdiff_t>(n)) make_room(n);
    return out_next_;
  }
  void commit(char* end) { out_next_ = end; }
  void write(std::string_view text);
  void flush();
  // Writes a large finished text after what is pending, straight to the
  // output instead of through the buffer. Another thread may call it while
  // the run's thread waits: a failed write is no throw but false, after
  // which nothing more is written, and the run's thread then calls
  // check_output; what the sink itself throws passes through.
  bool write_through(std::string_view text);
  // Throws OutputFailed where a write has failed.
  void check_output() const;

  // The input names are read from, unread where the run was given its file.
  ByteSource* input() const { return in_; }

  // Writes text straight to standard error, unbuffered, whatever becomes
  // of it: for the one line that says why the run stopped.
  void write_error(std::string_view text);

  // Flushes the output, skips white space (blank, tab, line feed, vertical
  // tab, form feed, carriage return) and takes characters up to the next
  // white space, a NUL byte (taken, not kept) or the end of input; of a
  // word longer than kMaxWord the first kMaxWord bytes are kept. False,
  // with *word untouched, where the input ends before a word begins.
  bool read_word(std::string* word);

 private:
  void make_room(std::size_t n);
  int getc();

  ByteSource* in_;
  ByteSink* out_;
  ByteSink* err_;
  std::unique_ptr<char[]> out_buf_;  // left unfilled: only what is written is touched
  char* out_next_;
  char* out_end_;
  std::vector<unsigned char> in_buf_;
  std::size_t in_pos_ = 0;
  std::size_t in_len_ = 0;
  bool in_ended_ = false;
};

// Puts an empty stand-in on each standard stream that is closed, so no file
// opened later can take its place; a stand-in for standard output takes no
// writes, so output into a closed stream fails as it should. Call it first
// thing, before any file is opened.
void claim_standard_streams();

// The process's standard streams, for the one console main makes. Writes
// to standard error never fail visibly: there is nowhere left to say so.
std::unique_ptr<ByteSource> standard_input();
std::unique_ptr<ByteSink> standard_output();
std::unique_ptr<ByteSink> standard_error();

}  // namespace gauss::platform

#endif  // GAUSS_PLATFORM_CONSOLE_H_
