// The standard iostreams as a run's streams.
#ifndef GAUSS_IOSTREAMS_H_
#define GAUSS_IOSTREAMS_H_

#include <cstddef>
#include <iosfwd>

#include "gauss/streams.h"

namespace gauss {

// A std::istream as a source: read from where it stands, never rewound.
// The end of the stream reads 0; a stream that has failed (badbit, or
// failbit short of the end, as a file that did not open) reads -1. What
// the stream throws, where its exceptions() ask it to, passes through.
class IstreamSource : public ByteSource {
 public:
  explicit IstreamSource(std::istream& in) : in_(in) {}
  long read(unsigned char* buf, std::size_t n) override;
  bool rewind() override { return false; }

 private:
  std::istream& in_;
};

// A std::ostream as a sink: every write is flushed, so the sink fails at
// the write the stream could not take (reason "the output stream failed"),
// not at some later flush the run never sees. What the stream throws,
// where its exceptions() ask it to, passes through.
class OstreamSink : public ByteSink {
 public:
  explicit OstreamSink(std::ostream& out) : out_(out) {}
  void write(const char* data, std::size_t n) override;
  const WriteFailure* failure() const override { return failed_ ? &failure_ : nullptr; }

 private:
  std::ostream& out_;
  bool failed_ = false;
  WriteFailure failure_;
};

}  // namespace gauss

#endif  // GAUSS_IOSTREAMS_H_
