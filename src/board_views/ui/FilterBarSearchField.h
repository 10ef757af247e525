#pragma once

#include <QLineEdit>

namespace tolvan {

// The filter bar's search field: 190 points wide where the bar has room, narrowing to 70 before anything else of the
// bar does.
class FilterBarSearchField : public QLineEdit {
public:
    explicit FilterBarSearchField(QWidget* parent);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
};

} // namespace tolvan
