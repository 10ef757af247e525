#pragma once

#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;

namespace tolvan {

// The board window's content after a failed start-up: "Tolvan could not start", the error's text (selectable, to
// copy it) and "Try again".
class StartupFailureView : public QWidget {
    Q_OBJECT
public:
    explicit StartupFailureView(std::function<void()> retry, QWidget* parent = nullptr);

    void setMessage(const QString& message);
    QString message() const;

private:
    std::function<void()> m_retry;
    QLabel* m_message;
    QPushButton* m_retryButton;
};

} // namespace tolvan
