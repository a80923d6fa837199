#include "platform/worker_thread.h"

#include <pthread.h>
#include <sys/mman.h>
#include <unistd.h>

#include <new>
#include <system_error>
#include <utility>

#include "platform/float_mode.h"

namespace gauss::platform {

#if !defined(__EMSCRIPTEN__)
namespace {

// Sanitizers keep their own state for a thread at the top of its stack,
// and refuse (ThreadSanitizer) or warn about (AddressSanitizer) a stack
// with less room than they want.
#if defined(__SANITIZE_THREAD__) || defined(__SANITIZE_ADDRESS__)
#define GAUSS_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer) || __has_feature(address_sanitizer)
#define GAUSS_SANITIZED 1
#endif
#endif
#if defined(GAUSS_SANITIZED)
constexpr std::size_t kSanitizerRoom = std::size_t{4} << 20;
#else
constexpr std::size_t kSanitizerRoom = 0;
#endif

}  // namespace
#endif

// The stack is the worker's own, mapped here and unmapped once the thread
// is joined: a stack the host makes may stay cached after the join, still
// counted against an address-space limit.
struct WorkerThread::Host {
  std::function<void()> body;
  pthread_t id{};
  void* stack = nullptr;
  std::size_t stack_bytes = 0;

  static void* start(void* self) {
    const DefinedFloatMode mode;  // whatever mode the thread starts in
    static_cast<Host*>(self)->body();
    return nullptr;
  }
  ~Host() {
    if (stack != nullptr) munmap(stack, stack_bytes);
  }
};

WorkerThread::WorkerThread(std::function<void()> body) : host_(std::make_unique<Host>()) {
  host_->body = std::move(body);
#if defined(__EMSCRIPTEN__)
  // A build for the browser has threads only where the page is isolated,
  // and no stack of its own to give one.
  const int error = pthread_create(&host_->id, nullptr, &Host::start, host_.get());
  if (error != 0) throw std::system_error(error, std::generic_category(), "pthread_create");
#else
  const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  // A guard page below the stack turns an overflow into a fault.
  const std::size_t bytes = (kStackBytes + kSanitizerRoom + page - 1) / page * page + page;
  void* stack = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (stack == MAP_FAILED) throw std::bad_alloc();
  host_->stack = stack;
  host_->stack_bytes = bytes;
  mprotect(stack, page, PROT_NONE);
  pthread_attr_t attr;
  int error = pthread_attr_init(&attr);
  if (error == 0) {
    error = pthread_attr_setstack(&attr, static_cast<char*>(stack) + page, bytes - page);
    if (error == 0) error = pthread_create(&host_->id, &attr, &Host::start, host_.get());
    pthread_attr_destroy(&attr);
  }
  if (error != 0) throw std::system_error(error, std::generic_category(), "pthread_create");
#endif
}

WorkerThread::~WorkerThread() { pthread_join(host_->id, nullptr); }

}  // namespace gauss::platform
