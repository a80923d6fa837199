// A value from the command line or the environment as a message on
// standard error quotes it.
#ifndef GAUSS_DRIVER_QUOTED_H_
#define GAUSS_DRIVER_QUOTED_H_

#include <string>
#include <string_view>

namespace gauss::driver {

// value between single quotes, its control characters escaped as \xHH, so
// the message stays one line.
std::string quoted(std::string_view value);

// The same with the bytes beyond ASCII escaped too: for text taken from a
// file, which may hold anything, so that the line is plain text.
std::string quoted_ascii(std::string_view value);

}  // namespace gauss::driver

#endif  // GAUSS_DRIVER_QUOTED_H_
