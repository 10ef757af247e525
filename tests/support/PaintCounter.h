#pragma once

#include <QEvent>
#include <QHash>
#include <QObject>

namespace tolvan::test {

// Counts the paint events that reach widgets, by widget, from outside them: watching one widget, or the application
// (every widget, also those made after the counter).
class PaintCounter : public QObject {
public:
    explicit PaintCounter(QObject& watched) { watched.installEventFilter(this); }

    int paints(const QObject* widget) const { return m_paints.value(widget); }

protected:
    bool eventFilter(QObject* receiver, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            ++m_paints[receiver];
        return false;
    }

private:
    QHash<const QObject*, int> m_paints;
};

} // namespace tolvan::test
