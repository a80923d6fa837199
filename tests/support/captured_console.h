// A console over a typed string, capturing what is written.
#ifndef GAUSS_TESTS_SUPPORT_CAPTURED_CONSOLE_H_
#define GAUSS_TESTS_SUPPORT_CAPTURED_CONSOLE_H_

#include <string>

#include "platform/console.h"
#include "support/memory_source.h"

namespace gauss::testing_support {

class CapturedConsole {
 public:
  explicit CapturedConsole(std::string typed = "")
      : in_(std::move(typed), 5), console_(&in_, &out_) {}
  CapturedConsole(const CapturedConsole&) = delete;
  CapturedConsole& operator=(const CapturedConsole&) = delete;

  platform::Console& console() { return console_; }

  // Everything written so far.
  const std::string& text() {
    console_.flush();
    return out_.text;
  }
  // What has reached the screen so far, without flushing.
  const std::string& shown() const { return out_.text; }

 private:
  MemorySource in_;
  StringSink out_;
  platform::Console console_;
};

}  // namespace gauss::testing_support

#endif  // GAUSS_TESTS_SUPPORT_CAPTURED_CONSOLE_H_
