#include "gauss/version.h"

namespace gauss {

// GAUSS_VERSION comes from the project's one version, in CMakeLists.txt.
const char* version() { return GAUSS_VERSION; }

}  // namespace gauss
