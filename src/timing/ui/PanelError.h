#pragma once

#include <QFrame>

class QLabel;
class QToolButton;

namespace tolvan {

// The timer's error under the panel's stage: a warning sign, the message (selectable, up to four lines) and a
// button that dismisses it.
class PanelError final : public QFrame {
    Q_OBJECT

public:
    explicit PanelError(QWidget* parent = nullptr);

    void setMessage(const QString& message);
    QString message() const;

signals:
    void dismissed();

private:
    QLabel* m_message;
    QToolButton* m_dismiss;
};

} // namespace tolvan
