/*
 * Spools in-memory inputs with Spool::take, reads them back through the sources Spool::open gives
 * and compares the bytes. The memory share is set above the input's size, below it and at zero, so
 * the input lies in memory, across the boundary or past it. Reads run in sequence, at offsets and
 * from several threads on one source. The last test goes through with_input_as_dash, where
 * openings of "-" share one pass over the input and other names go to the file system beneath.
 */
#include "platform/spool.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "support/memory_source.h"

namespace gauss {

namespace {

using testing_support::BreakingSource;
using testing_support::MemorySource;

// Bytes that tell their offsets apart.
std::string pattern(std::size_t n) {
  std::string s(n, '\0');
  // Steps of 7 visit all 26 letters before repeating, and i / 251 shifts the run by one every 251
  // bytes, so the text has no plain period of 26: offset 250 gives 'i' and 251 gives 'q', where
  // the step alone would give 'p'.
  for (std::size_t i = 0; i < n; ++i) s[i] = static_cast<char>('a' + (i * 7 + i / 251) % 26);
  return s;
}

std::string all_of(platform::ByteSource& source, std::size_t step) {
  std::string all;
  std::vector<unsigned char> buf(step);
  // A failed read ends the loop just as the end of the input does; read_failure() is what tells
  // them apart.
  for (long got; (got = source.read(buf.data(), buf.size())) > 0;) {
    all.append(reinterpret_cast<const char*>(buf.data()), static_cast<std::size_t>(got));
  }
  return all;
}

std::string at(platform::ByteSource& source, std::uint64_t offset, std::size_t n) {
  std::string got;
  std::vector<unsigned char> buf(n);
  while (got.size() < n) {
    // read_at may return less than asked, so each call goes on where the bytes so far end; an end
    // or a failure leaves the result short, which the comparison shows.
    const long k = source.read_at(offset + got.size(), buf.data(), n - got.size());
    if (k <= 0) break;
    got.append(reinterpret_cast<const char*>(buf.data()), static_cast<std::size_t>(k));
  }
  return got;
}

TEST(Spool, KeepsTheBytesInMemoryOrPastItInATemporaryFile) {
  const std::string bytes = pattern(300000);
  // In memory, all of it or a part; none at all; and no input at all.
  for (const std::size_t memory : {std::size_t{1} << 20, std::size_t{1000}, std::size_t{0}}) {
    for (const std::string& input : {bytes, std::string()}) {
      SCOPED_TRACE(std::to_string(memory) + " bytes of memory, " + std::to_string(input.size()) +
                   " of input");
      MemorySource in(input, 4093);  // the input comes in pieces, as from a pipe
      platform::Failure why;
      const std::shared_ptr<platform::Spool> spool = platform::Spool::take(in, &why, memory);
      ASSERT_NE(spool, nullptr) << why.words;
      EXPECT_EQ(spool->length(), static_cast<std::int64_t>(input.size()));
      // Two openings, each from the first byte, read in steps across the boundary.
      const std::unique_ptr<platform::FileSource> one = platform::Spool::open(spool);
      const std::unique_ptr<platform::FileSource> two = platform::Spool::open(spool);
      EXPECT_EQ(all_of(*one, 777), input);
      EXPECT_EQ(all_of(*two, 65536), input);
      ASSERT_TRUE(one->rewind());
      EXPECT_EQ(all_of(*one, 1 << 20), input);
      EXPECT_EQ(one->length(), static_cast<std::int64_t>(input.size()));
      if (input.empty()) continue;
      // With 1000 bytes of memory, offset 997 takes 3 bytes from memory and 7 from past it. With
      // 0, memory - 3 wraps to a huge offset, which the check below skips because substr would
      // throw on it.
      for (const std::uint64_t offset : {std::uint64_t{0}, std::uint64_t{memory} - 3,
                                         std::uint64_t{memory}, std::uint64_t{299990}}) {
        if (offset > input.size()) continue;
        EXPECT_EQ(at(*one, offset, 10), input.substr(offset, 10)) << offset;
      }
      EXPECT_EQ(one->read_failure().words, "");
    }
  }
}

TEST(Spool, ReadsAtOffsetsFromManyThreadsAtOnce) {
  const std::string bytes = pattern(1 << 20);
  MemorySource in(bytes);
  platform::Failure why;
  const std::shared_ptr<platform::Spool> spool = platform::Spool::take(in, &why, 100000);
  ASSERT_NE(spool, nullptr) << why.words;
  const std::unique_ptr<platform::FileSource> source = platform::Spool::open(spool);
  std::vector<std::string> got(8);
  std::vector<std::thread> threads;
  for (std::size_t t = 0; t < got.size(); ++t) {
    // t is captured by value, since the loop changes it while the threads run. Each thread writes
    // its own element of got, so no lock is needed; thread 0 is the one whose range crosses the
    // boundary at 100000.
    threads.emplace_back([&, t] { got[t] = at(*source, t * 131072, 131072); });
  }
  for (std::thread& t : threads) t.join();
  for (std::size_t t = 0; t < got.size(); ++t) EXPECT_EQ(got[t], bytes.substr(t * 131072, 131072));
}

TEST(Spool, AnInputThatFailsIsNoSpool) {
  for (const std::size_t memory : {std::size_t{1} << 20, std::size_t{10}}) {
    BreakingSource in(pattern(5000));
    platform::Failure why;
    EXPECT_EQ(platform::Spool::take(in, &why, memory), nullptr);
    EXPECT_EQ(why.words, "a read from it failed");
    EXPECT_EQ(why.error, 0) << "the source kept no errno";
  }
}

// Files by name from a table; counts the reads of the input.
class TableFileSystem : public platform::FileSystem {
 public:
  std::map<std::string, std::string> files;
  std::unique_ptr<platform::ByteSource> open(const std::string& name) override {
    const auto it = files.find(name);
    if (it == files.end()) return refuse({ENOENT, "No such file or directory"});
    return std::make_unique<MemorySource>(it->second);
  }
};

class CountedInput : public MemorySource {
 public:
  using MemorySource::MemorySource;
  long read(unsigned char* buf, std::size_t n) override {
    ++reads;
    return MemorySource::read(buf, n);
  }
  int reads = 0;
};

TEST(Spool, DashIsTheInputAtEveryOpeningOtherNamesTheFileSystems) {
  TableFileSystem base;
  base.files["sys"] = "1 2\n";
  CountedInput in("2 1 3\n1 -1 0\n", 5);
  const std::unique_ptr<platform::FileSystem> files = platform::with_input_as_dash(base, in);
  for (int opening = 0; opening < 3; ++opening) {
    const std::unique_ptr<platform::ByteSource> dash = files->open("-");
    ASSERT_NE(dash, nullptr);
    EXPECT_EQ(all_of(*dash, 4), "2 1 3\n1 -1 0\n");
  }
  // 13 bytes in pieces of 5 take reads of 5, 5 and 3, then one that finds the end; the second and
  // third openings add none.
  EXPECT_EQ(in.reads, 4) << "read to its end once, in its pieces";
  const std::unique_ptr<platform::ByteSource> sys = files->open("sys");
  ASSERT_NE(sys, nullptr);
  EXPECT_EQ(all_of(*sys, 4), "1 2\n");
  EXPECT_EQ(files->open("missing"), nullptr);
  EXPECT_EQ(files->failure().error, ENOENT);
  EXPECT_EQ(files->failure().words, "No such file or directory");

  BreakingSource failing("x");
  const std::unique_ptr<platform::FileSystem> broken = platform::with_input_as_dash(base, failing);
  // The file system is made even over an input that fails; the failure comes out at the opening.
  EXPECT_EQ(broken->open("-"), nullptr);
  EXPECT_EQ(broken->failure().error, 0);
  EXPECT_EQ(broken->failure().words, "a read from it failed");
}

}  // namespace

}  // namespace gauss
