// Counting and reading a large system file on several threads. The file is
// cut into chunks read at their offsets; each chunk is counted or scanned
// by one thread, and the results are joined in file order, so that the
// outcome is exactly that of the serial count and reading (system_file.h),
// which remain the reference. Memory stays bounded: a few chunk-sized
// buffers per thread (and at most kMaxMemory in all), never the whole file.
#ifndef GAUSS_STORE_SPLIT_READING_H_
#define GAUSS_STORE_SPLIT_READING_H_

#include <cstddef>
#include <cstdint>
#include <optional>

#include "platform/progress.h"
#include "platform/text_file.h"
#include "platform/thread_pool.h"
#include "store/system.h"

namespace gauss::store {

// The most the buffers of a count or a reading take, whatever the threads.
constexpr std::size_t kMaxMemory = std::size_t{64} << 20;

// Bytes of the file one thread takes at a time: what stays in a core's
// cache for the count, and for the reading what a thread takes long enough
// over that handing its reads over in order costs little beside it.
constexpr std::size_t kCountChunk = std::size_t{256} << 10;
constexpr std::size_t kReadChunk = std::size_t{512} << 10;

// The reads one chunk keeps: one per two bytes, as in a file of one-digit
// numbers with one blank between them, and some for its reach past its
// end. A chunk of more (signs or points crowded together) and the rest of
// the file after it are read serially.
constexpr std::size_t max_chunk_reads(std::size_t chunk) { return chunk / 2 + 4096; }

// count_equations(in), the chunks spread over pool's threads. Counts
// serially where in is not fresh, its source cannot read at offsets or
// holds one chunk at most, or pool has one thread. Where in stands
// afterwards depends on the route: rewind it before reading it again.
// Reports the bytes done to progress.
// Precondition: chunk > 0.
std::optional<std::int64_t> count_equations(platform::TextFile& in, platform::ThreadPool& pool,
                                            platform::Progress& progress,
                                            std::size_t chunk = kCountChunk);

// read_system(in, system, stuck, lined), likewise.
// Precondition: chunk > 0.
[[nodiscard]] bool read_system(platform::TextFile& in, System& system, platform::ThreadPool& pool,
                               platform::Progress& progress, std::size_t chunk = kReadChunk,
                               bool* stuck = nullptr, bool* lined = nullptr);

}  // namespace gauss::store

#endif  // GAUSS_STORE_SPLIT_READING_H_
