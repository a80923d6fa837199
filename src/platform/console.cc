#include "platform/console.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/file_system.h"

namespace platform {

namespace {

constexpr std::size_t kOutBuffer = std::size_t{1} << 20;
constexpr std::size_t kInBuffer = 4096;

class StdoutSink : public ByteSink {
 public:
  void write(const char* data, std::size_t n) override {
    while (n > 0) {
      const ssize_t put = ::write(1, data, n);
      if (put < 0) {
        if (errno == EINTR) continue;
        return;  // nowhere left to report it
      }
      data += put;
      n -= static_cast<std::size_t>(put);
    }
  }
};

bool is_space(int c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

}  // namespace

Console::Console(ByteSource* in, ByteSink* out)
    : in_(in), out_(out), out_buf_(kOutBuffer), in_buf_(kInBuffer) {
  out_next_ = out_buf_.data();
  out_end_ = out_buf_.data() + out_buf_.size();
}

void Console::make_room(std::size_t n) {
  flush();
  if (out_buf_.size() < n) {
    out_buf_.resize(n);
    out_next_ = out_buf_.data();
    out_end_ = out_buf_.data() + out_buf_.size();
  }
}

void Console::write(std::string_view text) {
  char* p = room(text.size());
  std::memcpy(p, text.data(), text.size());
  commit(p + text.size());
}

void Console::flush() {
  const std::size_t n = static_cast<std::size_t>(out_next_ - out_buf_.data());
  if (n > 0) out_->write(out_buf_.data(), n);
  out_next_ = out_buf_.data();
}

int Console::getc() {
  if (in_pos_ == in_len_) {
    if (in_ended_) return -1;
    const long got = in_->read(in_buf_.data(), in_buf_.size());
    if (got <= 0) {
      in_ended_ = true;
      return -1;
    }
    in_pos_ = 0;
    in_len_ = static_cast<std::size_t>(got);
  }
  return in_buf_[in_pos_++];
}

bool Console::read_word(std::string* word) {
  flush();
  int c = getc();
  while (is_space(c)) c = getc();
  if (c < 0) return false;
  word->clear();
  while (c > 0 && !is_space(c)) {
    word->push_back(static_cast<char>(c));
    c = getc();
  }
  return true;
}

namespace {
StdoutSink stdout_sink;
std::unique_ptr<ByteSource> stdin_source = fd_source(0);
Console standard_console(stdin_source.get(), &stdout_sink);
Console* current = &standard_console;
}  // namespace

Console& console() { return *current; }

void set_console(Console* c) { current = c ? c : &standard_console; }

void end_process(int status) {
  console().flush();
  std::_Exit(status);
}

}  // namespace platform

