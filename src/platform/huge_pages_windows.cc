#include "platform/huge_pages.h"

namespace gauss::platform {

// Windows gives large pages only to processes holding a privilege users
// seldom have, and only to blocks allocated for them: no hint to give.
bool advise_huge_pages(void*, std::size_t) { return false; }

}  // namespace gauss::platform
