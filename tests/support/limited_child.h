// Pieces of a test run in a child process under an address-space limit
// (POSIX hosts): what a limit does to one process cannot touch the test's
// own.
#ifndef GAUSS_TESTS_SUPPORT_LIMITED_CHILD_H_
#define GAUSS_TESTS_SUPPORT_LIMITED_CHILD_H_

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "support/environment.h"
#include "support/sanitized.h"

namespace gauss::testing_support {

// The process's address space now, in bytes (/proc/self/statm; 0 where it
// cannot be read). Read without allocating: a block the reading made could
// grow the heap it is to measure.
inline std::size_t address_space_bytes() {
  char text[64] = {};
  const int fd = open("/proc/self/statm", O_RDONLY);
  if (fd < 0) return 0;
  const ssize_t got = read(fd, text, sizeof text - 1);
  close(fd);
  if (got <= 0) return 0;
  return static_cast<std::size_t>(std::strtoul(text, nullptr, 10)) *
         static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
}

// Limits the process's address space to what it has now plus room bytes;
// false where the host refuses.
inline bool limit_address_space(std::size_t room) {
  const rlim_t limit = static_cast<rlim_t>(address_space_bytes() + room);
  const struct rlimit r = {limit, limit};
  return setrlimit(RLIMIT_AS, &r) == 0;
}

// Runs body() in a child process, which exits with what it returns (0 for
// success) and gets 60 seconds before SIGALRM ends it. Returns "" where the
// child exited with 0, else what went wrong.
template <class Body>
std::string in_child(Body body) {
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid < 0) return "fork failed";
  if (pid == 0) {
    signal(SIGALRM, SIG_DFL);
    alarm(60);
    _exit(body());
  }
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return "waitpid failed";
  if (WIFSIGNALED(status)) return "the child ended by signal " + std::to_string(WTERMSIG(status));
  if (WEXITSTATUS(status) != 0) return "the child exited with " + std::to_string(WEXITSTATUS(status));
  return "";
}

// Whether a limit set on this process bounds what the tests mean it to:
// not under a sanitizer, whose reservations no such limit holds, nor under
// an emulator, whose own reservations count against its guest's, nor in
// WebAssembly, which has neither such limits nor child processes.
inline bool address_limits_hold() {
#ifdef __EMSCRIPTEN__
  return false;
#else
  return !kSanitized && !emulated();
#endif
}

}  // namespace gauss::testing_support

#endif  // GAUSS_TESTS_SUPPORT_LIMITED_CHILD_H_
