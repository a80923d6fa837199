// A user's program with namespaces of its own named store, solver, platform, report, driver and
// arith, which is what the gauss library's internals were once called. Its functions have the
// signatures those internals had, so an archive that still defined them outside gauss:: fails
// to link with this (a second definition) or, where the linker keeps ours alone, calls ours from
// inside the library and gets a wrong solution. Prints "ok" where both sides work.
#include <gauss/gauss.h>

#include <cstdio>
#include <string>
#include <vector>

namespace platform {
class ThreadPool {
 public:
  explicit ThreadPool(int threads);
  ~ThreadPool();
  int threads;
};
class Progress {};
int processors_online();
}  // namespace platform

namespace store {
class System {
 public:
  System() = default;
  System(System&& other);
  System& operator=(System&& other);
  ~System();
  std::vector<double> values;
};
System allocate_system(long n);
}  // namespace store

namespace solver {
struct RowGroup {};
struct PanelRows {};
struct Blocking {
  long rows;
};
using Kernel = void (*)(const RowGroup&, const PanelRows&, long, long);
bool eliminate(store::System& system, platform::ThreadPool& pool, Kernel kernel,
               platform::Progress* progress, Blocking blocking);
void back_substitute(store::System& system);
std::vector<std::string> available_kernels();
}  // namespace solver

namespace report {
std::size_t format_f(char* out, float v);
}  // namespace report

namespace driver {
std::string usage();
int process_environment();
}  // namespace driver

namespace arith {
struct SoftExtended {
  double v;
};
SoftExtended soft_widen(float v);
}  // namespace arith

platform::ThreadPool::ThreadPool(int n) : threads(n) {}
platform::ThreadPool::~ThreadPool() { threads = -1; }
int platform::processors_online() { return 7; }

store::System::System(System&& other) : values(std::move(other.values)) {}
store::System& store::System::operator=(System&& other) {
  values = std::move(other.values);
  return *this;
}
store::System::~System() = default;
store::System store::allocate_system(long n) {
  store::System s;
  s.values.assign(static_cast<std::size_t>(n), 1.0);
  return s;
}

bool solver::eliminate(store::System& system, platform::ThreadPool& pool, Kernel,
                       platform::Progress*, Blocking blocking) {
  for (double& v : system.values) v *= pool.threads * blocking.rows;
  return true;
}
void solver::back_substitute(store::System& system) { system.values.push_back(0.5); }
std::vector<std::string> solver::available_kernels() { return {"ours"}; }

std::size_t report::format_f(char* out, float v) {
  return static_cast<std::size_t>(std::snprintf(out, 32, "<%g>", v));
}
std::string driver::usage() { return "our usage"; }
int driver::process_environment() { return 3; }
arith::SoftExtended arith::soft_widen(float v) { return {v * 2.0}; }

int main() {
  int faults = 0;
  auto check = [&faults](bool good, const char* what) {
    if (!good) {
      std::printf("FAILED: %s\n", what);
      ++faults;
    }
  };

  // Our own names, doing what we wrote.
  platform::ThreadPool pool(platform::processors_online());
  store::System own = store::allocate_system(2);
  platform::Progress progress;
  check(solver::eliminate(own, pool, nullptr, &progress, solver::Blocking{3}), "our eliminate");
  solver::back_substitute(own);
  check(own.values == std::vector<double>{21, 21, 0.5}, "our system's values");
  check(solver::available_kernels() == std::vector<std::string>{"ours"}, "our kernels");
  char text[32];
  check(report::format_f(text, 1.5f) == 5 && std::string(text) == "<1.5>", "our format_f");
  check(driver::usage() == "our usage" && driver::process_environment() == 3, "our driver");
  check(arith::soft_widen(1.5f).v == 3.0, "our soft_widen");

  // The library's, beside them: 2x + y = 4, x + 3y = 7 has x = 1, y = 2, every step exact in
  // single precision.
  const float a[] = {2, 1, 1, 3};
  const float b[] = {4, 7};
  const gauss::Solution s = gauss::solve(gauss::System(2, a, b));
  check(s.outcome == gauss::Outcome::kSolved && s.x == std::vector<float>{1, 2},
        "gauss::solve's solution");
  check(!gauss::kernels().empty() && gauss::kernels().front() == "scalar", "gauss::kernels()");
  if (faults != 0) return 1;
  std::printf("ok\n");
  return 0;
}
