// Files on Windows, read in binary: the text mode is TextFile's.
#include <windows.h>
#include <winioctl.h>
#include <winternl.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cwchar>
#include <string>

#include "platform/file_system.h"

namespace gauss::platform {

namespace {

// A byte source over an open handle, which it owns and closes. A file on a
// disk also reads at offsets, by several threads at once, through a second
// handle to the same open file made for overlapped reads (a read at an
// offset through the first would move read()'s place); length is -1 else.
class HandleSource : public FileSource {
 public:
  HandleSource(HANDLE h, HANDLE at_offsets, std::int64_t length)
      : h_(h), at_offsets_(at_offsets), length_(length) {}
  ~HandleSource() override {
    if (at_offsets_ != INVALID_HANDLE_VALUE) ::CloseHandle(at_offsets_);
    ::CloseHandle(h_);
  }
  HandleSource(const HandleSource&) = delete;
  HandleSource& operator=(const HandleSource&) = delete;

  long read(unsigned char* buf, std::size_t n) override {
    DWORD got = 0;
    if (!::ReadFile(h_, buf, static_cast<DWORD>(n < INT_MAX ? n : INT_MAX), &got, nullptr)) {
      return failed(::GetLastError());
    }
    return static_cast<long>(got);
  }
  bool rewind() override {
    LARGE_INTEGER start{};
    return ::SetFilePointerEx(h_, start, nullptr, FILE_BEGIN) != 0;
  }

  std::int64_t length() const override { return length_; }
  long read_at(std::uint64_t offset, unsigned char* buf, std::size_t n) override {
    // An event of its own, so that the wait is for this read and not for
    // another thread's on the same handle.
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(offset);
    at.OffsetHigh = static_cast<DWORD>(offset >> 32);
    at.hEvent = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (at.hEvent == nullptr) return failed(::GetLastError());
    DWORD got = 0;
    BOOL ok = ::ReadFile(at_offsets_, buf, static_cast<DWORD>(n < INT_MAX ? n : INT_MAX),
                         nullptr, &at);
    if (ok || ::GetLastError() == ERROR_IO_PENDING) {
      ok = ::GetOverlappedResult(at_offsets_, &at, &got, TRUE);
    }
    const DWORD error = ok ? ERROR_SUCCESS : ::GetLastError();
    ::CloseHandle(at.hEvent);
    if (ok) return static_cast<long>(got);
    return error == ERROR_HANDLE_EOF ? 0 : failed(error);
  }

  Failure read_failure() const override {
    switch (const DWORD error = error_.load(std::memory_order_relaxed)) {
      case ERROR_SUCCESS:
        return {};
      case ERROR_CRC:
      case ERROR_IO_DEVICE:
      case ERROR_READ_FAULT:
      case ERROR_SECTOR_NOT_FOUND:
        return {EIO, "Input/output error"};
      default:
        return {0, "a read failed (Windows error " + std::to_string(error) + ")"};
    }
  }

 private:
  // Keeps the first failure's code; -1 for read's result.
  long failed(DWORD error) {
    DWORD none = ERROR_SUCCESS;
    error_.compare_exchange_strong(none, error, std::memory_order_relaxed);
    return -1;
  }


  HANDLE h_;
  HANDLE at_offsets_;  // INVALID_HANDLE_VALUE where length_ is -1
  std::int64_t length_;
  std::atomic<DWORD> error_{ERROR_SUCCESS};
};

// What was opened may be read as a system file: a file on a disk, or the
// null device (an empty system, as /dev/null is elsewhere). A console, a
// port or a pipe is refused: the count over it would wait for typing or
// never end, and it cannot be read a second time.
bool readable(HANDLE h) {
  switch (::GetFileType(h)) {
    case FILE_TYPE_DISK:
      return true;
    case FILE_TYPE_CHAR: {
      IO_STATUS_BLOCK io;
      FILE_FS_DEVICE_INFORMATION device;
      return ::NtQueryVolumeInformationFile(h, &io, &device, sizeof device,
                                            FileFsDeviceInformation) >= 0 &&
             device.DeviceType == FILE_DEVICE_NULL;
    }
    default:
      return false;
  }
}

// The typed name (in the ANSI code page, as the narrow file functions take
// it) made absolute by the Windows rules: . and .., / for \, trailing dots
// and blanks, device names. The wide function takes a typed name of any
// length (a long run of ./ included), which the narrow ones cut at 260
// characters. Empty where the name cannot be converted.
std::wstring full_path(const std::string& name) {
  const int n = ::MultiByteToWideChar(CP_ACP, 0, name.data(), static_cast<int>(name.size()),
                                      nullptr, 0);
  if (n <= 0) return {};
  std::wstring wide(static_cast<std::size_t>(n), L'\0');
  ::MultiByteToWideChar(CP_ACP, 0, name.data(), static_cast<int>(name.size()), wide.data(), n);
  const DWORD room = ::GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
  if (room == 0) return {};
  std::wstring full(room, L'\0');
  const DWORD len = ::GetFullPathNameW(wide.c_str(), room, full.data(), nullptr);
  if (len == 0 || len >= room) return {};
  full.resize(len);
  return full;
}

// Whether a full path may be opened at all: a device (\\.\NAME, which CON,
// COM1 and the like become) other than the null device is refused
// unopened, as opening one can have effects of its own; of the paths
// written \\?\ only those to a drive or a share are taken.
bool may_open(const std::wstring& full) {
  const bool device = full.starts_with(L"\\\\.\\");
  if (!device && !full.starts_with(L"\\\\?\\")) return true;
  const wchar_t* const rest = full.c_str() + 4;
  if (device) return ::_wcsicmp(rest, L"NUL") == 0;
  const bool drive = full.size() >= 7 && rest[1] == L':' && rest[2] == L'\\';
  return drive || ::_wcsnicmp(rest, L"UNC\\", 4) == 0;
}

// Others may change or remove the file while it is open, as they may
// elsewhere.
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// The causes a user meets, with their errno and words as the C library
// elsewhere has them.
Failure host_failure(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
      return {ENOENT, "No such file or directory"};
    case ERROR_ACCESS_DENIED:  // a directory too
      return {EACCES, "Permission denied"};
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
      return {EACCES, "in use by another process"};
    default:
      return {0, "cannot be opened (Windows error " + std::to_string(error) + ")"};
  }
}

class WindowsFileSystem : public FileSystem {
 public:
  std::unique_ptr<ByteSource> open(const std::string& name) override {
    const std::wstring path = full_path(name);
    if (path.empty()) return refuse(host_failure(ERROR_INVALID_NAME));
    if (!may_open(path)) return refuse({0, "not a regular file"});
    // A directory does not open this way.
    const HANDLE h = ::CreateFileW(path.c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING,
                                   FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (h == INVALID_HANDLE_VALUE) return refuse(host_failure(::GetLastError()));
    if (!readable(h)) {
      ::CloseHandle(h);
      return refuse({0, "not a regular file"});
    }
    // Where the second handle cannot be had, the file is read in order only.
    LARGE_INTEGER size{};
    HANDLE at_offsets = INVALID_HANDLE_VALUE;
    if (::GetFileType(h) == FILE_TYPE_DISK && ::GetFileSizeEx(h, &size)) {
      at_offsets = ::ReOpenFile(h, GENERIC_READ, kShareAll, FILE_FLAG_OVERLAPPED);
    }
    const std::int64_t length = at_offsets != INVALID_HANDLE_VALUE ? size.QuadPart : -1;
    return std::make_unique<HandleSource>(h, at_offsets, length);
  }
};

}  // namespace

std::unique_ptr<FileSystem> native_file_system() { return std::make_unique<WindowsFileSystem>(); }

}  // namespace gauss::platform
