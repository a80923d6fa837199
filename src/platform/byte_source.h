// Where bytes come from (an open file, standard input, or memory in tests)
// and where they go (standard output, or memory in tests): the library's
// own stream interfaces, which callers implement too.
#ifndef GAUSS_PLATFORM_BYTE_SOURCE_H_
#define GAUSS_PLATFORM_BYTE_SOURCE_H_

#include "gauss/streams.h"

namespace gauss::platform {

using gauss::ByteSink;
using gauss::ByteSource;
using gauss::WriteFailure;

}  // namespace gauss::platform

#endif  // GAUSS_PLATFORM_BYTE_SOURCE_H_
