// Reading one number from the system file, as the reading of a system takes it.
#ifndef GAUSS_STORE_NUMBER_SCAN_H_
#define GAUSS_STORE_NUMBER_SCAN_H_

#include "platform/text_file.h"

namespace gauss::store {

// The white space between numbers: blank, tab, line feed, vertical tab,
// form feed.
inline bool is_white_space(int c) { return c == ' ' || (c >= '\t' && c <= '\f'); }

// What one read did.
enum class Scan {
  kNumber,    // formed a number and stored it
  kNoNumber,  // took a sign, a point or part of a word, but formed no number
  kStuck,     // met a character that cannot begin a number and left it
              // unread: every later read stops at it too
  kEnd,       // the content ended before a number began
};

// What one read did, and whether the white space it skipped held a line
// feed: a read on a line after the read before it.
struct LinedScan {
  Scan read;
  bool line_feed;
};

// Skips white space, takes the longest text that forms a number and stores
// its single into *out, leaving the character that ends it unread. Stores
// nothing unless it returns kNumber.
LinedScan scan_number_lined(platform::TextFile& in, float* out);
inline Scan scan_number(platform::TextFile& in, float* out) {
  return scan_number_lined(in, out).read;
}

}  // namespace gauss::store

#endif  // GAUSS_STORE_NUMBER_SCAN_H_
