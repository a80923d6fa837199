// Rates of the text phases of a run on a system file: the count and the
// reading (file bytes per second of each pass, the best of the rounds and
// readings), and the printing of what a run prints (three listings, the
// check and the result) to /dev/null (output bytes per second). Threads as
// a run takes them (GAUSS_THREADS, else the processors online).
// usage: text_bench FILE [ROUNDS]
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "driver/environment.h"
#include "driver/settings.h"
#include "platform/console.h"
#include "platform/file_system.h"
#include "platform/progress.h"
#include "platform/thread_pool.h"
#include "report/reports.h"
#include "store/split_reading.h"
#include "store/system.h"

namespace {

double now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Counts what it writes to /dev/null.
class NullSink : public gauss::platform::ByteSink {
 public:
  NullSink() : fd_(::open("/dev/null", O_WRONLY)) {}
  ~NullSink() override { ::close(fd_); }
  void write(const char* data, std::size_t n) override {
    bytes += n;
    if (::write(fd_, data, n) < 0) std::abort();
  }
  std::size_t bytes = 0;

 private:
  int fd_;
};

std::unique_ptr<gauss::platform::TextFile> open_or_die(gauss::platform::FileSystem& fs, const char* name) {
  std::unique_ptr<gauss::platform::TextFile> f = gauss::platform::open_text(fs, name);
  if (!f) {
    std::perror(name);
    std::exit(1);
  }
  return f;
}

// The triangular system elimination would leave, as far as printing goes:
// residues of rounding under the diagonal, full-significand values above.
void make_triangular_like(gauss::store::System& s) {
  for (std::int64_t i = 0; i < s.n(); ++i) {
    float* row = s.a(i);
    for (std::int64_t j = 0; j < s.n(); ++j) {
      row[j] = j < i ? (j % 3 == 0 ? -2.9802322e-8f : 0.0f) : row[j] * (1.0f / 7.0f);
    }
    s.x()[i] = 1.0f / static_cast<float>(3 + i % 11);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: text_bench FILE [ROUNDS]\n");
    return 2;
  }
  const int rounds = argc > 2 ? std::atoi(argv[2]) : 3;
  const std::unique_ptr<gauss::platform::FileSystem> fs = gauss::platform::native_file_system();
  std::vector<std::string> warnings;
  const gauss::Options options = gauss::driver::options_from_environment(&warnings);
  for (const std::string& w : warnings) std::fputs(w.c_str(), stderr);
  gauss::platform::ThreadPool pool(gauss::driver::settle(options).threads);
  gauss::platform::Progress silent;
  const double file_bytes = static_cast<double>(open_or_die(*fs, argv[1])->source().length());

  // The text phases as a run takes them, with one store: the count, the
  // reading, the first listing, the triangular listing (of a stand-in for
  // elimination's result), the second reading, the third listing, the
  // check and the result.
  double count_best = 1e30, read_best = 1e30, print_best = 1e30;
  std::int64_t n = 0;
  std::size_t printed = 0;
  for (int r = 0; r < rounds; ++r) {
    std::unique_ptr<gauss::platform::TextFile> in = open_or_die(*fs, argv[1]);
    double t = now();
    const std::optional<std::int64_t> counted = gauss::store::count_equations(*in, pool, silent);
    if (!counted) return 1;
    n = *counted;
    count_best = std::min(count_best, now() - t);
    std::optional<gauss::store::System> allocated = gauss::store::allocate_system(n);
    if (!allocated) return 1;
    gauss::store::System& system = *allocated;
    in->rewind();
    t = now();
    if (!gauss::store::read_system(*in, system, pool, silent)) return 1;
    read_best = std::min(read_best, now() - t);

    NullSink sink;
    gauss::platform::Console console(nullptr, &sink);
    t = now();
    gauss::report::print_listing(console, system, pool, silent);
    double printing = now() - t;
    make_triangular_like(system);
    t = now();
    gauss::report::print_listing(console, system, pool, silent);
    printing += now() - t;
    std::unique_ptr<gauss::platform::TextFile> again = open_or_die(*fs, argv[1]);
    t = now();
    if (!gauss::store::read_system(*again, system, pool, silent)) return 1;
    read_best = std::min(read_best, now() - t);
    t = now();
    gauss::report::print_listing(console, system, pool, silent);
    gauss::report::print_check(console, system, pool, silent);
    gauss::report::print_result(console, system, pool);
    console.flush();
    print_best = std::min(print_best, printing + now() - t);
    printed = sink.bytes;
  }
  std::printf("threads %d, N %lld, file %.1f MB, output %.1f MB\n", pool.size(),
              static_cast<long long>(n), file_bytes / 1e6, static_cast<double>(printed) / 1e6);
  std::printf("count:  %8.1f MB/s  (%.3f s)\n", file_bytes / count_best / 1e6, count_best);
  std::printf("read:   %8.1f MB/s  (%.3f s)\n", file_bytes / read_best / 1e6, read_best);
  std::printf("count and read: %8.1f MB/s of file bytes passed\n",
              2 * file_bytes / (count_best + read_best) / 1e6);
  std::printf("print:  %8.1f MB/s  (%.3f s)\n", static_cast<double>(printed) / print_best / 1e6,
              print_best);
  return 0;
}
