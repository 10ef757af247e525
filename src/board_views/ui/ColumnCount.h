#pragma once

#include "store/CardStatus.h"

#include <QFont>
#include <QWidget>

namespace tolvan {

// The number of a column's cards on a capsule of the status's tint.
class ColumnCount : public QWidget {
    Q_OBJECT
public:
    explicit ColumnCount(CardStatus status, QWidget* parent = nullptr);
    void setCount(qsizetype count);
    QString text() const { return m_text; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFont countFont() const;
    CardStatus m_status;
    QString m_text = QStringLiteral("0");
};

} // namespace tolvan
