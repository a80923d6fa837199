// The iostream adapters, and what the caller's streams throw: it reaches
// the caller once, from any write of any report or run, at every thread
// count, with what was written before it still written.
#include "gauss/iostreams.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <istream>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "gauss/reports.h"
#include "gauss/run.h"
#include "gauss/system.h"
#include "support/memory_source.h"
#include "support/solver_settings.h"
#include "support/temp_file.h"

namespace gauss {

namespace {

// Serves text in pieces of `piece` bytes; then ends, or fails as a device
// would (its underflow throws, which the stream turns into badbit).
class Feed : public std::streambuf {
 public:
  Feed(std::string text, std::size_t piece, bool fails)
      : text_(std::move(text)), piece_(piece), fails_(fails) {}

 protected:
  int_type underflow() override {
    if (pos_ == text_.size()) {
      if (fails_) throw std::runtime_error("device");
      return traits_type::eof();
    }
    const std::size_t k = std::min(piece_, text_.size() - pos_);
    char* const at = text_.data() + pos_;
    setg(at, at, at + k);
    pos_ += k;
    return traits_type::to_int_type(*at);
  }

 private:
  std::string text_;
  std::size_t piece_;
  bool fails_;
  std::size_t pos_ = 0;
};

TEST(IstreamSource, ReadsZeroAtTheEndAndMinusOneWhereTheStreamFailed) {
  const struct {
    const char* text;
    std::size_t piece;
    bool fails;
    std::vector<std::size_t> asked;
    std::vector<long> got;
  } cases[] = {
      {"abc", 100, false, {16, 16, 16}, {3, 0, 0}},
      {"", 100, false, {16, 16}, {0, 0}},
      {"abcdefgh", 3, false, {8, 1}, {8, 0}},     // the end met exactly
      {"abcdefgh", 3, false, {5, 5, 5}, {5, 3, 0}},
      {"ab", 100, false, {0, 16, 0}, {0, 2, 0}},  // asking for none reads none
      {"abc", 3, true, {2, 16, 16}, {2, -1, -1}},
      {"", 3, true, {16, 16}, {-1, -1}},
  };
  for (const auto& c : cases) {
    Feed feed(c.text, c.piece, c.fails);
    std::istream stream(&feed);
    IstreamSource source(stream);
    std::string read;
    for (std::size_t k = 0; k < c.asked.size(); ++k) {
      unsigned char buf[16];
      const long got = source.read(buf, c.asked[k]);
      EXPECT_EQ(got, c.got[k]) << '"' << c.text << "\", read " << k;
      if (got > 0) read.append(reinterpret_cast<const char*>(buf), static_cast<std::size_t>(got));
    }
    if (!c.fails) {
      EXPECT_EQ(read, c.text);
    }
    EXPECT_FALSE(source.rewind());
  }
}

TEST(IstreamSource, AStreamThatDidNotOpenHasFailed) {
  std::ifstream missing(std::string(GAUSS_SOURCE_DIR) + "/tests/e2e/cases/no_such_case");
  IstreamSource source(missing);
  unsigned char buf[16];
  EXPECT_EQ(source.read(buf, sizeof buf), -1);
}

TEST(IstreamSource, WhatTheStreamThrowsPassesThrough) {
  Feed feed("abc", 3, true);
  std::istream stream(&feed);
  stream.exceptions(std::ios::badbit);
  IstreamSource source(stream);
  unsigned char buf[16];
  EXPECT_EQ(source.read(buf, 3), 3);
  EXPECT_THROW(source.read(buf, 1), std::runtime_error);
}

// Takes the first `room` bytes and then refuses, as a full disk does; with
// a small buffer of its own, as a file's stream has, so that a refusal may
// show only when the buffer is flushed.
class FullDisk : public std::streambuf {
 public:
  explicit FullDisk(std::size_t room) : room_(room) { setp(buf_, buf_ + sizeof buf_); }
  std::string taken;

 protected:
  int_type overflow(int_type c) override {
    if (!drain()) return traits_type::eof();
    if (!traits_type::eq_int_type(c, traits_type::eof())) {
      *pptr() = traits_type::to_char_type(c);
      pbump(1);
    }
    return traits_type::not_eof(c);
  }
  int sync() override { return drain() ? 0 : -1; }

 private:
  bool drain() {
    const std::size_t n = static_cast<std::size_t>(pptr() - pbase());
    const std::size_t k = std::min(n, room_ - taken.size());
    taken.append(pbase(), k);
    setp(buf_, buf_ + sizeof buf_);
    return k == n;
  }
  char buf_[64];
  std::size_t room_;
};

TEST(OstreamSink, FailsAtTheWriteTheStreamCouldNotTake) {
  const std::string text = "0123456789";
  for (std::size_t room = 0; room <= 3 * text.size(); ++room) {
    FullDisk disk(room);
    std::ostream stream(&disk);
    OstreamSink sink(stream);
    std::size_t written = 0;
    for (int k = 0; k < 3; ++k) {
      sink.write(text.data(), text.size());
      written += text.size();
      // Each write is within the stream's buffer: only the flush of each
      // tells whether it went through.
      if (written <= room) {
        EXPECT_EQ(sink.failure(), nullptr) << "room " << room << ", write " << k;
      } else {
        ASSERT_NE(sink.failure(), nullptr) << "room " << room << ", write " << k;
        EXPECT_STREQ(sink.failure()->reason, "the output stream failed");
        EXPECT_FALSE(sink.failure()->reader_gone);
      }
    }
    EXPECT_EQ(disk.taken, (text + text + text).substr(0, room)) << "room " << room;
  }
}

// A sink that takes every write but the at-th (counted from 1), which
// throws Thrown instead; at 0 it never throws.
struct Thrown {
  int write;
};
class ThrowsAt : public ByteSink {
 public:
  explicit ThrowsAt(int at) : at_(at) {}
  void write(const char* data, std::size_t n) override {
    if (++calls == at_) throw Thrown{calls};
    text.append(data, n);
  }
  std::string text;
  int calls = 0;

 private:
  int at_;
};

std::string formatted(const char* format, double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, format, v);
  return buf;
}

// n equations in small integers, solved by x_i = i % 5 - 2: 2 on the
// diagonal and, where dense, (i + 2j) % 7 - 3 off it, b = A·x (exact in
// singles); the texts come from printf, which prints these values exactly.
struct Fixture {
  std::int64_t n;
  std::vector<float> a, b, x;
  Fixture(std::int64_t size, bool dense)
      : n(size), a(static_cast<std::size_t>(n * n)), b(static_cast<std::size_t>(n)), x(b.size()) {
    for (std::int64_t i = 0; i < n; ++i) x[static_cast<std::size_t>(i)] = static_cast<float>(i % 5 - 2);
    for (std::int64_t i = 0; i < n; ++i) {
      float sum = 0;
      for (std::int64_t j = 0; j < n; ++j) {
        const float v = i == j ? 2.0f : dense ? static_cast<float>((i + 2 * j) % 7 - 3) : 0.0f;
        a[static_cast<std::size_t>(i * n + j)] = v;
        sum += v * x[static_cast<std::size_t>(j)];
      }
      b[static_cast<std::size_t>(i)] = sum;
    }
  }
  std::string listing() const {
    std::string s = "\n";
    for (std::int64_t i = 0; i < n; ++i) {
      for (std::int64_t j = 0; j < n; ++j) {
        s += ' ' + formatted("%+f", a[static_cast<std::size_t>(i * n + j)]) + "*X" +
             std::to_string(j);
      }
      s += " =" + formatted("%f", b[static_cast<std::size_t>(i)]) + '\n';
    }
    return s;
  }
  std::string check() const {
    std::string s = "\n";
    for (const float v : b) s += formatted("%f", v) + '\t' + formatted("%f", v) + '\n';
    return s;
  }
  std::string result() const {
    std::string s = "\nResult\n";
    for (std::size_t i = 0; i < x.size(); ++i) {
      s += 'X' + std::to_string(i) + " = " + formatted("%f", x[i]) + '\n';
    }
    return s;
  }
  std::string file() const {
    std::string s;
    for (std::int64_t i = 0; i < n; ++i) {
      for (std::int64_t j = 0; j < n; ++j) s += formatted("%g ", a[static_cast<std::size_t>(i * n + j)]);
      s += formatted("%g\n", b[static_cast<std::size_t>(i)]);
    }
    return s;
  }
};

// A file stream on a full disk, its exceptions on: whichever write meets
// the end of the room, the stream's exception reaches the caller, and the
// disk holds the bytes before it.
TEST(ThrowingStreams, AFullDiskReachesTheCallerOfAReport) {
  for (const std::int64_t n : {3, 300}) {
    const Fixture f(n, true);
    const System system(n, f.a, f.b);
    const std::string text = f.listing();
    for (const int threads : testing_support::tested_thread_counts()) {
      const std::string what = "N = " + std::to_string(n) + ", " + std::to_string(threads) + " threads";
      for (const std::size_t room : {std::size_t{0}, std::size_t{1}, text.size() / 3,
                                     text.size() - 1}) {
        FullDisk disk(room);
        std::ostream stream(&disk);
        stream.exceptions(std::ios::badbit | std::ios::failbit);
        OstreamSink sink(stream);
        Options options;
        options.threads = threads;
        EXPECT_THROW(print_listing(sink, system, options), std::ios_base::failure)
            << what << ", room " << room;
        EXPECT_EQ(disk.taken, text.substr(0, room)) << what << ", room " << room;
      }
#if defined(__linux__)
      std::ofstream full("/dev/full");
      if (!full) continue;
      full.exceptions(std::ios::badbit | std::ios::failbit);
      OstreamSink sink(full);
      Options options;
      options.threads = threads;
      EXPECT_THROW(print_listing(sink, system, options), std::ios_base::failure) << what;
#endif
    }
  }
}

// Each report, over a sink that throws at each of its writes in turn: the
// exception reaches the caller once, no write follows it, and the sink
// holds what the writes before it took.
TEST(ThrowingStreams, EachWriteOfAReportMayThrow) {
  const Fixture f(300, true);
  System system(f.n, f.a, f.b);
  system.set_x(f.x);
  const struct {
    const char* name;
    void (*print)(ByteSink&, const System&, const Options&);
    std::string text;
  } reports[] = {
      {"listing", print_listing, f.listing()},
      {"check", print_check, f.check()},
      {"result", print_result, f.result()},
  };
  for (const auto& r : reports) {
    for (const int threads : testing_support::tested_thread_counts()) {
      Options options;
      options.threads = threads;
      ThrowsAt whole(0);
      r.print(whole, system, options);
      ASSERT_EQ(whole.text, r.text) << r.name;
      for (int at = 1; at <= whole.calls; ++at) {
        const std::string what =
            std::string(r.name) + ", " + std::to_string(threads) + " threads, write " +
            std::to_string(at) + " of " + std::to_string(whole.calls);
        ThrowsAt sink(at);
        int caught = 0;
        try {
          r.print(sink, system, options);
        } catch (const Thrown& t) {
          ++caught;
          EXPECT_EQ(t.write, at) << what;
        }
        EXPECT_EQ(caught, 1) << what;
        EXPECT_EQ(sink.calls, at) << what << ": written after the throw";
        EXPECT_EQ(sink.text, r.text.substr(0, sink.text.size())) << what;
        if (at > 1) {
          EXPECT_FALSE(sink.text.empty()) << what;
        }
      }
    }
  }
}

// The whole run over a sink that throws at each write in turn, and over
// typed input whose source throws at each read in turn.
TEST(ThrowingStreams, EachWriteAndReadOfARunMayThrow) {
  // Diagonal, so that its elimination leaves it as it is: the triangular
  // listing is the first one.
  const Fixture f(120, false);
  const testing_support::TempFile file(f.file());
  const std::string screen = std::string(25, '\n') + "\nInput filename: ";
  const std::string typed = "no_such_name " + file.path() + "\n";
  const std::string output = screen + screen.substr(25) + f.listing() + f.listing() +
                             f.listing() + f.check() + f.result();
  for (const int threads : testing_support::tested_thread_counts()) {
    Options options;
    options.threads = threads;
    const std::string label = std::to_string(threads) + " threads";
    testing_support::MemorySource in(typed);
    ThrowsAt whole(0);
    ASSERT_EQ(run(in, whole, nullptr, options), kCompleted);
    ASSERT_EQ(whole.text, output) << label;
    for (int at = 1; at <= whole.calls; ++at) {
      const std::string what = label + ", write " + std::to_string(at);
      testing_support::MemorySource typing(typed);
      ThrowsAt out(at);
      testing_support::StringSink err;
      int caught = 0;
      try {
        run(typing, out, &err, options);
      } catch (const Thrown& t) {
        ++caught;
        EXPECT_EQ(t.write, at) << what;
      }
      EXPECT_EQ(caught, 1) << what;
      EXPECT_EQ(out.calls, at) << what << ": written after the throw";
      EXPECT_EQ(out.text, output.substr(0, out.text.size())) << what;
      // Nothing but the line of the typed name that does not open, once the run reached it.
      EXPECT_TRUE(err.text.empty() ||
                  err.text == "gauss: cannot open 'no_such_name': No such file or directory\n")
          << what << ": " << err.text;
    }
    // One byte a read, so that a read throws at each place of the typing.
    for (std::size_t at = 0; at < typed.size(); ++at) {
      struct Source : testing_support::MemorySource {
        Source(const std::string& t, std::size_t throw_at) : MemorySource(t, 1), at(throw_at) {}
        long read(unsigned char* buf, std::size_t n) override {
          if (reads++ == at) throw Thrown{static_cast<int>(at)};
          return MemorySource::read(buf, n);
        }
        std::size_t at;
        std::size_t reads = 0;
      } typing(typed, at);
      testing_support::StringSink out;
      EXPECT_THROW(run(typing, out, nullptr, options), Thrown) << label << ", read " << at;
      EXPECT_EQ(out.text, at < 13 ? screen : screen + screen.substr(25))
          << label << ", read " << at;
    }
  }
}

}  // namespace

}  // namespace gauss
