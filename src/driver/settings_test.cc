/*
 * Checks that settle() keeps valid options as given, resolves 0 threads and "auto", and throws on
 * bad ones.
 */
#include "driver/settings.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/thread_pool.h"

namespace gauss {

namespace {

gauss::Options with(int threads, const char* kernel) {
  gauss::Options o;
  o.threads = threads;
  o.kernel = kernel;
  return o;
}

TEST(Settings, ThreadsAndKernelAsAsked) {
  // 256 passes here and 257 throws below, which together pin kMaxThreads to 256.
  for (const int threads : {1, 2, 3, 256}) {
    EXPECT_EQ(driver::settle(with(threads, "auto")).threads, threads);
  }
  EXPECT_EQ(driver::settle(with(0, "auto")).threads, platform::processors_online());
  EXPECT_EQ(driver::settle(with(1, "auto")).kernel, solver::available_kernels().back().kernel);
  for (const solver::NamedKernel& k : solver::available_kernels()) {
    EXPECT_EQ(driver::settle(with(1, k.name)).kernel, k.kernel) << k.name;
  }
  // Needs "scalar" on every processor the test runs on, since settle() throws for a kernel it
  // cannot find.
  EXPECT_EQ(driver::settle(with(1, "scalar")).kernel.update, solver::update_block_scalar);
}

TEST(Settings, WhatNoRunCanHaveIsAnInvalidArgument) {
  // Each entry has one bad option beside a valid one, so the throw can be laid to that option;
  // names match by exact case.
  const gauss::Options bad[] = {with(-1, "auto"), with(257, "auto"), with(1, ""),
                                with(1, "Scalar"), with(1, "AVX2")};
  for (const gauss::Options& o : bad) {
    EXPECT_THROW(driver::settle(o), std::invalid_argument) << o.threads << " " << o.kernel;
  }
}

}  // namespace

}  // namespace gauss
