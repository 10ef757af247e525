#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>

#include <cstdint>
#include <functional>

namespace tolvan {

// The app's windows by identifier, so a model can bring one forward without knowing widgets: a window registers
// how it is shown, raised and activated, and is forgotten when its owner goes.
class WindowRegistry {
public:
    static QString board() { return QStringLiteral("board"); }

    // Replaces an earlier registration of the same identifier.
    void add(const QString& identifier, QObject* owner, std::function<void()> show);
    // The same for a window that weighs the X server time of the user's action that asked for it (0: unknown).
    void add(const QString& identifier, QObject* owner, std::function<void(std::uint32_t userTime)> show);
    // Shows the window; false when none is registered (or its owner is gone). The user time, when known, is that of
    // the action that asked for it (a second launch's startup notification).
    bool show(const QString& identifier, std::uint32_t userTime = 0) const;
    bool contains(const QString& identifier) const;

private:
    struct Entry {
        QPointer<QObject> owner;
        std::function<void(std::uint32_t)> show;
    };
    QHash<QString, Entry> m_windows;
};

} // namespace tolvan
