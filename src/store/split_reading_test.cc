// The split count and reading against the serial ones, which are the
// reference: on random and hostile texts, with a chunk boundary at every
// position of the text, each must give the same count and leave the same
// bits in every entry of the store.
#include "store/split_reading.h"

#include <gtest/gtest.h>

#include <bit>
#include <random>
#include <string>
#include <vector>

#include "store/system_file.h"
#include "support/memory_source.h"
#include "support/store_fixture.h"

namespace gauss::store {
namespace {

using testing_support::text_file;

platform::Progress silent;

// Pools of two and three threads, made once: more threads than chunks,
// and fewer.
platform::ThreadPool& pool(int threads) {
  static platform::ThreadPool two(2), three(3);
  return threads == 2 ? two : three;
}

// Every entry of a and b, in reading order, as bits.
std::vector<std::uint32_t> entries(const System& s) {
  std::vector<std::uint32_t> e;
  for (std::int64_t i = 0; i < s.n(); ++i) {
    for (std::int64_t j = 0; j < s.n(); ++j) e.push_back(std::bit_cast<std::uint32_t>(s.a(i)[j]));
    e.push_back(std::bit_cast<std::uint32_t>(s.b()[i]));
  }
  return e;
}

// A store whose every entry differs, so that an entry the reading should
// leave alone shows if it is touched.
System marked(std::int64_t n) {
  System s = testing_support::allocated(n);
  std::uint32_t mark = 0x40000000;
  for (std::int64_t i = 0; i < n; ++i) {
    for (std::int64_t j = 0; j < n; ++j) s.a(i)[j] = std::bit_cast<float>(mark++);
    s.b()[i] = std::bit_cast<float>(mark++);
  }
  return s;
}

// Compares the split count and reading of text with the serial ones at
// every chunk size up to the text's length (so a boundary falls at every
// position), with reads of the source cut at read_size bytes.
void expect_same_as_serial(const std::string& text, std::int64_t n, std::size_t read_size,
                           const std::string& what) {
  auto serial_in = text_file(text, read_size);
  const std::optional<std::int64_t> want_count = count_equations(*serial_in);
  System want = marked(n);
  auto serial_again = text_file(text, read_size);
  bool want_stuck = false;
  bool want_lined = false;
  const bool want_read = read_system(*serial_again, want, nullptr, &want_stuck, &want_lined);
  const std::vector<std::uint32_t> want_entries = entries(want);
  if (want_lined && want_count == n) {
    // Read one row a line, with the count of lines: none holds other than N+1.
    testing_support::MemorySource source(text, read_size);
    ASSERT_FALSE(find_notes(source, n * (n + 1), n + 1, false).line_count) << what;
  }

  for (std::size_t chunk = 1; chunk <= text.size() + 1; ++chunk) {
    for (int threads : {2, 3}) {
      auto in = text_file(text, read_size);
      ASSERT_EQ(count_equations(*in, pool(threads), silent, chunk), want_count)
          << what << " chunk " << chunk << " threads " << threads;
      in->rewind();
      System got = marked(n);
      bool stuck = !want_stuck;
      bool lined = !want_lined;
      ASSERT_EQ(read_system(*in, got, pool(threads), silent, chunk, &stuck, &lined), want_read)
          << what;
      ASSERT_EQ(entries(got), want_entries) << what << " chunk " << chunk << " threads " << threads;
      ASSERT_EQ(stuck, want_stuck) << what << " chunk " << chunk << " threads " << threads;
      ASSERT_EQ(lined, want_lined) << what << " chunk " << chunk << " threads " << threads;
    }
  }
}

std::string shown(const std::string& text) {
  std::string s;
  for (const char c : text) {
    if (c == '\n')
      s += "\\n";
    else if (c == '\r')
      s += "\\r";
    else if (c == '\x1a')
      s += "^Z";
    else if (c == '\t')
      s += "\\t";
    else if (c == '\v')
      s += "\\v";
    else if (c == '\f')
      s += "\\f";
    else
      s += c;
  }
  return '"' + s + '"';
}

TEST(SplitReading, ExamplesAtEveryBoundary) {
  const char* const texts[] = {
      "2 1 3\n1 -1 0\n",
      "2 1\n3 1 -1 0\n",
      "",
      "\n\n\n",
      "1 2\n   \n",
      "4 8",
      "1 0 0 1 5 6\n",
      "2 1 3\r\n1 -1 0\r\n",
      "1 2\r3 4\r",
      "1 2\n\x1a"
      "3 4\n",
      "1 x 3\n4 5 6\n",
      "2 - 5\n1 1 1\n",
      "\n\n2 1 3\n\n\n1 -1 0\n\n",
      "1e 1e+\n",
      // Carriage returns inside numbers, words and exponents.
      "1\r2.5\r0 -\rINF +N\rAN 3e\r+\r2\n7\r\r\n",
      // Lone signs and points, incomplete words, one after another.
      "- + . -. +. -IN +NA -I 5 -INFINITY +NAN(1)\n1.2.3 4e5e6\n--7 ++8\n",
      // A letter after which every read fails, whichever chunk it is in.
      "1 2 3 4 5 6 7 8 9 10 11 12\nQ 13 14\n15 16\n",
      "1 2 3\n4 5 6\n7 8 9 10 11 12 13 INF 14\n",
      // A letter at the last entry, and one just after it.
      "1 2 3\n4 5 x\n",
      "1 2 3\n4 5 6 x\n",
      // A 0x1A inside a number, and one right after a separator.
      "12 34\n56\x1a"
      "78 90\n",
      "12 34\n56 \x1a"
      "78 90\n",
      // One row a line with blanks and empty lines about, and rows that
      // are not: a number too many at the end, one too few, one moved.
      "  2 1 3  \n\n1 -1 0 \n\n",
      "2 1 3\n1 -1 0 7\n",
      "2 1 3\n1 -1\n",
      "2 1\n3 1 -1 0\n",
      "2 1 3 1\n-1 0\n",
      "1 2 3\n4 5 6\n7 8 9\n",
      "1 2 3 4\n5 6 7 8\n9 10 11 12\n",
      "1 2 3 4\n5 6 7 8\n9 10 11\n12\n",
      // Long numbers and exponents that cross several chunks.
      "123456789012345678901234 0.000000000000000000000001234567 1e0000000000000038\n"
      "-.0000000000000000000000000000000000000000000001e46 +1234567890123456789e-19\n",
  };
  for (const char* text : texts) {
    const std::int64_t counted = count_equations(*text_file(text)).value();
    for (std::int64_t n : {counted, std::int64_t{3}}) {
      for (std::size_t read_size : {std::size_t{1} << 20, std::size_t{3}}) {
        expect_same_as_serial(text, n, read_size, shown(text));
      }
    }
  }
}

// The pieces hostile texts are made of: every form the grammar knows and
// the near misses, separators of every kind, carriage returns and 0x1A.
std::string hostile_text(std::mt19937_64& rng, int pieces) {
  static const char* const kPieces[] = {
      "0",
      "7",
      "12",
      "-3.5",
      "+.5",
      ".5",
      "5.",
      "1e5",
      "1E-3",
      "2e+",
      "7e",
      "-",
      "+",
      ".",
      "-.",
      "+.",
      "e",
      "E5",
      "+INF",
      "-NAN",
      "+IN",
      "-NA",
      "+I",
      "INF",
      "-inf",
      "x",
      ",",
      "1.2.3",
      "99999999999999999999",
      " ",
      " ",
      " ",
      "\t",
      "\n",
      "\n",
      "\v",
      "\f",
      "\r",
      "\r\n",
      "\n\n",
      "  ",
      "\r\r",
  };
  std::string s;
  for (int k = 0; k < pieces; ++k) {
    if (rng() % 97 == 0) {
      s += '\x1a';
      continue;
    }
    s += kPieces[rng() % std::size(kPieces)];
    // Mostly a separator between pieces, sometimes none.
    if (rng() % 3) s += " \n\t"[rng() % 3];
  }
  return s;
}

TEST(SplitReading, HostileTextsAtEveryBoundary) {
  std::mt19937_64 rng(20240901);
  for (int trial = 0; trial < 300; ++trial) {
    const std::string text = hostile_text(rng, 4 + static_cast<int>(rng() % 24));
    const std::int64_t counted = count_equations(*text_file(text)).value();
    const std::int64_t n = trial % 2 ? counted : 1 + static_cast<std::int64_t>(rng() % 4);
    expect_same_as_serial(text, n, trial % 3 ? std::size_t{1} << 20 : 1 + rng() % 5, shown(text));
  }
}

// Plain systems of realistic numbers, a chunk holding many of them.
TEST(SplitReading, LargerSystemsWithManyChunks) {
  std::mt19937_64 rng(7);
  for (int trial = 0; trial < 4; ++trial) {
    const int n = 30 + trial * 17;
    std::string text;
    for (int i = 0; i < n; ++i) {
      for (int j = 0; j <= n; ++j) {
        text += std::to_string(static_cast<int>(rng() % 2000) - 1000) + "." +
                std::to_string(rng() % 1000000) +
                (j < n       ? " "
                 : trial % 2 ? "\r\n"
                             : "\n");
      }
      if (trial == 3 && i % 5 == 0) text += "\n\n";
    }
    auto serial = text_file(text);
    const std::int64_t counted = count_equations(*serial).value();
    ASSERT_EQ(counted, n);
    serial->rewind();
    System want = marked(counted);
    ASSERT_TRUE(read_system(*serial, want));
    for (std::size_t chunk : {std::size_t{61}, std::size_t{1000}, std::size_t{4096}}) {
      auto in = text_file(text, 777);
      ASSERT_EQ(count_equations(*in, pool(3), silent, chunk), n);
      in->rewind();
      System got = marked(counted);
      ASSERT_TRUE(read_system(*in, got, pool(3), silent, chunk));
      ASSERT_EQ(entries(got), entries(want)) << "chunk " << chunk;
    }
  }
}

// Signs crowded together make more reads than a chunk keeps: that chunk and
// the rest of the file are read serially, with the same result.
TEST(SplitReading, ChunkOfMoreReadsThanItKeeps) {
  const std::size_t chunk = 65536;
  // A chunk and more of plain numbers, then "+" and "-d" over three
  // chunks: two reads per three bytes, more than a chunk keeps.
  std::string text;
  while (text.size() < chunk + 5000) text += std::to_string(text.size() % 97) + " ";
  const std::size_t crowded_from = text.size();
  while (text.size() < crowded_from + 3 * chunk) text += "+-" + std::to_string(text.size() % 10);
  ASSERT_GT(2 * chunk / 3, max_chunk_reads(chunk));
  text += "\n4 5 6 x 7\n";
  const std::int64_t n = 400;  // entries enough for every read
  auto serial = text_file(text);
  System want = marked(n);
  ASSERT_TRUE(read_system(*serial, want));
  auto in = text_file(text);
  System got = marked(n);
  ASSERT_TRUE(read_system(*in, got, pool(3), silent, chunk));
  EXPECT_EQ(entries(got), entries(want));
}

// A source whose reads fail from some offset on.
class FailingFrom : public testing_support::MemorySource {
 public:
  FailingFrom(std::string bytes, std::uint64_t from)
      : MemorySource(std::move(bytes), 5), from_(from) {}
  long read_at(std::uint64_t offset, unsigned char* buf, std::size_t n) override {
    if (offset + n > from_) return -1;
    return MemorySource::read_at(offset, buf, n);
  }

 private:
  std::uint64_t from_;
};

TEST(SplitReading, AReadErrorIsTheOutcomeOfTheCountAndTheReading) {
  const std::string text = "1 2 3\n4 5 6\n7 8 9\n";
  for (std::size_t chunk : {std::size_t{4}, std::size_t{64}}) {
    platform::TextFile in(std::make_unique<FailingFrom>(text, 9));
    EXPECT_EQ(count_equations(in, pool(2), silent, chunk), std::nullopt) << "chunk " << chunk;
    platform::TextFile again(std::make_unique<FailingFrom>(text, 9));
    System s = marked(3);
    EXPECT_FALSE(read_system(again, s, pool(2), silent, chunk)) << "chunk " << chunk;
  }
  platform::TextFile fine(std::make_unique<FailingFrom>(text, 1000));
  EXPECT_EQ(count_equations(fine, pool(2), silent, 4), 3);
}

}  // namespace
}  // namespace gauss::store
