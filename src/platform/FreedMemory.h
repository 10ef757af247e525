#pragma once

namespace tolvan {

// Hands back to the system the pages that the process has freed but the C library's allocator still holds, in
// every arena (the database thread's and the painting threads' included), so that what a burst of work needed
// only for a while (the start-up's schema work, first reads and first paint) does not stay resident. About a
// millisecond on the app's heap; a no-op where the C library cannot do it.
void releaseFreedMemory();

} // namespace tolvan
