#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>

class QLabel;
class QStackedLayout;

namespace tolvan {

class AppModel;
class StartupFailureView;

// The board window's content, following the app's start-up: "Opening the shared database…" while starting, the
// failure view after a failed start, and the board once ready (the same indicator without a label while there is
// no board yet). When the app runs from a place it cannot work from, the install-location gate stands in place of
// all of them for good, while start-up goes on behind it.
class RootView : public QWidget {
    Q_OBJECT
public:
    // makeBoard builds the board's view once the app is ready; it may give nothing while there is no board.
    // makeGate, when given, builds the install-location gate at once.
    RootView(AppModel* app, std::function<QWidget*()> makeBoard, std::function<QWidget*()> makeGate = {},
             QWidget* parent = nullptr);

    enum class Shown { starting, waitingForBoard, board, failure, installGate };
    Shown shown() const { return m_shown; }
    // Whether the failure page has been built (only once a start-up failed).
    bool hasFailurePage() const { return m_failurePage != nullptr; }

private:
    void showStartupState();
    QWidget* makeProgressPage(const QString& label);
    void ensureFailurePage();
    void holdCurrentPagesMinimum();

    QPointer<AppModel> m_app;
    std::function<QWidget*()> m_makeBoard;
    QStackedLayout* m_stack;
    QWidget* m_startingPage;
    QWidget* m_waitingPage = nullptr;
    StartupFailureView* m_failurePage = nullptr;
    QWidget* m_board = nullptr;
    QWidget* m_gate = nullptr;
    Shown m_shown = Shown::starting;
};

} // namespace tolvan
