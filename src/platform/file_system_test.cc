// The host's own file system, on files this test makes.
#include "platform/file_system.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#endif

namespace gauss {

namespace {

namespace fs = std::filesystem;

// Everything the source gives, or nothing where the name does not open.
std::optional<std::string> contents(const std::string& name) {
  const std::unique_ptr<platform::ByteSource> source = platform::native_file_system()->open(name);
  if (!source) return std::nullopt;
  std::string all;
  unsigned char buf[7];  // several reads for every file here
  for (long got; (got = source->read(buf, sizeof buf)) > 0;) {
    all.append(reinterpret_cast<const char*>(buf), static_cast<std::size_t>(got));
  }
  return all;
}

class NativeFileSystem : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("gauss-fs-" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "folder");
    std::ofstream(dir_ / "system", std::ios::binary) << kBytes;
    fs::current_path(dir_);
  }
  void TearDown() override {
    fs::current_path(dir_.parent_path());
    fs::remove_all(dir_);
  }

  // Carriage returns and a Ctrl-Z that only the text layer may act on.
  static constexpr const char* kBytes = "2 1 3\r\n1 -1 0\r\n\x1a" "9";
  fs::path dir_;
};

TEST_F(NativeFileSystem, FilesOpenAsTheirBytesAndOthersDoNot) {
  std::string long_name;
  while (long_name.size() < 300) long_name += "./";
  long_name += "system";
  const struct {
    std::string name;
    std::optional<std::string> bytes;
  } cases[] = {
      {"system", kBytes},
      {(dir_ / "system").string(), kBytes},
      {"folder/../system", kBytes},
      {long_name, kBytes},  // beyond the 260 characters of a narrow Windows name
      {"missing", std::nullopt},
      {"", std::nullopt},
      {"folder", std::nullopt},
#ifdef _WIN32
      {"SYSTEM.", kBytes},   // names ignore case and trailing dots
      {"NUL", ""},           // the null device: an empty system
      {"nul", ""},
      {"\\\\.\\NUL", ""},
      {"\\\\?\\" + (dir_ / "system").string(), kBytes},  // the form without a length limit
      {"CON", std::nullopt},  // devices that would wait for typing or never end
      {"COM1", std::nullopt},
      {"\\\\.\\COM1", std::nullopt},
#else
      {"/dev/null", ""},
#endif
  };
  for (const auto& c : cases) EXPECT_EQ(contents(c.name), c.bytes) << '"' << c.name << '"';
}

TEST_F(NativeFileSystem, RewindReadsFromTheFirstByteAgain) {
  const std::unique_ptr<platform::ByteSource> source =
      platform::native_file_system()->open("system");
  ASSERT_TRUE(source);
  unsigned char buf[64];
  const long first = source->read(buf, sizeof buf);
  ASSERT_EQ(first, static_cast<long>(std::char_traits<char>::length(kBytes)));
  EXPECT_EQ(source->read(buf, sizeof buf), 0);
  ASSERT_TRUE(source->rewind());
  EXPECT_EQ(source->read(buf, 3), 3);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(buf), 3), "2 1");
}

// Up to n bytes from offset by read_at, as many calls as it takes.
std::string read_at(platform::ByteSource& source, std::uint64_t offset, std::size_t n) {
  std::string got(n, '\0');
  std::size_t done = 0;
  while (done < n) {
    const long k =
        source.read_at(offset + done, reinterpret_cast<unsigned char*>(got.data()) + done, n - done);
    if (k <= 0) {
      EXPECT_EQ(k, 0) << "offset " << offset + done;
      break;
    }
    done += static_cast<std::size_t>(k);
  }
  got.resize(done);
  return got;
}

// A file on disk reads at any offset, from several threads at once, and
// read() keeps its own place; the null device is read in order only.
TEST_F(NativeFileSystem, FileReadsAtOffsetsWithoutMovingItsPlace) {
  std::string bytes(3 * 1024 * 1024 + 5, '\0');
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7 + i / 4099);
  std::ofstream("large", std::ios::binary) << bytes;
  const std::unique_ptr<platform::ByteSource> source =
      platform::native_file_system()->open("large");
  ASSERT_TRUE(source);
  const auto size = static_cast<std::uint64_t>(bytes.size());
  ASSERT_EQ(source->length(), static_cast<std::int64_t>(size));

  unsigned char head[10];
  ASSERT_EQ(source->read(head, sizeof head), 10);
  const struct {
    std::uint64_t offset;
    std::size_t n;
  } cases[] = {{0, 10}, {5, 1 << 20}, {size - 2, 10}, {size, 10}, {size + 100, 10}};
  for (const auto& c : cases) {
    const std::size_t from = static_cast<std::size_t>(std::min(c.offset, size));
    EXPECT_EQ(read_at(*source, c.offset, c.n), bytes.substr(from, c.n)) << "offset " << c.offset;
  }
  std::vector<std::thread> readers;
  std::vector<int> right(8, 0);
  for (int t = 0; t < 8; ++t) {
    readers.emplace_back([&, t] {
      const std::uint64_t from = size / 8 * static_cast<std::uint64_t>(t);
      right[static_cast<std::size_t>(t)] =
          read_at(*source, from, size / 8 + 3) == bytes.substr(from, size / 8 + 3);
    });
  }
  for (std::thread& r : readers) r.join();
  EXPECT_EQ(right, std::vector<int>(8, 1));
  // read() goes on where it was.
  unsigned char next[4];
  ASSERT_EQ(source->read(next, sizeof next), 4);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(next), 4), bytes.substr(10, 4));

#ifdef _WIN32
  const char* null_device = "NUL";
#else
  const char* null_device = "/dev/null";
#endif
  const std::unique_ptr<platform::ByteSource> null = platform::native_file_system()->open(null_device);
  ASSERT_TRUE(null);
  EXPECT_EQ(null->length(), -1);
}

#ifdef _WIN32
// A named pipe whose server is waiting opens as a file would: it is still
// no system file.
TEST_F(NativeFileSystem, RefusesANamedPipe) {
  const HANDLE server = ::CreateNamedPipeA("\\\\.\\pipe\\gauss-test", PIPE_ACCESS_OUTBOUND,
                                           PIPE_TYPE_BYTE, 1, 0, 0, 0, nullptr);
  ASSERT_NE(server, INVALID_HANDLE_VALUE);
  EXPECT_EQ(contents("\\\\.\\pipe\\gauss-test"), std::nullopt);
  ::CloseHandle(server);
}
#endif

}  // namespace

}  // namespace gauss
