#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

namespace tolvan {

// The app's windows by identifier, so a model can bring one forward without knowing widgets: a window registers
// how it is shown, raised and activated, and is forgotten when its owner goes.
class WindowRegistry {
public:
    static QString board() { return QStringLiteral("board"); }

    // Replaces an earlier registration of the same identifier.
    void add(const QString& identifier, QObject* owner, std::function<void()> show);
    // Shows the window; false when none is registered (or its owner is gone).
    bool show(const QString& identifier) const;
    bool contains(const QString& identifier) const;

private:
    struct Entry {
        QPointer<QObject> owner;
        std::function<void()> show;
    };
    QHash<QString, Entry> m_windows;
};

} // namespace tolvan
