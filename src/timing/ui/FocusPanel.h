#pragma once

#include <QWidget>

#include <functional>

namespace tolvan {

class FocusPanelView;
class TimerModel;

// The focus panel's window: a tool window with the window manager's frame, titled "Focus". While it runs a session
// it never takes the keyboard focus (clicking it leaves the active window as it was); the rating stage takes the
// keyboard so a mood can be chosen without the pointer. Closing it is reported, not refused; the window is kept for
// the next show.
class FocusPanel final : public QWidget {
    Q_OBJECT

public:
    explicit FocusPanel(TimerModel& timer, QWidget* parent = nullptr);

    FocusPanelView* view() const { return m_view; }

    // Whether the window accepts the keyboard focus, also while it is shown (the window is not made again).
    void setTakesKeyboard(bool takes);
    bool takesKeyboard() const { return !(windowFlags() & Qt::WindowDoesNotAcceptFocus); }

    // Told when the close button was used (the window closes in any case), and when the user moved or resized it.
    void setOnClose(std::function<void()> handler) { m_onClose = std::move(handler); }
    void setOnFrameChange(std::function<void()> handler) { m_onFrameChange = std::move(handler); }

protected:
    void closeEvent(QCloseEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    FocusPanelView* m_view;
    std::function<void()> m_onClose;
    std::function<void()> m_onFrameChange;
};

} // namespace tolvan
