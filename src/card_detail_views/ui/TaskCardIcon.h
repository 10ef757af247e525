#pragma once

#include <QAbstractButton>
#include <QString>

namespace tolvan {

// The face of a task card's symbol buttons: the symbol centred in a 24-point square, on the control fill when
// filled, inside the rule when bordered.
class TaskCardIcon : public QAbstractButton {
    Q_OBJECT
public:
    TaskCardIcon(QString systemName, bool isFilled, bool isBordered, QWidget* parent = nullptr);
    const QString& systemName() const { return m_systemName; }
    bool isFilled() const { return m_isFilled; }
    bool isBordered() const { return m_isBordered; }
    void setFilled(bool filled);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_systemName;
    bool m_isFilled;
    bool m_isBordered;
};

} // namespace tolvan
