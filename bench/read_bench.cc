// Throughput of the number reader (text-mode stream + scan_number) against a
// plain fread + strtof loop, over a generated system file of realistic
// numbers: short decimals, integers, a few exponent forms.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "platform/file_system.h"
#include "platform/text_file.h"
#include "store/number_scan.h"

namespace {

// A lower bound on the file's length: write_file stops after the first whole line that reaches it,
// so the file runs over by less than one line. The rates divide by this figure, not by the exact
// length.
constexpr std::size_t kFileBytes = std::size_t{128} << 20;

// With leading_nonzero, a first digit drawn as 0 becomes 1, so "07" comes out as "17" and no
// integer part starts with a needless zero.
void append_digits(std::string& s, std::mt19937_64& rng, int count, bool leading_nonzero) {
  for (int i = 0; i < count; ++i) {
    const unsigned d = static_cast<unsigned>(rng() % 10);
    s.push_back(static_cast<char>('0' + (i == 0 && leading_nonzero && d == 0 ? 1 : d)));
  }
}

// Of the eight equally likely cases, two give integers, one a short decimal, one an exponent form
// and four a measured value.
std::string one_number(std::mt19937_64& rng) {
  std::string s;
  if (rng() % 2) s.push_back('-');
  switch (rng() % 8) {
    case 0:
    case 1:  // an integer coefficient
      append_digits(s, rng, 1 + static_cast<int>(rng() % 4), true);
      break;
    case 2:  // a short decimal such as 0.5
      s += "0.";
      append_digits(s, rng, 1 + static_cast<int>(rng() % 3), false);
      break;
    case 3:  // an exponent form such as 1e-3 or 2.5E+4
      append_digits(s, rng, 1, true);
      if (rng() % 2) {
        s.push_back('.');
        append_digits(s, rng, 1 + static_cast<int>(rng() % 5), false);
      }
      s += rng() % 2 ? "e-" : "E+";
      // Exponents run from 0 to 29, so the extremes, about 1e-29 and 9.99999E+29, stay within a
      // float's normal range and neither reader meets overflow or subnormals.
      s += std::to_string(rng() % 30);
      break;
    default:  // a measured value such as -12.345678
      append_digits(s, rng, 1 + static_cast<int>(rng() % 3), true);
      s.push_back('.');
      append_digits(s, rng, 1 + static_cast<int>(rng() % 7), false);
  }
  return s;
}

// The fixed seed makes the same text on every run, so rates from different runs compare like with
// like.
void write_file(const std::string& path) {
  std::mt19937_64 rng(20240612);
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) {
    std::perror(path.c_str());
    std::exit(1);
  }
  std::string line;
  std::size_t written = 0;
  while (written < kFileBytes) {
    line.clear();
    for (int j = 0; j < 100; ++j) {
      if (j) line.push_back(' ');
      line += one_number(rng);
    }
    line.push_back('\n');
    std::fwrite(line.data(), 1, line.size(), f);
    written += line.size();
  }
  std::fclose(f);
}

struct Result {
  std::uint64_t count = 0;
  std::uint64_t checksum = 0;
};

// Comparing bits rather than values tells -0.0 (0x80000000) from 0.0, which == would not; "-0.00"
// can occur in the file.
std::uint64_t bits_of(float v) {
  std::uint32_t b;
  std::memcpy(&b, &v, sizeof b);
  return b;
}

// Anything but kNumber ends the loop, the end of the file included, so a reader that stops early
// shows up as a smaller count.
Result read_with_scan_number(const std::string& path) {
  std::unique_ptr<gauss::platform::TextFile> file = gauss::platform::open_text(*gauss::platform::native_file_system(), path);
  if (!file) {
    std::perror(path.c_str());
    std::exit(1);
  }
  gauss::platform::TextFile& in = *file;
  Result r;
  float v;
  while (gauss::store::scan_number(in, &v) == gauss::store::Scan::kNumber) {
    ++r.count;
    // The sum depends on order: bits a then b give 31a + b, so swapped numbers are noticed too.
    // Unsigned arithmetic wraps, which is harmless here.
    r.checksum = r.checksum * 31 + bits_of(v);
  }
  return r;
}

// Loads the whole file before parsing; both the loading and the parsing fall within the measured
// time.
Result read_with_strtof(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) {
    std::perror(path.c_str());
    std::exit(1);
  }
  std::vector<char> text;
  std::vector<char> block(1 << 20);
  for (std::size_t got; (got = std::fread(block.data(), 1, block.size(), f)) > 0;) {
    text.insert(text.end(), block.data(), block.data() + got);
  }
  std::fclose(f);
  // strtof stops only at a character that cannot continue a number, so the text needs a terminator
  // to keep it inside the vector.
  text.push_back('\0');
  Result r;
  const char* p = text.data();
  for (;;) {
    char* end;
    const float v = std::strtof(p, &end);
    // With no number left, only the final newline and the terminator, strtof converts nothing and
    // sets end to p.
    if (end == p) break;
    p = end;
    ++r.count;
    r.checksum = r.checksum * 31 + bits_of(v);
  }
  return r;
}

// Keeps the fastest of three rounds, the one least disturbed by other load. Each round overwrites
// result, so the last one's count and checksum remain.
template <typename Fn>
double best_mb_per_s(const std::string& path, Result& result, Fn fn) {
  double best = 0;
  for (int round = 0; round < 3; ++round) {
    const auto start = std::chrono::steady_clock::now();
    result = fn(path);
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    best = std::max(best, static_cast<double>(kFileBytes) / took.count() / 1e6);
  }
  return best;
}

}  // namespace

int main() {
  // The process id keeps simultaneous runs from writing to each other's file.
  const std::string path = "/tmp/gauss_read_bench_" + std::to_string(::getpid()) + ".txt";
  write_file(path);
  Result ours, theirs;
  const double ours_mb = best_mb_per_s(path, ours, read_with_scan_number);
  const double theirs_mb = best_mb_per_s(path, theirs, read_with_strtof);
  std::remove(path.c_str());
  std::printf("file: %zu MiB, %llu numbers\n", kFileBytes >> 20,
              static_cast<unsigned long long>(ours.count));
  std::printf("TextFile + scan_number: %8.1f MB/s\n", ours_mb);
  std::printf("fread + strtof:         %8.1f MB/s\n", theirs_mb);
  std::printf("same numbers and bits: %s\n",
              ours.count == theirs.count && ours.checksum == theirs.checksum ? "yes" : "no");
  return 0;
}
