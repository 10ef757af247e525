#pragma once

#include <QObject>

namespace tolvan {

// How an interface that is no QObject tells of changes: its implementation owns one and emits `changed()` after any
// change of what the interface answers; observers connect to it and ask again. Implementations whose answers never
// change never emit.
class ChangeSignal final : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

signals:
    // What the owning interface answers may have changed: ask it again.
    void changed();
};

} // namespace tolvan
