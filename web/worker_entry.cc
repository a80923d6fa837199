// The run inside the page's worker: the whole run, as on the command line,
// with the typed input handed in, the system file on the worker's own file
// system (the script mounts the user's file before the call), standard
// output and the progress line handed to the script as they are written.
#include <emscripten.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>

#include "gauss/run.h"

// Defined by the worker's script: bytes stay bytes on the way.
EM_JS(void, gauss_output, (const char* data, std::size_t n), {
  gaussOutput(HEAPU8.slice(data, data + n));
});
EM_JS(void, gauss_progress, (const char* data, std::size_t n), {
  gaussProgress(HEAPU8.slice(data, data + n));
});

namespace {

// What the user typed, read once; it cannot go back, like a pipe.
class TypedSource : public gauss::ByteSource {
 public:
  explicit TypedSource(std::string typed) : typed_(std::move(typed)) {}
  long read(unsigned char* buf, std::size_t n) override {
    const std::size_t k = std::min(n, typed_.size() - pos_);
    std::memcpy(buf, typed_.data() + pos_, k);
    pos_ += k;
    return static_cast<long>(k);
  }
  bool rewind() override { return false; }

 private:
  std::string typed_;
  std::size_t pos_ = 0;
};

// Hands each write to the script, which never refuses one.
class ScriptSink : public gauss::ByteSink {
 public:
  explicit ScriptSink(void (*to)(const char*, std::size_t)) : to_(to) {}
  void write(const char* data, std::size_t n) override {
    if (n > 0) to_(data, n);
  }

 private:
  void (*to_)(const char*, std::size_t);
};

}  // namespace

// One whole run with typed[0..n) as standard input, in the current folder
// of the worker's file system; returns the run's exit status.
extern "C" EMSCRIPTEN_KEEPALIVE int gauss_run(const char* typed, std::size_t n) {
  TypedSource in(std::string(typed, n));
  ScriptSink out(gauss_output);
  ScriptSink progress(gauss_progress);
  // One thread: the page is not isolated across origins, which threads in
  // a browser need. The bytes are the same on any number.
  gauss::Options options;
  options.threads = 1;
  return gauss::run(in, out, nullptr, options, &progress);
}
