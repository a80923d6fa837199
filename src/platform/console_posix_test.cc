// Standard output written at offsets: where the real standard output, here
// pointed at files, pipes and devices, takes such writes, and what they
// leave in the file.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/console.h"
#include "platform/positioned_sink.h"

namespace {

// Runs use with fd 1 pointed at fd, and the sink standard_output() makes.
void as_standard_output(int fd, const std::function<void(platform::PositionedSink&)>& use) {
  std::fflush(stdout);
  const int saved = ::dup(1);
  ASSERT_GE(saved, 0);
  ::dup2(fd, 1);
  {
    const std::unique_ptr<platform::ByteSink> out = platform::standard_output();
    auto* file = dynamic_cast<platform::PositionedSink*>(out.get());
    if (file != nullptr) use(*file);
    ::dup2(saved, 1);
    ::close(saved);
    ASSERT_NE(file, nullptr) << "standard output takes writes at offsets where it can";
  }
}

std::string contents(int fd) {
  std::string got;
  char buf[4096];
  for (off_t at = 0;;) {
    const ssize_t n = ::pread(fd, buf, sizeof buf, at);
    if (n <= 0) return got;
    got.append(buf, static_cast<std::size_t>(n));
    at += n;
  }
}

int temporary_file(int flags = 0) {
  char name[] = "/tmp/gauss-positioned-XXXXXX";
  const int fd = ::mkostemp(name, flags);
  ::unlink(name);
  return fd;
}

TEST(PositionedSinkPosix, WritesPartsAtTheirOffsetsAndSettlesAtTheEnd) {
  if (sizeof(off_t) < 8) GTEST_SKIP() << "this host writes in order";
  const int fd = temporary_file();
  ASSERT_GE(fd, 0);
  as_standard_output(fd, [&](platform::PositionedSink& file) {
    EXPECT_EQ(file.place(), 0);
    file.write("head\n", 5);
    EXPECT_EQ(file.place(), 5);
    // Eight parts of different lengths, each written by its own thread.
    std::vector<std::string> parts;
    std::string want = "head\n";
    for (int k = 0; k < 8; ++k) {
      parts.push_back(std::string(1000 * k + 1, static_cast<char>('a' + k)));
      want += parts.back();
    }
    std::vector<std::thread> threads;
    std::uint64_t at = 5;
    for (const std::string& part : parts) {
      threads.emplace_back([&file, &part, at] {
        EXPECT_EQ(file.write_at(at, part.data(), part.size()), part.size());
      });
      at += part.size();
    }
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(file.place(), -1) << "bytes beyond write()'s place: not until settled";
    file.settle(at);
    EXPECT_EQ(file.place(), static_cast<std::int64_t>(at));
    file.write("tail\n", 5);
    EXPECT_EQ(contents(fd), want + "tail\n");
    // Cut back: the bytes after end go, and write() goes on at end.
    file.settle(3);
    file.write("!", 1);
    EXPECT_EQ(file.failure(), nullptr);
  });
  EXPECT_EQ(contents(fd), "hea!");
  ::close(fd);
}

// Where writes at offsets would not leave what write() does: none.
TEST(PositionedSinkPosix, RefusesWhatIsNotARegularFileOfItsOwn) {
  struct Case {
    const char* what;
    std::function<int()> open;
  };
  const Case cases[] = {
      {"a file open for appending", [] { return temporary_file(O_APPEND); }},
      {"the null device", [] { return ::open("/dev/null", O_WRONLY); }},
      {"a pipe",
       [] {
         int p[2];
         if (::pipe(p) != 0) return -1;
         ::close(p[0]);
         return p[1];
       }},
      {"a file with bytes beyond the place",
       [] {
         const int fd = temporary_file();
         if (::write(fd, "abc", 3) != 3) return -1;
         ::lseek(fd, 1, SEEK_SET);
         return fd;
       }},
  };
  for (const Case& c : cases) {
    const int fd = c.open();
    ASSERT_GE(fd, 0) << c.what;
    as_standard_output(
        fd, [&](platform::PositionedSink& file) { EXPECT_EQ(file.place(), -1) << c.what; });
    ::close(fd);
  }
  // Standard error on the same file: its lines would land between ours.
  const int fd = temporary_file();
  ASSERT_GE(fd, 0);
  const int saved_err = ::dup(2);
  ::dup2(fd, 2);
  as_standard_output(fd, [&](platform::PositionedSink& file) {
    EXPECT_EQ(file.place(), -1) << "standard error on the same file";
  });
  ::dup2(saved_err, 2);
  ::close(saved_err);
  as_standard_output(fd, [&](platform::PositionedSink& file) {
    EXPECT_EQ(file.place(), 0) << "the same file, standard error elsewhere";
  });
  ::close(fd);
}

// Under a file size limit a part goes as far as the limit; the count says
// how far, and the sink itself has not failed.
TEST(PositionedSinkPosix, APartBeyondAFileSizeLimitGoesUpToIt) {
  if (sizeof(off_t) < 8) GTEST_SKIP() << "this host writes in order";
  const int fd = temporary_file();
  ASSERT_GE(fd, 0);
  rlimit saved;
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  const auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit limited = saved;
  limited.rlim_cur = 100;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
  as_standard_output(fd, [&](platform::PositionedSink& file) {
    const std::string part(60, 'p');
    EXPECT_EQ(file.write_at(60, part.data(), part.size()), 40u);
    EXPECT_EQ(file.write_at(100, part.data(), part.size()), 0u);
    EXPECT_EQ(file.write_at(0, part.data(), part.size()), 60u);
    EXPECT_EQ(file.failure(), nullptr);
    file.settle(70);
    EXPECT_EQ(file.place(), 70);
  });
  ::setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, old_handler);
  EXPECT_EQ(contents(fd), std::string(70, 'p'));
  ::close(fd);
}

}  // namespace
