#pragma once

#include "platform/Announcer.h"

#include <QLabel>
#include <QPointer>

#include <functional>

class QAccessibleEvent;
class QWidget;

namespace tolvan {

// Announcements through the accessibility bridge: a label of no size, in the host window's tree, takes the sentence
// as its accessible name and posts an alert for it, which screen readers speak. Needs a QApplication.
class AccessibleAnnouncer : public Announcer {
public:
    // How an event reaches the bridge: QAccessible::updateAccessibility, which drops it while no assistive
    // technology listens; tests record it instead.
    using Post = std::function<void(QAccessibleEvent* event)>;

    // The label lives in the host (a window of the app); without one it is a hidden window of its own.
    explicit AccessibleAnnouncer(QWidget* host = nullptr, Post post = {});
    ~AccessibleAnnouncer() override;

    void announce(const QString& sentence) override;

    // The label that speaks (made at the first announcement), or null.
    QLabel* label() const { return m_label; }

private:
    QPointer<QWidget> m_host;
    Post m_post;
    QPointer<QLabel> m_label;
    bool m_ownsLabel = false;
};

} // namespace tolvan
