/*
 * Reads byte strings through TextFile and checks the content left once carriage returns are
 * dropped and a 0x1A has cut the rest. Small blocks put these bytes at block edges, where fill()
 * has to read on or stop. Further tests follow the state that rewind() resets, the raw byte count
 * and the freshness mark, and use sources that fail a read or cannot go back.
 */
#include "platform/text_file.h"

#include <gtest/gtest.h>

#include <string>

#include "support/memory_source.h"

namespace gauss {

namespace {

using platform::TextFile;
using testing_support::next_char;
using testing_support::take_char;
using testing_support::text_file;

std::string read_all(TextFile& f) { return testing_support::rest_of(f); }

struct Case {
  const char* name;
  std::string bytes;
  std::string content;
};

TEST(TextFile, DropsCarriageReturnsAndStopsAtCtrlZ) {
  const Case cases[] = {
      {"plain", "1 2\n3 4\n", "1 2\n3 4\n"},
      {"crlf", "1 2\r\n3 4\r\n", "1 2\n3 4\n"},
      {"cr inside a line", "1\r2\r\r3", "123"},
      {"only crs", "\r\r\r\r", ""},
      {"ctrl-z ends", std::string("1 2\n\x1a" "3 4\n"), "1 2\n"},
      {"ctrl-z first", std::string("\x1a" "1"), ""},
      {"cr before ctrl-z", std::string("5\r\x1a\r6"), "5"},
      {"nul is content", std::string("a\0b", 3), std::string("a\0b", 3)},
  };
  for (const Case& c : cases) {
    // Chunks of 1, 2 and 3 bytes put block ends everywhere.
    for (std::size_t chunk : {1, 2, 3, 1 << 20}) {
      auto f = text_file(c.bytes, chunk);
      EXPECT_EQ(read_all(*f), c.content) << c.name << " chunk " << chunk;
      EXPECT_FALSE(f->fill()) << c.name;
      EXPECT_FALSE(f->error()) << c.name;
    }
  }
}

TEST(TextFile, RewindRereadsAndCtrlZStillEnds) {
  // The third block of two holds the line feed and the 0x1A, so the '9' is not even read from the
  // source.
  auto f = text_file(std::string("7 8\r\n\x1a" "9"), 2);
  EXPECT_EQ(read_all(*f), "7 8\n");
  EXPECT_FALSE(f->fill());
  f->rewind();
  // next_char leaves the '7' unread, as read_all still starts with it.
  EXPECT_EQ(next_char(*f), '7');
  EXPECT_EQ(read_all(*f), "7 8\n");
}

TEST(TextFile, TheEndStaysTheEnd) {
  auto f = text_file("ab");
  EXPECT_EQ(take_char(*f), 'a');
  EXPECT_EQ(take_char(*f), 'b');
  EXPECT_EQ(take_char(*f), -1);
  EXPECT_FALSE(f->fill());
  EXPECT_FALSE(f->fill());
  EXPECT_FALSE(f->error());
}

TEST(TextFile, BlockWindowWalksTheContent) {
  auto f = text_file("abc\r\ndef", 4);
  std::string seen;
  while (f->fill()) {
    seen.append(reinterpret_cast<const char*>(f->next()), f->limit() - f->next());
    // fill() returns true at once while part of the window is unread, so without this the loop
    // would not end. The windows here are "abc", its carriage return dropped, then the line feed
    // with "def".
    f->advance_to(f->limit());
  }
  EXPECT_EQ(seen, "abc\ndef");
  EXPECT_FALSE(f->fill());
}

TEST(TextFile, TextModeContentOfRawBytes) {
  const struct {
    std::string raw;
    std::string content;
    bool ctrl_z;
  } cases[] = {
      {"", "", false},
      {"1 2\r\n3\r", "1 2\n3", false},
      {"\r\r", "", false},
      {std::string("12\x1a\r34"), "12", true},
      {std::string("\r5\r\x1a"), "5", true},
      {std::string("\x1a\x1a"), "", true},
  };
  for (const auto& c : cases) {
    std::string bytes = c.raw;
    // Starts as the opposite of the expected answer, so a call that leaves it unset fails the
    // test.
    bool ctrl_z = !c.ctrl_z;
    auto* p = reinterpret_cast<unsigned char*>(bytes.data());
    const std::size_t n = platform::text_mode_content(p, bytes.size(), &ctrl_z);
    // The content is packed to the front in place and leftover bytes may follow it, so only the
    // first n count.
    EXPECT_EQ(bytes.substr(0, n), c.content) << c.raw;
    EXPECT_EQ(ctrl_z, c.ctrl_z) << c.raw;
  }
}

// What the readers that read the file at its offsets rely on: whether the
// stream is fresh and whether a 0x1A ended it; and how far a pass has come.
TEST(TextFile, FreshUntilRead) {
  auto f = text_file(std::string("1 2\n\x1a" "3"), 2);
  EXPECT_TRUE(f->fresh());
  EXPECT_EQ(f->source().length(), 6);
  EXPECT_EQ(take_char(*f), '1');
  EXPECT_FALSE(f->fresh());
  EXPECT_FALSE(f->met_ctrl_z());
  EXPECT_EQ(f->bytes_read(), 2u);  // a block of two bytes
  EXPECT_EQ(read_all(*f), " 2\n");
  EXPECT_TRUE(f->met_ctrl_z());
  // All three blocks count in full, the '3' behind the 0x1A included: these are raw bytes, not
  // content.
  EXPECT_EQ(f->bytes_read(), 6u);
  f->rewind();
  EXPECT_EQ(f->bytes_read(), 0u);
  EXPECT_TRUE(f->fresh());
  EXPECT_FALSE(f->met_ctrl_z());
  EXPECT_EQ(read_all(*f), "1 2\n");
}

class FailingSource : public platform::ByteSource {
 public:
  long read(unsigned char* buf, std::size_t) override {
    if (served_) return -1;
    served_ = true;
    buf[0] = 'x';
    return 1;
  }
  // Reports success but leaves served_ set, so a read after it would fail again; the test below
  // checks the error flag before any such read.
  bool rewind() override { return true; }

 private:
  bool served_ = false;
};

TEST(TextFile, ReadErrorEndsTheContentAndIsReported) {
  TextFile f(std::make_unique<FailingSource>());
  EXPECT_EQ(take_char(f), 'x');
  EXPECT_EQ(take_char(f), -1);
  EXPECT_TRUE(f.error());
  f.rewind();
  EXPECT_FALSE(f.error());
}

// Serves its bytes once and cannot go back, as a pipe.
class OnceSource : public testing_support::MemorySource {
 public:
  using MemorySource::MemorySource;
  bool rewind() override { return false; }
};

TEST(TextFile, ARewindThatFailsIsAReadError) {
  TextFile f(std::make_unique<OnceSource>("1 2\n"));
  EXPECT_EQ(read_all(f), "1 2\n");
  EXPECT_FALSE(f.error());
  f.rewind();
  // The source still stands at its end, so the error flag keeps fill() from reading on, and
  // next_char gets -1.
  EXPECT_TRUE(f.error());
  EXPECT_EQ(next_char(f), -1);
}

}  // namespace

}  // namespace gauss
