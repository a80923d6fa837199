// The library's version, that of the program it comes with.
#ifndef GAUSS_VERSION_H_
#define GAUSS_VERSION_H_

namespace gauss {

// "MAJOR.MINOR.PATCH".
const char* version();

}  // namespace gauss

#endif  // GAUSS_VERSION_H_
