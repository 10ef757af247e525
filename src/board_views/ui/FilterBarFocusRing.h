#pragma once

#include <QWidget>

namespace tolvan {

// The keyboard focus of the filter bar's tool buttons: a ring in the highlight colour laid over the focused one (a
// style sheet would stop the bar from following the app's look).
class FilterBarFocusRing : public QWidget {
public:
    explicit FilterBarFocusRing(QWidget* parent);

    // Lies over the focused widget, raised above its neighbours; hidden for none.
    void follow(QWidget* focused);

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace tolvan
