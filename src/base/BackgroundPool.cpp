/*
 * Creates the pool on the first call and shares it afterwards.
 */
#include "base/BackgroundPool.h"

#include <QThreadPool>

namespace tolvan {

QThreadPool& backgroundPool() {
    static QThreadPool pool;
    return pool;
}

} // namespace tolvan
