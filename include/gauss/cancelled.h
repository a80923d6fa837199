// What a call throws where the caller asked it to stop (Options::stop):
// reading, solving, printing and a run look at the request between their
// steps, so a long call ends within a fraction of a second of it.
#ifndef GAUSS_CANCELLED_H_
#define GAUSS_CANCELLED_H_

#include <exception>

namespace gauss {

// Thrown once every thread of the call has left its work: nothing of it
// runs on. What it wrote to the caller's sink before stays written; a
// system it was working on in place is left half done.
class Cancelled : public std::exception {
 public:
  const char* what() const noexcept override { return "gauss: cancelled"; }
};

}  // namespace gauss

#endif  // GAUSS_CANCELLED_H_
