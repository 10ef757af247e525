/*
 * Draws a tool button as its bare label, optionally on a rounded fill with a border and a menu
 * arrow. contentSize measures the icon and text for both sizeHint and paintEvent, so the space
 * asked for is the space the label is centred in. The fill adds its padding and border around
 * that, and setFill therefore asks for a new layout as well as a repaint.
 */
#include "look/ui/PlainToolButton.h"

#include <QPainter>
#include <QPainterPath>
#include <QStyleOptionToolButton>
#include <QStylePainter>

namespace tolvan {

namespace {
// The gap between the icon and the text beside it, as a tool button lays them out.
constexpr int iconTextGap = 4;
// The arrow takes the pixels from 11 to 4 before the right edge. sizeHint adds no room for it, so
// a fill that shows it needs a right padding of at least 10, next to the 1-pixel border, to keep
// the label clear.
constexpr int arrowSide = 7;
constexpr int arrowInset = 4;
} // namespace

PlainToolButton::PlainToolButton(QWidget* parent)
    : QToolButton(parent) {}

void PlainToolButton::setFill(std::optional<Fill> fill) {
    if (m_fill == fill)
        return;
    m_fill = std::move(fill);
    updateGeometry();
    update();
}

// Widths add up and the taller part sets the height: a 16 by 16 icon with text 40 by 14 gives 16 +
// 4 + 40 = 60 by 16.
QSize PlainToolButton::contentSize() const {
    const bool hasIcon = !icon().isNull();
    const bool hasText = !text().isEmpty() && toolButtonStyle() != Qt::ToolButtonIconOnly;
    const bool showsIcon = hasIcon && toolButtonStyle() != Qt::ToolButtonTextOnly;
    int width = 0;
    int height = 0;
    if (showsIcon) {
        width = iconSize().width();
        height = iconSize().height();
    }
    if (hasText) {
        const QSize textSize = fontMetrics().size(Qt::TextShowMnemonic, text());
        width += (showsIcon ? iconTextGap : 0) + textSize.width();
        height = std::max(height, textSize.height());
    }
    return QSize(width, height);
}

QSize PlainToolButton::sizeHint() const {
    QSize size = contentSize();
    if (m_fill) {
        // The 2 is the border, one pixel on each side: content of 60 with 8 of padding left and
        // right gives 78.
        size += QSize(m_fill->padding.left() + m_fill->padding.right() + 2,
                      m_fill->padding.top() + m_fill->padding.bottom() + 2);
    }
    return size;
}

void PlainToolButton::paintEvent(QPaintEvent*) {
    QStylePainter painter(this);
    QStyleOptionToolButton option;
    initStyleOption(&option);
    QRect content = rect();
    if (m_fill) {
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(m_fill->border, 1.0));
        // A press shows only here, as the label is drawn without its sunken state.
        painter.setBrush(isDown() ? m_fill->border : m_fill->fill);
        // Half a pixel inwards puts the 1-wide pen on pixel centres, so the straight edges stay
        // sharp and inside the widget.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), m_fill->radius, m_fill->radius);
        content = rect().adjusted(1 + m_fill->padding.left(), 1 + m_fill->padding.top(), -1 - m_fill->padding.right(),
                                  -1 - m_fill->padding.bottom());
        // Every group is set so that the fill's text colour also holds in an inactive window or on
        // a disabled button.
        for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
            option.palette.setColor(group, QPalette::ButtonText, m_fill->text);
            option.palette.setColor(group, QPalette::WindowText, m_fill->text);
        }
        if (m_fill->showsMenuArrow) {
            QStyleOption arrow;
            arrow.initFrom(this);
            // Must come after initFrom, which copies the widget's own palette into the option.
            arrow.palette = option.palette;
            arrow.rect = QRect(width() - arrowInset - arrowSide, (height() - arrowSide) / 2, arrowSide, arrowSide);
            painter.drawPrimitive(QStyle::PE_IndicatorArrowDown, arrow);
        }
    }
    // The label alone, centred in what is left: no panel, no frame, no shift while pressed.
    const QSize labelSize = contentSize();
    option.rect =
        QRect(content.x() + (content.width() - labelSize.width()) / 2,
              content.y() + (content.height() - labelSize.height()) / 2, labelSize.width(), labelSize.height());
    // Clearing these flags stops the style from shifting or highlighting the label, and the next
    // line stops it from treating the button as one with a menu.
    option.state &= ~(QStyle::State_Sunken | QStyle::State_On | QStyle::State_MouseOver);
    option.features &= ~(QStyleOptionToolButton::MenuButtonPopup | QStyleOptionToolButton::HasMenu);
    painter.drawControl(QStyle::CE_ToolButtonLabel, option);
    if (hasFocus() && focusPolicy() != Qt::NoFocus) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        focus.rect = rect();
        painter.drawPrimitive(QStyle::PE_FrameFocusRect, focus);
    }
}

} // namespace tolvan
