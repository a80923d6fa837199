// The system file: counting its equations and reading its numbers into a
// system, one character after another. These are the reference for the
// readers that split a large file over several threads.
#ifndef GAUSS_STORE_SYSTEM_FILE_H_
#define GAUSS_STORE_SYSTEM_FILE_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "gauss/system.h"
#include "platform/progress.h"
#include "platform/text_file.h"
#include "store/system.h"

namespace gauss::store {

// Reads in to its end and returns its number of non-empty lines: a line
// counts if it holds any character before its line feed or the end. Counted
// wide, so a file of too many lines is reported with its true count.
// Nothing where a read failed. Where progress is given, reports the bytes
// read to it.
std::optional<std::int64_t> count_equations(platform::TextFile& in,
                                            platform::Progress* progress = nullptr);

// The line feeds in content p[0..n) that end a counted line, that is, that
// follow a character other than a line feed; *nelf says whether the content
// before p ends inside a non-empty line, and is left saying it of p[0..n).
std::int64_t count_line_ends(const unsigned char* p, std::size_t n, bool* nelf);

// Reads N*(N+1) numbers from in at its position: for each equation its N
// coefficients into a(i), then its right-hand side into b[i]. A read that
// forms no number leaves its entry as it was. False where a read of the
// file failed (the entries after it are left as they were). Where progress
// is given, reports the bytes read to it. Where stuck is given, it is set
// to whether a read met a character that cannot begin a number before the
// last entry, so that the entries from there on keep their zeros. Where
// lined is given, it is set to true only where every equation's N+1
// numbers were read from a line of their own with no number after the
// last (with the count of non-empty lines N, that is each such line holding
// N+1 of them); false leaves it to find_notes to tell.
[[nodiscard]] bool read_system(platform::TextFile& in, System& system,
                               platform::Progress* progress = nullptr, bool* stuck = nullptr,
                               bool* lined = nullptr);

// The same from the entry-th number of the system on (entries count in
// reading order: a(0)[0..N), b[0], a(1)[0..N), b[1], ...), the earlier
// entries left as they are.
// Precondition: 0 <= entry <= N*(N+1).
[[nodiscard]] bool read_entries(platform::TextFile& in, System& system, std::int64_t entry,
                                platform::Progress* progress = nullptr, bool* stuck = nullptr,
                                bool* lined = nullptr);

// The most bytes of the text a reading stuck at that its note keeps.
inline constexpr std::size_t kStopTextMax = 16;

// One pass over source from its start, one byte at a time so that each
// character's place is known, through the first entries reads and the
// reads after them on the last one's line: the first line among them that
// holds other than per_line numbers (each read that takes text counts, as
// it takes an entry's place; a line of blanks holds none), and where stuck
// (the reading is known to have stuck), the read of them that sticks, as
// gauss::ReadNotes says them. The line where a read sticks and those after
// it are not judged: the reading stopped there. Each is nothing where there
// is none, or a read fails before it. Slow, and meant for a file that
// read_system did not find lined. The source is left wherever the pass
// ends. Never too_many_equations, which the count tells.
gauss::ReadNotes find_notes(platform::ByteSource& source, std::int64_t entries,
                            std::int64_t per_line, bool stuck);

}  // namespace gauss::store

#endif  // GAUSS_STORE_SYSTEM_FILE_H_
