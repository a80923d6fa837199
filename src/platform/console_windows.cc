// Standard input, output and error on Windows.
#include <io.h>
#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>

#include "platform/console.h"
#include "platform/crlf_sink.h"

namespace gauss::platform {

namespace {

// Read through the C runtime in its text mode, which ends the input at a
// Ctrl-Z, the end-of-input key of a Windows console. A missing standard
// input reads as one that has ended.
class StdinSource : public ByteSource {
 public:
  long read(unsigned char* buf, std::size_t n) override {
    return ::_read(0, buf, static_cast<unsigned>(std::min<std::size_t>(n, INT_MAX)));
  }
  bool rewind() override { return false; }
};

// Writes the bytes as they are (the line ends are CrlfSink's) to a standard
// handle until done or the first failure, which it keeps. A missing
// handle fails at the first write, as a closed stream does elsewhere.
class HandleSink : public ByteSink {
 public:
  explicit HandleSink(DWORD which) : which_(which) {}

  void write(const char* data, std::size_t n) override {
    const HANDLE h = ::GetStdHandle(which_);
    while (n > 0 && !failed_) {
      DWORD put = 0;
      const DWORD k = static_cast<DWORD>(std::min<std::size_t>(n, CrlfSink::kPiece));
      if (!::WriteFile(h, data, k, &put, nullptr)) {
        fail(::GetLastError());
      } else if (put == 0) {
        fail(ERROR_WRITE_FAULT);  // a write of nothing would never end
      } else {
        data += put;
        n -= put;
      }
    }
  }
  const WriteFailure* failure() const override { return failed_ ? &failure_ : nullptr; }

 private:
  void fail(DWORD error) {
    failed_ = true;
    // The reading end of the pipe was closed (Windows says "being closed",
    // Wine "not connected").
    failure_.reader_gone = error == ERROR_NO_DATA || error == ERROR_PIPE_NOT_CONNECTED ||
                           error == ERROR_BROKEN_PIPE;
    failure_.error = failure_.reader_gone                                            ? EPIPE
                     : error == ERROR_DISK_FULL || error == ERROR_HANDLE_DISK_FULL ? ENOSPC
                                                                                   : 0;
    // The system's words, without the period and line end it adds.
    char* const reason = failure_.reason;
    DWORD len = ::FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                 nullptr, error, 0, reason, sizeof failure_.reason, nullptr);
    while (len > 0 && (reason[len - 1] == '\r' || reason[len - 1] == '\n' ||
                       reason[len - 1] == '.' || reason[len - 1] == ' ')) {
      --len;
    }
    if (len == 0) {
      std::snprintf(reason, sizeof failure_.reason, "error %lu", error);
    } else {
      reason[len] = '\0';
    }
  }

  DWORD which_;
  bool failed_ = false;
  WriteFailure failure_;
};

}  // namespace

// Nothing to claim: the standard handles are slots of their own, which no
// file opened later can take, and the files are not opened through the C
// runtime's descriptors.
void claim_standard_streams() {}

std::unique_ptr<ByteSource> standard_input() { return std::make_unique<StdinSource>(); }

std::unique_ptr<ByteSink> standard_output() {
  return std::make_unique<CrlfSink>(std::make_unique<HandleSink>(STD_OUTPUT_HANDLE));
}

std::unique_ptr<ByteSink> standard_error() {
  return std::make_unique<CrlfSink>(std::make_unique<HandleSink>(STD_ERROR_HANDLE));
}

}  // namespace gauss::platform
