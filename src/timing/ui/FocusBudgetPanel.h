#pragma once

#include <QWidget>

#include <functional>

namespace tolvan {

class FocusBudgetView;

// The popup that holds the focus-length question, on the window's background inside a one-pixel rule that sets it
// apart from the window under it. A click outside closes it (the question is answered none), Escape answers none
// and Return the default length.
class FocusBudgetPanel final : public QWidget {
    Q_OBJECT

public:
    explicit FocusBudgetPanel(QWidget* parent = nullptr);

    // Replaces the content with a new view.
    void setView(FocusBudgetView* view);
    FocusBudgetView* view() const { return m_view; }

    // Told when the popup went away without an answer (a click outside, or closed by the system).
    void setOnDismiss(std::function<void()> handler) { m_onDismiss = std::move(handler); }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

public:
    // The rule around the popup in a look whose window background is `window`.
    static QColor ruleColor(const QColor& window);

private:
    FocusBudgetView* m_view = nullptr;
    std::function<void()> m_onDismiss;
};

} // namespace tolvan
