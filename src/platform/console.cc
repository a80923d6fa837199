/*
 * Gathers output in one buffer that goes to the sink when room runs out, on a flush and before a
 * word is read; input is fetched in chunks and served a byte at a time. What is pending lies
 * between the start of out_buf_ and out_next_. Both flush and write_through reset out_next_ before
 * they call the sink, so output that failed is not sent again.
 */
#include "platform/console.h"

#include <cstring>

namespace gauss::platform {

namespace {

constexpr std::size_t kOutBuffer = std::size_t{1} << 20;
constexpr std::size_t kInBuffer = 4096;

bool is_space(int c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

}  // namespace

Console::Console(ByteSource* in, ByteSink* out, ByteSink* err)
    : in_(in),
      out_(out),
      err_(err),
      out_buf_(std::make_unique_for_overwrite<char[]>(kOutBuffer)),
      in_buf_(kInBuffer) {
  out_next_ = out_buf_.get();
  out_end_ = out_buf_.get() + kOutBuffer;
}

void Console::make_room(std::size_t n) {
  // Flushing first leaves nothing to copy when the buffer is replaced by a larger one, which is
  // then kept.
  flush();
  if (out_end_ - out_buf_.get() < static_cast<std::ptrdiff_t>(n)) {
    out_buf_ = std::make_unique_for_overwrite<char[]>(n);
    out_next_ = out_buf_.get();
    out_end_ = out_buf_.get() + n;
  }
}

void Console::write(std::string_view text) {
  char* p = room(text.size());
  std::memcpy(p, text.data(), text.size());
  commit(p + text.size());
}

void Console::flush() {
  const std::size_t n = static_cast<std::size_t>(out_next_ - out_buf_.get());
  out_next_ = out_buf_.get();
  // With nothing pending an earlier failure is not thrown again; check_output does that.
  if (n == 0) return;
  out_->write(out_buf_.get(), n);
  if (const WriteFailure* failure = out_->failure()) throw OutputFailed{*failure};
}

void Console::write_error(std::string_view text) {
  if (err_ != nullptr) err_->write(text.data(), text.size());
}

bool Console::write_through(std::string_view text) {
  const std::size_t n = static_cast<std::size_t>(out_next_ - out_buf_.get());
  out_next_ = out_buf_.get();
  if (n > 0) out_->write(out_buf_.get(), n);
  if (!text.empty()) out_->write(text.data(), text.size());
  return out_->failure() == nullptr;
}

void Console::check_output() const {
  if (const WriteFailure* failure = out_->failure()) throw OutputFailed{*failure};
}

int Console::getc() {
  if (in_pos_ == in_len_) {
    if (in_ended_) return -1;
    const long got = in_->read(in_buf_.data(), in_buf_.size());
    if (got <= 0) {
      // Errors count as the end too, and the source is not read again after either.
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
  // Stops at the end (-1) and at a NUL (0); bytes past kMaxWord are still read, so they cannot
  // turn up as the next word.
  while (c > 0 && !is_space(c)) {
    if (word->size() < kMaxWord) word->push_back(static_cast<char>(c));
    c = getc();
  }
  return true;
}

}  // namespace gauss::platform
