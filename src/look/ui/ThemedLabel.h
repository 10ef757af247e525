#pragma once

#include "look/LookPalette.h"
#include "look/ThemeColor.h"

#include <QLabel>
#include <QPalette>

namespace tolvan {

// A label whose text takes one of the app's colour pairs, resolved again whenever the look changes.
class ThemedLabel : public QLabel {
    Q_OBJECT
public:
    ThemedLabel(const QString& text, DynamicColor color, QWidget* parent = nullptr);
    void setColor(DynamicColor color);

protected:
    bool event(QEvent* event) override;

private:
    void applyColor();
    DynamicColor m_color;
    bool m_applying = false;
};

// A line of plain text (never read as markup: it may hold a user's names) in the secondary text colour, at a size
// in points of its parent's font.
ThemedLabel* secondaryTextLabel(const QString& text, qreal points, QWidget* parent);

} // namespace tolvan
