#pragma once

#include "folders/InstallLocation.h"

#include <QMainWindow>

#include <memory>

class QAction;

namespace tolvan {

class AppModel;
class RootView;
class Workspace;

// The board window: titled "Tolvan" (the status item and the Window menu find it by that title), 1180 by 760 by
// default, with the root view as its content; its "Analytics" button stands at the end of the board's top bar. Where
// the app runs from a place it cannot work from, the install-location gate fills the window instead of the board.
class BoardWindow : public QMainWindow {
    Q_OBJECT
public:
    // With the verdict on where the running program lives.
    explicit BoardWindow(AppModel* app, QWidget* parent = nullptr);
    BoardWindow(AppModel* app, InstallLocation::Verdict installLocation, QWidget* parent = nullptr);
    ~BoardWindow() override;

    RootView* rootView() const { return m_root; }
    // "Analytics" (opens the Analytics window), shown at the trailing end of the board's top bar.
    QAction* analyticsAction() const { return m_analytics; }

    static constexpr const char* windowTitleText = "Tolvan";

protected:
    void changeEvent(QEvent* event) override;

signals:
    // The gate's "Quit Tolvan": the app leaves through its quit path.
    void quitRequested();

private:
    void makeAnalyticsAction(AppModel* app);
    // The action's symbol in the text colour of the look now shown.
    void colourSymbols();

    RootView* m_root;
    QAction* m_analytics = nullptr;
    // The file manager the gate's "Reveal in Finder" asks; made only for the gate.
    std::unique_ptr<Workspace> m_gateWorkspace;
};

} // namespace tolvan
