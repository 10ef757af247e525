#pragma once

class QThreadPool;

namespace tolvan {

// The threads that run the app's background work (folder resolution, file reads, settings writes). Qt's painter
// splits large fills over the global pool and waits for them on the painting thread; with the app's work kept out
// of that pool, a window never waits for a folder scan to paint.
QThreadPool& backgroundPool();

} // namespace tolvan
