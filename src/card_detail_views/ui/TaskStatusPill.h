#pragma once

#include "store/CardStatus.h"

#include <QAbstractButton>

namespace tolvan {

// A task's status on a tinted rounded rectangle: its symbol, its short name (as wide as the widest of the four) and,
// when it opens the status menu, the up-down chevron.
class TaskStatusPill : public QAbstractButton {
    Q_OBJECT
public:
    TaskStatusPill(CardStatus status, bool opens, QWidget* parent = nullptr);
    CardStatus status() const { return m_status; }
    bool opens() const { return m_opens; }
    void setStatus(CardStatus status);
    // "Not Started", "In Progress", "Waiting", "Complete".
    static QString shortName(CardStatus status);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    CardStatus m_status;
    bool m_opens;
};

} // namespace tolvan
