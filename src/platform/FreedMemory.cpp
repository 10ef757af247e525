/*
 * Trims glibc's heap keeping no padding; without M_TRIM_THRESHOLD, does nothing.
 */
#include "platform/FreedMemory.h"

#if __has_include(<malloc.h>)
#include <malloc.h>
#endif

namespace tolvan {

void releaseFreedMemory() {
#if defined(M_TRIM_THRESHOLD)
    ::malloc_trim(0);
#endif
}

} // namespace tolvan
