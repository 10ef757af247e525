/*
 * Paints a checkable button by hand from a title and a count taken out of a PresetToggle. show
 * stores both strings and hands the rest to the base button; sizeHint and paintEvent then measure
 * with the same two fonts. The offsets 10, 5 and 10 are written out in both, so they have to
 * change together.
 */
#include "board_views/ui/FilterBarPresetButton.h"

#include "board_views/FilterBarState.h"
#include "look/ThemeColor.h"
#include "platform/SizeScale.h"

#include <QPainter>

namespace tolvan {

FilterBarPresetButton::FilterBarPresetButton(QWidget* parent)
    : QPushButton(parent) {
    setCheckable(true);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

// This name hides QWidget::show() for callers holding this type; it fills the button in and does
// not make it visible.
void FilterBarPresetButton::show(const PresetToggle& toggle) {
    m_title = toggle.title;
    m_count = QString::number(toggle.count);
    setChecked(toggle.isOn);
    setToolTip(toggle.help);
    setAccessibleDescription(toggle.help);
    setAccessibleName(toggle.accessibleName);
    setObjectName(toggle.identifier);
    setText(toggle.title);
    // The fixed size policy makes sizeHint the size a layout gives, so a count going from 9 to 10
    // needs the layout told.
    updateGeometry();
    update();
}

QSize FilterBarPresetButton::sizeHint() const {
    const QFontMetrics title(titleFont());
    const QFontMetrics count(countFont());
    return QSize(10 + title.horizontalAdvance(m_title) + 5 + count.horizontalAdvance(m_count) + 10, title.height() + 8);
}

void FilterBarPresetButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPalette& palette = this->palette();
    const bool on = isChecked();
    QColor fill = on ? ThemeColor::chip.resolve(palette) : ThemeColor::surface.resolve(palette);
    if (isDown())
        fill = fill.darker(110);
    // The keyboard focus shows as a ring in the highlight colour in place of the outline.
    if (hasFocus())
        painter.setPen(QPen(palette.color(QPalette::Highlight), 2.0));
    else
        painter.setPen(QPen(ThemeColor::surfaceRule.resolve(palette), 1.0));
    painter.setBrush(fill);
    // The inset of 1 keeps the 2-wide focus pen, which reaches 1 to either side of its path,
    // inside the widget.
    painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 6, 6);
    painter.setPen(ThemeColor::text.resolve(palette));
    painter.setFont(titleFont());
    const int titleWidth = QFontMetrics(titleFont()).horizontalAdvance(m_title);
    painter.drawText(QRect(10, 0, titleWidth + 1, height()), Qt::AlignLeft | Qt::AlignVCenter, m_title);
    painter.setFont(countFont());
    painter.setPen(ThemeColor::secondaryText.resolve(palette));
    // A title 40 wide puts the count at 10 + 40 + 5 = 55, the place sizeHint reserved for it.
    painter.drawText(QRect(10 + titleWidth + 5, 0, width(), height()), Qt::AlignLeft | Qt::AlignVCenter, m_count);
}

QFont FilterBarPresetButton::titleFont() const {
    QFont font = this->font();
    font = scaledFont(font, 13);
    return font;
}

QFont FilterBarPresetButton::countFont() const {
    QFont font = this->font();
    font = scaledFont(font, 11);
    font.setWeight(QFont::DemiBold);
    return font;
}

} // namespace tolvan
