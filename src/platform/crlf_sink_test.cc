#include "platform/crlf_sink.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "support/memory_source.h"

namespace gauss {

namespace {

using platform::CrlfSink;

std::string joined(const std::vector<std::string>& pieces) {
  std::string all;
  for (const std::string& p : pieces) all += p;
  return all;
}

TEST(CrlfSink, EveryLineFeedGoesOutAfterACarriageReturn) {
  const struct {
    std::string written;
    std::string out;
  } cases[] = {
      {"", ""},
      {"no line end", "no line end"},
      {"\nInput filename: ", "\r\nInput filename: "},
      {"3.000000\t3.000000\n0.000000\t0.000000\n", "3.000000\t3.000000\r\n0.000000\t0.000000\r\n"},
      {"\n\n\n", "\r\n\r\n\r\n"},
      // A carriage return is not special: the line feed after it still gets its own.
      {"a\r\nb\r", "a\r\r\nb\r"},
      {std::string("\0\n", 2), std::string("\0\r\n", 3)},
  };
  for (const auto& c : cases) {
    std::vector<std::string> pieces;
    CrlfSink sink(std::make_unique<testing_support::WritesSink>(&pieces));
    sink.write(c.written.data(), c.written.size());
    EXPECT_EQ(joined(pieces), c.out) << testing::PrintToString(c.written);
  }
}

TEST(CrlfSink, LongWritesGoOutInBoundedPiecesBeforeWriteReturns) {
  constexpr std::size_t kPiece = CrlfSink::kPiece;
  // Line feeds whose CR LF falls on either side of a piece's end, runs of
  // them, and long lines that fill several pieces alone.
  const std::string texts[] = {
      std::string(kPiece - 1, 'a') + "\n" + std::string(kPiece - 2, 'b') + "\n\n",
      std::string(3 * kPiece + 5, '\n'),
      std::string(2 * kPiece + 7, 'c') + "\n" + std::string(kPiece, 'd'),
  };
  for (const std::string& text : texts) {
    std::string want;
    for (char c : text) {
      if (c == '\n') want += '\r';
      want += c;
    }
    std::vector<std::string> pieces;
    CrlfSink sink(std::make_unique<testing_support::WritesSink>(&pieces));
    sink.write(text.data(), text.size());
    EXPECT_EQ(joined(pieces), want);
    for (const std::string& p : pieces) EXPECT_LE(p.size(), kPiece);
    // A second write starts afresh: nothing of the first is held back.
    pieces.clear();
    sink.write("x\n", 2);
    EXPECT_EQ(joined(pieces), "x\r\n");
  }
}

// Takes the first n bytes, then fails.
class FullSink : public platform::ByteSink {
 public:
  explicit FullSink(std::size_t room) : room_(room) {}
  void write(const char* data, std::size_t n) override {
    const std::size_t k = failed_ ? 0 : std::min(n, room_ - taken.size());
    taken.append(data, k);
    if (k < n) failed_ = true;
  }
  const platform::WriteFailure* failure() const override { return failed_ ? &failure_ : nullptr; }
  std::string taken;

 private:
  std::size_t room_;
  bool failed_ = false;
  platform::WriteFailure failure_;
};

TEST(CrlfSink, ReportsItsTargetsFailure) {
  auto target = std::make_unique<FullSink>(5);
  FullSink* full = target.get();
  CrlfSink sink(std::move(target));
  sink.write("ab\n", 3);
  EXPECT_EQ(sink.failure(), nullptr);
  sink.write("cd\n", 3);
  EXPECT_EQ(sink.failure(), full->failure());
  ASSERT_NE(sink.failure(), nullptr);
  EXPECT_EQ(full->taken, "ab\r\nc");
}

}  // namespace

}  // namespace gauss
