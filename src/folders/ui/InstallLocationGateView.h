#pragma once

#include "folders/InstallLocationGate.h"

#include <QWidget>

#include <functional>

namespace tolvan {

class Workspace;

// The notice the board window shows instead of the board when the app runs from a place it cannot work from: the
// gate's icon and title, its description below, and the buttons "Reveal in Finder" (shows the app's bundle selected
// in the file manager) and "Quit Tolvan" (the default button, answering Return), centred in at least 900 by 460.
class InstallLocationGateView : public QWidget {
public:
    // The workspace must outlive the view; quit asks the application to end.
    InstallLocationGateView(InstallLocationGate gate, Workspace* workspace, QString bundlePath,
                            std::function<void()> quit, QWidget* parent = nullptr);

    // Object names of the gate's parts, for tests and accessibility.
    static constexpr const char* viewName = "installLocationGate";
    static constexpr const char* titleName = "installLocationGate.title";
    static constexpr const char* descriptionName = "installLocationGate.description";
    static constexpr const char* revealName = "installLocationGate.reveal";
    static constexpr const char* quitName = "installLocationGate.quit";

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void reveal();

    Workspace* m_workspace;
    QString m_bundlePath;
    std::function<void()> m_quit;
};

} // namespace tolvan
