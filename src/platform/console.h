// The console: standard output through one buffer, flushed before every
// read of standard input, at the end of the run and before the process
// ends, so a prompt always shows before input is read and nothing is lost;
// standard input read one white-space-delimited word at a time.
#ifndef GAUSS_PLATFORM_CONSOLE_H_
#define GAUSS_PLATFORM_CONSOLE_H_

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/byte_source.h"

namespace platform {

class Console {
 public:
  // Neither is owned.
  Console(ByteSource* in, ByteSink* out);

  // At least n bytes to write into; commit() says how far they were used.
  char* room(std::size_t n) {
    if (out_end_ - out_next_ < static_cast<std::ptrdiff_t>(n)) make_room(n);
    return out_next_;
  }
  void commit(char* end) { out_next_ = end; }
  void write(std::string_view text);
  void flush();

  // Flushes the output, skips white space (blank, tab, line feed, vertical
  // tab, form feed, carriage return) and takes characters up to the next
  // white space, a NUL byte (taken, not kept) or the end of input. False,
  // with *word untouched, where the input ends before a word begins.
  bool read_word(std::string* word);

 private:
  void make_room(std::size_t n);
  int getc();

  ByteSource* in_;
  ByteSink* out_;
  std::vector<char> out_buf_;
  char* out_next_;
  char* out_end_;
  std::vector<unsigned char> in_buf_;
  std::size_t in_pos_ = 0;
  std::size_t in_len_ = 0;
  bool in_ended_ = false;
};

// The process-wide console over standard input and output, unless a test
// installed another.
Console& console();
// Installs c (not owned) in place of the standard console; null restores it.
void set_console(Console* c);

// Flushes the console and ends the process with the given status.
[[noreturn]] void end_process(int status);

}  // namespace platform

#endif  // GAUSS_PLATFORM_CONSOLE_H_
