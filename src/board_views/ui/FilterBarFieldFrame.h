#pragma once

#include <QWidget>

class QHBoxLayout;

namespace tolvan {

// The filter bar's own field frame, around its search field and its Filter menu: a rounded rectangle (radius 7) in
// the field fill with a 1-point border inside its edge; content 10 points in from the sides and 5 from the top and
// bottom.
class FilterBarFieldFrame : public QWidget {
public:
    explicit FilterBarFieldFrame(QWidget* parent);

    // The row the frame's content goes into.
    QHBoxLayout* row() const;

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace tolvan
