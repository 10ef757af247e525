#pragma once

#include <QMainWindow>

namespace tolvan {

class AppModel;
class RootView;

// The board window: titled "Tolvan" (the status item and the Window menu find it by that title), 1180 by 760 by
// default, with the root view as its content.
class BoardWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit BoardWindow(AppModel* app, QWidget* parent = nullptr);

    RootView* rootView() const { return m_root; }

    static constexpr const char* windowTitleText = "Tolvan";

private:
    RootView* m_root;
};

} // namespace tolvan
