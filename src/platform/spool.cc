/*
 * Turns a byte stream that can be read just once into one that can be reread. The first opening of
 * "-" drains the input through Spool::take, and each such opening then gets a source that shares
 * the one spool and keeps it alive through its own pointer. Reads go through Spool::read_at, which
 * picks memory or the temporary file by offset. Nothing alters the stored bytes once take has
 * returned.
 */
#include "platform/spool.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

namespace gauss::platform {

namespace {

// Reads the spool from its start, with a place of its own.
class SpoolSource : public FileSource {
 public:
  explicit SpoolSource(std::shared_ptr<Spool> spool) : spool_(std::move(spool)) {}

  long read(unsigned char* buf, std::size_t n) override {
    const long got = spool_->read_at(place_, buf, n);
    if (got > 0) place_ += static_cast<std::uint64_t>(got);
    return got;
  }
  bool rewind() override {
    place_ = 0;
    return true;
  }
  std::int64_t length() const override { return spool_->length(); }
  long read_at(std::uint64_t offset, unsigned char* buf, std::size_t n) override {
    return spool_->read_at(offset, buf, n);
  }
  Failure read_failure() const override { return spool_->read_failure(); }

 private:
  std::shared_ptr<Spool> spool_;
  std::uint64_t place_ = 0;
};

class DashFileSystem : public FileSystem {
 public:
  DashFileSystem(FileSystem& files, ByteSource& in) : files_(files), in_(in) {}

  std::unique_ptr<ByteSource> open(const std::string& name) override {
    if (name != "-") {
      std::unique_ptr<ByteSource> source = files_.open(name);
      return source ? std::move(source) : refuse(files_.failure());
    }
    if (!taken_) {
      // Set before the attempt, since a failed take may have consumed part of the input: later
      // openings repeat why_ instead of serving the remainder as the whole.
      taken_ = true;
      spool_ = Spool::take(in_, &why_);
    }
    if (!spool_) return refuse(why_);
    return Spool::open(spool_);
  }

 private:
  FileSystem& files_;
  ByteSource& in_;
  bool taken_ = false;
  std::shared_ptr<Spool> spool_;
  Failure why_;
};

}  // namespace

std::shared_ptr<Spool> Spool::take(ByteSource& in, Failure* why, std::size_t memory) {
  constexpr std::size_t kBlock = std::size_t{1} << 20;
  const std::unique_ptr<unsigned char[]> block(new unsigned char[kBlock]);
  std::shared_ptr<Spool> spool(new Spool);
  for (;;) {
    const long got = in.read(block.get(), kBlock);
    if (got < 0) {
      *why = platform::read_failure(in);
      return nullptr;
    }
    if (got == 0) return spool;
    const unsigned char* p = block.get();
    auto n = static_cast<std::size_t>(got);
    if (!spool->tail_) {
      // head_ never exceeds memory, so the subtraction cannot wrap. With memory 10 and reads of 4
      // bytes, the third read puts 2 in head_ and 2 in tail_; from then on head_ no longer grows.
      std::size_t fits = std::min(n, memory - spool->head_.size());
      try {
        spool->head_.insert(spool->head_.end(), p, p + fits);
      } catch (const std::bad_alloc&) {
        // Memory is short already: the rest goes to the file.
        memory = spool->head_.size();
        fits = 0;
      }
      p += fits;
      n -= fits;
      // Input that exactly fills the memory makes no file until another byte arrives.
      if (n == 0) continue;
      spool->tail_ = make_temporary_file(why);
      if (!spool->tail_) return nullptr;
    }
    if (!spool->tail_->append(p, n, why)) return nullptr;
    spool->tail_length_ += static_cast<std::int64_t>(n);
  }
}

// A read that starts in head_ ends there: with 10 bytes in head_, asking for 6 at offset 8 gives
// 2, and the next call, at 10, starts at byte 0 of tail_. A short count is thus no sign of the
// end.
long Spool::read_at(std::uint64_t offset, unsigned char* buf, std::size_t n) {
  if (offset < head_.size()) {
    const std::size_t k = std::min<std::size_t>(n, head_.size() - offset);
    std::memcpy(buf, head_.data() + offset, k);
    return static_cast<long>(k);
  }
  return tail_ ? tail_->read_at(offset - head_.size(), buf, n) : 0;
}

Failure Spool::read_failure() const { return tail_ ? tail_->read_failure() : Failure(); }

std::unique_ptr<FileSource> Spool::open(std::shared_ptr<Spool> spool) {
  return std::make_unique<SpoolSource>(std::move(spool));
}

std::unique_ptr<FileSystem> with_input_as_dash(FileSystem& files, ByteSource& in) {
  return std::make_unique<DashFileSystem>(files, in);
}

}  // namespace gauss::platform
