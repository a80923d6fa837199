// Printing the rows of a report on several threads: groups of rows are
// formatted by the pool's threads into large buffers, and the buffers are
// written out in row order while the next groups are being formatted. The
// bytes are exactly those of formatting the rows one after another.
#ifndef GAUSS_REPORT_ROW_PRINTER_H_
#define GAUSS_REPORT_ROW_PRINTER_H_

#include <cstddef>
#include <cstdint>
#include <functional>

#include "platform/console.h"
#include "platform/progress.h"
#include "platform/thread_pool.h"

namespace gauss::report {

// Formats row i at out and returns the end of what it wrote.
using RowFormat = std::function<char*(std::int64_t i, char* out)>;

// Writes rows 0 to rows-1 to out, in order, after what out holds already;
// when it returns, all of it has reached out's sink. Reports the rows done
// to progress. Where a write fails, stops formatting and throws
// OutputFailed on the calling thread. Where memory is short, fewer and
// smaller groups of rows are held at once, down to a single row on the
// calling thread alone (the pool's workers stopped), which needs less room
// than a run on one thread takes: std::bad_alloc only where not even that
// fits.
// Preconditions: format writes at most row_room bytes for any row, and may
// be called for different rows on several threads at once.
void print_rows(platform::Console& out, platform::ThreadPool& pool, platform::Progress& progress,
                std::int64_t rows, std::size_t row_room, const RowFormat& format);

}  // namespace gauss::report

#endif  // GAUSS_REPORT_ROW_PRINTER_H_
