// Temporary files on Windows: deleted by the system once their handle
// closes, whatever ends the process.
#include <windows.h>

#include <atomic>
#include <climits>
#include <string>

#include "platform/spool.h"

namespace gauss::platform {

namespace {

std::string host_words(DWORD error) { return "Windows error " + std::to_string(error); }

// Owns the handle, so copying is deleted: a copy would close it a second time. append writes at
// the handle's file position, which read_at moves, so appends belong before the first read.
class HandleTemporaryFile : public TemporaryFile {
 public:
  explicit HandleTemporaryFile(HANDLE h) : h_(h) {}
  ~HandleTemporaryFile() override { ::CloseHandle(h_); }
  HandleTemporaryFile(const HandleTemporaryFile&) = delete;
  HandleTemporaryFile& operator=(const HandleTemporaryFile&) = delete;

  bool append(const unsigned char* data, std::size_t n, Failure* why) override {
    while (n > 0) {
      DWORD put = 0;
      // The count is a DWORD, so a long write goes in rounds: 3 GiB is asked for as 2147483647
      // bytes, then, if those were all written, 1073741825.
      if (!::WriteFile(h_, data, static_cast<DWORD>(n < INT_MAX ? n : INT_MAX), &put, nullptr) ||
          put == 0) {
        *why = {0, "a temporary file cannot be written: " + host_words(::GetLastError())};
        return false;
      }
      data += put;
      n -= put;
    }
    return true;
  }

  long read_at(std::uint64_t offset, unsigned char* buf, std::size_t n) override {
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(offset);
    at.OffsetHigh = static_cast<DWORD>(offset >> 32);
    DWORD got = 0;
    // long has 32 bits on Windows, so the cap at INT_MAX keeps the returned count from turning
    // negative.
    if (::ReadFile(h_, buf, static_cast<DWORD>(n < INT_MAX ? n : INT_MAX), &got, &at)) {
      return static_cast<long>(got);
    }
    const DWORD error = ::GetLastError();
    // A read at or past the end by offset fails with this error instead of giving zero bytes, so
    // it is turned into the 0 that means the end.
    if (error == ERROR_HANDLE_EOF) return 0;
    DWORD none = ERROR_SUCCESS;
    // Stores only over ERROR_SUCCESS, so the first error stays when several threads fail.
    error_.compare_exchange_strong(none, error, std::memory_order_relaxed);
    return -1;
  }

  Failure read_failure() const override {
    const DWORD error = error_.load(std::memory_order_relaxed);
    return error == ERROR_SUCCESS ? Failure() : Failure{0, host_words(error)};
  }

 private:
  HANDLE h_;
  std::atomic<DWORD> error_{ERROR_SUCCESS};
};

}  // namespace

std::unique_ptr<TemporaryFile> make_temporary_file(Failure* why) {
  wchar_t dir[MAX_PATH + 1];
  wchar_t name[MAX_PATH + 1];
  if (::GetTempPathW(MAX_PATH + 1, dir) == 0 || ::GetTempFileNameW(dir, L"gss", 0, name) == 0) {
    *why = {0, "no temporary file can be made: " + host_words(::GetLastError())};
    return nullptr;
  }
  const HANDLE h = ::CreateFileW(name, GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                 FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  // GetTempFileNameW, given 0, has already created an empty file under this name, so it is deleted
  // here; the error is read first, as that call may change it.
  if (h == INVALID_HANDLE_VALUE) {
    *why = {0, "no temporary file can be made: " + host_words(::GetLastError())};
    ::DeleteFileW(name);
    return nullptr;
  }
  return std::make_unique<HandleTemporaryFile>(h);
}

}  // namespace gauss::platform
