#include "platform/console.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "support/memory_source.h"

namespace {

using testing_support::MemorySource;
using testing_support::StringSink;

std::vector<std::string> words(const std::string& typed) {
  MemorySource in(typed, 3);
  StringSink out;
  platform::Console console(&in, &out);
  std::vector<std::string> got;
  std::string w = "unchanged";
  while (console.read_word(&w)) got.push_back(w);
  EXPECT_EQ(w, got.empty() ? "unchanged" : got.back()) << "a failed read must leave the word";
  return got;
}

TEST(Console, ReadsOneWhiteSpaceDelimitedWordAtATime) {
  using V = std::vector<std::string>;
  EXPECT_EQ(words("sys.txt\n"), V({"sys.txt"}));
  EXPECT_EQ(words("missing.txt sys.txt\n"), V({"missing.txt", "sys.txt"}));
  EXPECT_EQ(words("\n\n  \t\v\f\r name"), V({"name"}));
  EXPECT_EQ(words("last-without-newline"), V({"last-without-newline"}));
  EXPECT_EQ(words(""), V());
  EXPECT_EQ(words(" \n\n\t"), V());
  // A NUL ends a word and is taken, so it cannot stall the dialogue.
  EXPECT_EQ(words(std::string("ab\0cd\n", 6)), V({"ab", "cd"}));
  EXPECT_EQ(words(std::string(" \0\0x", 4)), V({"", "", "x"}));
}

TEST(Console, TakesAWholeLongName) {
  const std::string longname(5000, 'n');
  EXPECT_EQ(words(longname + " next"), std::vector<std::string>({longname, "next"}));
}

// Records what had been written by the time input was first read.
class WatchingSource : public platform::ByteSource {
 public:
  explicit WatchingSource(const StringSink* out) : out_(out) {}
  long read(unsigned char* buf, std::size_t) override {
    if (seen_.empty()) seen_ = out_->text + "|";
    buf[0] = 'f';
    return served_++ ? 0 : 1;
  }
  bool rewind() override { return false; }
  std::string seen_;

 private:
  const StringSink* out_;
  int served_ = 0;
};

TEST(Console, FlushesOutputBeforeReadingInput) {
  StringSink out;
  WatchingSource in(&out);
  platform::Console console(&in, &out);
  console.write("\nInput filename: ");
  EXPECT_EQ(out.text, "") << "output waits in the buffer until needed";
  std::string w;
  ASSERT_TRUE(console.read_word(&w));
  EXPECT_EQ(in.seen_, "\nInput filename: |");
}

TEST(Console, RoomGrowsForLargeWrites) {
  MemorySource in("");
  StringSink out;
  platform::Console console(&in, &out);
  const std::string big(3 << 20, 'z');
  console.write("a");
  console.write(big);
  console.write("b");
  console.flush();
  EXPECT_EQ(out.text, "a" + big + "b");
}

class StderrSink : public platform::ByteSink {
 public:
  void write(const char* data, std::size_t n) override { fwrite(data, 1, n, stderr); }
};

TEST(ConsoleDeathTest, EndProcessFlushesFirst) {
  EXPECT_EXIT(
      {
        MemorySource in("");
        StderrSink err;
        platform::Console console(&in, &err);
        platform::set_console(&console);
        console.write("pending output");
        platform::end_process(255);
      },
      testing::ExitedWithCode(255), "^pending output$");
}

}  // namespace
