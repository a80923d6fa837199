// Reading one number from the system file, as readmatrix takes it.
#ifndef GAUSS_STORE_NUMBER_SCAN_H_
#define GAUSS_STORE_NUMBER_SCAN_H_

#include "platform/text_file.h"

namespace store {

// Skips white space, takes the longest text that forms a number and stores
// its single into *out, leaving the character that ends it unread. Returns
// false, storing nothing, where no number can be formed.
bool scan_number(platform::TextFile& in, float* out);

}  // namespace store

#endif  // GAUSS_STORE_NUMBER_SCAN_H_
