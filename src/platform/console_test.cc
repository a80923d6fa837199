/*
 * Drives a console over in-memory sources and sinks to pin down how typed words are split, when
 * buffered output reaches the sink and what a failed write leaves behind. The parsing tests go
 * through one helper that reads an input to its end. The output tests look at what the sink holds
 * before and after a flush, a read or a write-through.
 */
#include "platform/console.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/memory_source.h"

namespace gauss {

namespace {

using testing_support::MemorySource;
using testing_support::StringSink;

std::vector<std::string> words(const std::string& typed) {
  MemorySource in(typed, 3);
  StringSink out;
  platform::Console console(&in, &out);
  std::vector<std::string> got;
  // The starting value shows whether a failed read touched the word: with empty input the loop
  // body never runs and w must still hold it.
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
  // The input ends while white space is being skipped, so no word begins, not even an empty one.
  EXPECT_EQ(words(" \n\n\t"), V());
  // A NUL ends a word and is taken, so it cannot stall the dialogue.
  EXPECT_EQ(words(std::string("ab\0cd\n", 6)), V({"ab", "cd"}));
  // The blank is skipped, then each NUL ends a word that has no bytes yet, which gives two empty
  // words before x.
  EXPECT_EQ(words(std::string(" \0\0x", 4)), V({"", "", "x"}));
}

TEST(Console, TakesAWholeLongName) {
  // Longer than the 4096-byte input buffer, so getc has to refill it in the middle of the word.
  const std::string longname(5000, 'n');
  EXPECT_EQ(words(longname + " next"), std::vector<std::string>({longname, "next"}));
}

TEST(Console, KeepsABoundedPrefixOfAnEndlessWordAndTakesTheRest) {
  const std::size_t max = platform::Console::kMaxWord;
  // Lengths on both sides of the limit of 131072 bytes and one over three times as long. Getting
  // "next" as the second word shows that the cut part was read and dropped.
  for (const std::size_t length : {max - 1, max, max + 1, 3 * max + 7}) {
    std::string word;
    // Changing letters reveal a wrong stretch being kept, which a run of one letter would hide.
    for (std::size_t k = 0; k < length; ++k) word.push_back(static_cast<char>('a' + k % 26));
    const std::vector<std::string> got = words(word + "\nnext");
    ASSERT_EQ(got.size(), 2u) << length;
    EXPECT_EQ(got[0], word.substr(0, max)) << length;
    EXPECT_EQ(got[1], "next") << length;
  }
}

// Records what had been written by the time input was first read.
class WatchingSource : public platform::ByteSource {
 public:
  explicit WatchingSource(const StringSink* out) : out_(out) {}
  long read(unsigned char* buf, std::size_t) override {
    // The bar keeps seen_ from staying empty when nothing was written, so only the first read is
    // recorded.
    if (seen_.empty()) seen_ = out_->text + "|";
    buf[0] = 'f';
    // One byte at the first call and the end of input after it, so the word read is "f".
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
  // Three times the 1 MiB buffer: the pending "a" has to go out before the buffer is replaced, and
  // "b" then follows in the larger one.
  const std::string big(3 << 20, 'z');
  console.write("a");
  console.write(big);
  console.write("b");
  console.flush();
  EXPECT_EQ(out.text, "a" + big + "b");
}

TEST(Console, AFailedWriteStopsWithItsFailureAndDropsWhatWasBuffered) {
  using testing_support::FailingSink;
  for (const bool reader_gone : {false, true}) {
    MemorySource in("word");
    // The sink takes five bytes: "abc" fits, and of "defgh" only "de" gets through.
    FailingSink out(5, reader_gone);
    platform::Console console(&in, &out);
    console.write("abc");
    console.flush();
    console.write("defgh");
    try {
      console.flush();
      ADD_FAILURE() << "a short write must throw";
    } catch (const platform::OutputFailed& stop) {
      EXPECT_EQ(stop.failure.reader_gone, reader_gone);
      EXPECT_STREQ(stop.failure.reason, reader_gone ? "Broken pipe" : "No space left on device");
    }
    EXPECT_EQ(out.text, "abcde");
    // Nothing is left to write again.
    console.flush();
    // The failed flush had already emptied the buffer, so the second one returned without calling
    // the sink or throwing.
    EXPECT_EQ(out.late_writes, 0);
  }
}

TEST(Console, EveryRouteThatWritesReportsTheFailure) {
  using testing_support::FailingSink;
  MemorySource in("word");
  const std::string big(3 << 20, 'z');
  // The routes are a plain flush, a write too large for the buffer, and the flush that read_word
  // makes before reading. The pending "x" gives each of them something to send.
  for (int route = 0; route < 3; ++route) {
    FailingSink out(0);
    platform::Console console(&in, &out);
    console.write("x");
    std::string w;
    EXPECT_THROW(route == 0   ? console.flush()
                 : route == 1 ? console.write(big)
                              : static_cast<void>(console.read_word(&w)),
                 platform::OutputFailed)
        << route;
    EXPECT_EQ(w, "") << "no input is read once output has failed";
  }
}

TEST(Console, ErrorLinesGoStraightToStandardError) {
  MemorySource in("");
  StringSink out;
  StringSink err;
  platform::Console console(&in, &out, &err);
  console.write("buffered");
  console.write_error("line\n");
  EXPECT_EQ(err.text, "line\n");
  // Writing an error line does not flush standard output, so the earlier text is still waiting.
  EXPECT_EQ(out.text, "");
  platform::Console without(&in, &out);
  without.write_error("nowhere\n");  // no sink: goes nowhere, and does not fail
}

TEST(Console, WritesThroughAfterWhatIsPending) {
  MemorySource in("");
  std::vector<std::string> writes;
  testing_support::WritesSink out(&writes);
  platform::Console console(&in, &out);
  const std::string big(5 << 20, 'z');
  console.write("a");
  console.write_through(big);
  // In order, at once, and in one piece rather than through the buffer.
  EXPECT_EQ(writes, (std::vector<std::string>{"a", big}));
  console.write("b");
  // Sends the pending "b" and adds no empty write of its own.
  console.write_through("");
  console.write_through("c");
  EXPECT_EQ(writes, (std::vector<std::string>{"a", big, "b", "c"}));
}

}  // namespace

}  // namespace gauss
