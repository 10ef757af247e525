#include "platform/desktop/AccessibleAnnouncer.h"

#include <QAccessible>
#include <QLabel>

namespace tolvan {

AccessibleAnnouncer::AccessibleAnnouncer(QWidget* host, Post post)
    : m_host(host)
    , m_post(post ? std::move(post) : Post(&QAccessible::updateAccessibility)) {}

AccessibleAnnouncer::~AccessibleAnnouncer() {
    if (m_ownsLabel)
        delete m_label.data();
}

void AccessibleAnnouncer::announce(const QString& sentence) {
    if (sentence.isEmpty())
        return;
    if (!m_label) {
        m_label = new QLabel(m_host);
        m_label->setObjectName(QStringLiteral("announcement"));
        m_ownsLabel = !m_host;
        m_label->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_label->setFocusPolicy(Qt::NoFocus);
        // In the tree, so the bridge passes its events on, but of no size, so nothing is seen.
        m_label->setGeometry(0, 0, 0, 0);
        if (m_host)
            m_label->show();
    }
    m_label->setAccessibleName(sentence);
    QAccessibleEvent alert(m_label.data(), QAccessible::Alert);
    m_post(&alert);
}

} // namespace tolvan
