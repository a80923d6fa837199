// The settings the solver's and the library's tests cross: every kernel
// this processor runs, each at one, two, three and many threads.
#ifndef GAUSS_TESTS_SUPPORT_SOLVER_SETTINGS_H_
#define GAUSS_TESTS_SUPPORT_SOLVER_SETTINGS_H_

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include "gauss/options.h"
#include "solver/block_kernel.h"

namespace gauss::testing_support {

// Many threads: every processor, and at least four, so that parts are
// always shared out even on a small machine.
inline int many_threads() {
  return static_cast<int>(std::max(4u, std::thread::hardware_concurrency()));
}

// The thread counts runs and solves are tested at.
inline std::vector<int> tested_thread_counts() { return {1, 2, 3, many_threads()}; }

struct SolverSetting {
  solver::NamedKernel kernel;
  int threads;
  std::string label() const { return std::string(kernel.name) + ", " + std::to_string(threads) + " threads"; }
};

inline std::vector<SolverSetting> solver_settings() {
  std::vector<SolverSetting> all;
  for (const solver::NamedKernel& k : solver::every_kernel()) {
    for (const int threads : tested_thread_counts()) all.push_back({k, threads});
  }
  return all;
}

// The same as the library's options: each kernel by name, and auto.
inline std::vector<gauss::Options> options_sweep() {
  std::vector<gauss::Options> all;
  std::vector<std::string> kernels = {"auto"};
  for (const solver::NamedKernel& k : solver::available_kernels()) kernels.emplace_back(k.name);
  for (const std::string& kernel : kernels) {
    for (const int threads : tested_thread_counts()) {
      gauss::Options o;
      o.kernel = kernel;
      o.threads = threads;
      all.push_back(o);
    }
  }
  return all;
}

inline std::string label(const gauss::Options& o) {
  return o.kernel + ", " + std::to_string(o.threads) + " threads";
}

}  // namespace gauss::testing_support

#endif  // GAUSS_TESTS_SUPPORT_SOLVER_SETTINGS_H_
