#pragma once

#include <QObject>

namespace tolvan {

// The app-wide, in-process notice "tolvan.update.availabilityChanged": the stored build on offer was set, changed or
// removed. Posted on the thread of the check that changed it; a receiver that touches the user interface connects
// with a context on the main thread (queued across threads).
class UpdateAvailabilityNotice final : public QObject {
    Q_OBJECT

public:
    static constexpr const char* name = "tolvan.update.availabilityChanged";

    // The process-wide instance.
    static UpdateAvailabilityNotice& shared();

    void post() { emit availabilityChanged(); }

signals:
    void availabilityChanged();
};

} // namespace tolvan
