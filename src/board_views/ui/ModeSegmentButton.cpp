/*
 * Paints one segment of a row in layers: outline and fill by hand, then symbol and title through
 * the style's label control, then a focus ring. setSymbol and palette changes both run
 * drawSymbols, which prepares the symbol in two colours, and paintEvent picks one by the checked
 * state. sizeHint and paintEvent both reckon with iconTextGap, so a change to how the label is
 * measured belongs in both.
 */
#include "board_views/ui/ModeSegmentButton.h"

#include "look/ThemeColor.h"
#include "platform/SizeScale.h"
#include "platform/symbols/SymbolImage.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyleOptionToolButton>
#include <QStylePainter>

namespace tolvan {

namespace {
// The gap between the symbol and the title, as a tool button lays them out.
constexpr int iconTextGap = 4;
} // namespace

ModeSegmentButton::ModeSegmentButton(Position position, QWidget* parent)
    : QToolButton(parent)
    , m_position(position) {
    setCheckable(true);
    // Hover tracking makes Qt repaint as the pointer enters and leaves, which the hover fill in
    // paintEvent depends on.
    setAttribute(Qt::WA_Hover);
}

void ModeSegmentButton::setSymbol(const QString& symbol) {
    m_symbol = symbol;
    drawSymbols();
}

void ModeSegmentButton::drawSymbols() {
    const QPalette& colors = palette();
    m_plainSymbol = symbolIcon(m_symbol, ThemeColor::text.resolve(colors));
    m_chosenSymbol = symbolIcon(m_symbol, colors.color(QPalette::HighlightedText));
    // The button's own icon only tells the layout and accessibility that there is one.
    setIcon(m_plainSymbol);
    update();
}

void ModeSegmentButton::changeEvent(QEvent* event) {
    QToolButton::changeEvent(event);
    // With no symbol set yet there is nothing to recolour.
    if (event->type() == QEvent::PaletteChange && !m_symbol.isEmpty())
        drawSymbols();
}

QSize ModeSegmentButton::sizeHint() const {
    const bool showsText = toolButtonStyle() != Qt::ToolButtonIconOnly && !text().isEmpty();
    int width = iconSize().width();
    int height = iconSize().height();
    if (showsText) {
        const QFontMetrics metrics(font());
        width += iconTextGap + metrics.horizontalAdvance(text());
        height = std::max(height, metrics.height());
    }
    // At a scale of 1, a 16-wide icon with a title 40 wide gives 16 + 4 + 40 + 12 = 72; the icon
    // alone gives 16 + 6 = 22.
    return {width + scaledPixels(showsText ? 12 : 6), height + scaledPixels(6)};
}

void ModeSegmentButton::paintEvent(QPaintEvent*) {
    QStylePainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPalette& colors = palette();
    const bool dark = appearanceOf(colors) == Appearance::dark;
    const qreal radius = scaledPixels(5);
    // The half-pixel inset centres the 1-wide pen on whole pixels, so straight edges stay sharp
    // under antialiasing.
    const QRectF bounds = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const QPainterPath outline = segmentOutline(bounds, m_position, radius);
    painter.save();
    painter.setClipRect(rect());
    const bool checked = isChecked();
    QColor fill = checked ? colors.color(QPalette::Highlight) : ThemeColor::surface.resolve(colors);
    // Hover tints only an unchosen, enabled segment. The pressed tint below works on the result,
    // so pressing a hovered segment in the light look darkens it by 106 and then by 112.
    if (!checked && underMouse() && isEnabled())
        fill = dark ? fill.lighter(125) : fill.darker(106);
    if (isDown())
        fill = dark ? fill.lighter(140) : fill.darker(112);
    // QColor::darker with a factor under 100 lightens, so 80 makes the rule brighter in the dark
    // look while 115 darkens it in the light one.
    painter.setPen(QPen(ThemeColor::surfaceRule.resolve(colors).darker(dark ? 80 : 115), 1));
    painter.setBrush(fill);
    painter.drawPath(outline);
    // The rule between two segments.
    if (m_position != Position::last)
        painter.drawLine(bounds.topRight(), bounds.bottomRight());
    painter.restore();

    // The symbol and title, centred, in the colour that reads on the fill.
    QStyleOptionToolButton option;
    initStyleOption(&option);
    const QColor ink = checked ? colors.color(QPalette::HighlightedText) : ThemeColor::text.resolve(colors);
    // Setting both groups keeps the ink the same when the window loses focus; the disabled group
    // is left to the palette.
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
        option.palette.setColor(group, QPalette::ButtonText, ink);
    QSize label = iconSize();
    if (toolButtonStyle() != Qt::ToolButtonIconOnly)
        label.rwidth() += iconTextGap + fontMetrics().horizontalAdvance(text());
    label.setHeight(std::max(label.height(), fontMetrics().height()));
    // The style gets a rectangle just the size of the label, which centres it: a label 60 wide in
    // a segment of 100 starts at x 20.
    option.rect = QRect(QPoint((width() - label.width()) / 2, (height() - label.height()) / 2), label);
    // The fill and the ring already show these states, so they are taken out to keep the style
    // from showing them again on the label.
    option.state &= ~(QStyle::State_Sunken | QStyle::State_On | QStyle::State_MouseOver | QStyle::State_HasFocus);
    option.icon = checked ? m_chosenSymbol : m_plainSymbol;
    painter.drawControl(QStyle::CE_ToolButtonLabel, option);

    // The focus ring only for keyboard focus, inside the segment.
    if (hasFocus() && window()->testAttribute(Qt::WA_KeyboardFocusChange)) {
        painter.setPen(QPen(colors.color(checked ? QPalette::HighlightedText : QPalette::Highlight), 2));
        painter.setBrush(Qt::NoBrush);
        // The ring is pulled in by 1.5 so its 2-wide pen stays within the outline, with the radius
        // reduced to suit the smaller shape.
        painter.drawRoundedRect(bounds.adjusted(1.5, 1.5, -1.5, -1.5), radius - 1, radius - 1);
    }
}

} // namespace tolvan
