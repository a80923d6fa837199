// A wait in a test that gives up: a hang becomes a failure with a message.
#ifndef GAUSS_TESTS_SUPPORT_BOUNDED_WAIT_H_
#define GAUSS_TESTS_SUPPORT_BOUNDED_WAIT_H_

#include <chrono>
#include <thread>

namespace gauss::testing_support {

// Waits until done() holds, for ten seconds at most: false where it gave up.
template <class Done>
bool wait_for(Done done) {
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!done()) {
    if (std::chrono::steady_clock::now() > limit) return false;
    std::this_thread::yield();
  }
  return true;
}

}  // namespace gauss::testing_support

#endif  // GAUSS_TESTS_SUPPORT_BOUNDED_WAIT_H_
