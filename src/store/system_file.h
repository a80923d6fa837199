// The system file: counting its equations and reading its numbers into
// the store.
#ifndef GAUSS_STORE_SYSTEM_FILE_H_
#define GAUSS_STORE_SYSTEM_FILE_H_

#include <memory>

#include "platform/text_file.h"

namespace store {

// The system file while it is open; null while it is closed (or when an
// opening failed, in which case every read fails).
extern std::unique_ptr<platform::TextFile> InFile;

// Reads InFile to its end and adds its number of non-empty lines to N: a
// line counts if it holds any character before its line feed or the end.
void count_num_lines();

// Reads N*(N+1) numbers from InFile: for each equation its N coefficients
// into a[i], then its right-hand side into b[i]. A read that forms no number
// leaves its entry as it was.
void readmatrix();

}  // namespace store

#endif  // GAUSS_STORE_SYSTEM_FILE_H_
