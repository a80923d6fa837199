// A progress listener that keeps every call it gets, in order, and what a
// record says of a run's phases.
#ifndef GAUSS_TESTS_SUPPORT_PROGRESS_RECORD_H_
#define GAUSS_TESTS_SUPPORT_PROGRESS_RECORD_H_

#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "gauss/progress.h"

namespace gauss::testing_support {

// One call: a show, or a clear (cleared, the rest empty).
struct ProgressCall {
  std::string phase;
  std::int64_t done = 0;
  std::int64_t total = 0;
  bool cleared = false;
  bool operator==(const ProgressCall&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const ProgressCall& c) {
  if (c.cleared) return os << "clear";
  return os << '"' << c.phase << "\" " << c.done << '/' << c.total;
}

class ProgressRecord : public gauss::ProgressListener {
 public:
  void show(std::string_view phase, std::int64_t done, std::int64_t total) override {
    calls.push_back({std::string(phase), done, total, false});
  }
  void clear() override { calls.push_back({"", 0, 0, true}); }

  std::vector<ProgressCall> calls;
};

// A phase as a record shows it: its name and total, and whether the done
// of its shows rose (never fell) and never passed the total.
struct ShownPhase {
  std::string phase;
  std::int64_t total = 0;
  std::int64_t last_done = 0;
  bool in_order = true;
  bool operator==(const ShownPhase&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const ShownPhase& p) {
  return os << '"' << p.phase << "\" " << p.last_done << '/' << p.total
            << (p.in_order ? "" : " out of order");
}

// The phases of the shows in turn: a new one wherever the name or the total
// changes, or after a clear.
inline std::vector<ShownPhase> shown_phases(const std::vector<ProgressCall>& calls) {
  std::vector<ShownPhase> phases;
  bool cleared = true;
  for (const ProgressCall& c : calls) {
    if (c.cleared) {
      cleared = true;
      continue;
    }
    if (cleared || phases.back().phase != c.phase || phases.back().total != c.total) {
      phases.push_back({c.phase, c.total, c.done, c.done >= 0 && c.done <= c.total});
    } else {
      ShownPhase& p = phases.back();
      p.in_order = p.in_order && c.done >= p.last_done && c.done <= c.total;
      p.last_done = c.done;
    }
    cleared = false;
  }
  return phases;
}

}  // namespace gauss::testing_support

#endif  // GAUSS_TESTS_SUPPORT_PROGRESS_RECORD_H_
