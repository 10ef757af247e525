#pragma once

#include "look/ui/ThemedLabel.h"

namespace tolvan {

// A column's status title, which gives way in a narrow column: cut short with an ellipsis rather than holding the
// column (and the window) wider. Its text stays whole for tests and accessibility.
class ColumnTitle : public ThemedLabel {
public:
    using ThemedLabel::ThemedLabel;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace tolvan
