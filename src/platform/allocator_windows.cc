#include "platform/allocator.h"

namespace gauss::platform {

// Windows limits commit, not address space: its heap needs no setting.
void tune_allocator_for_limits() {}

}  // namespace gauss::platform
