/*
 * Turns a card's deadline into a symbol and a coloured caption. setCard works out the look once
 * and stores it, and sizeHint and paintEvent read that stored look. The painting itself is a
 * static function that takes everything it needs as arguments, so a list delegate can draw the
 * same badge without creating a widget.
 */
#include "board_views/ui/DeadlineBadge.h"

#include "look/SignalColor.h"
#include "look/ThemeColor.h"
#include "platform/SizeScale.h"
#include "platform/symbols/SymbolImage.h"

#include <QPainter>

namespace tolvan {
namespace {

constexpr DynamicColor systemOrange{u"#FF9F0A", u"#C46A00"};
constexpr DynamicColor systemRed = SignalColor::red;
constexpr int symbolSide = 11;
constexpr int spacing = 4;

} // namespace

QColor badgeToneColor(BadgeTone tone, const QPalette& palette) {
    switch (tone) {
    case BadgeTone::orange:
        return systemOrange.resolve(palette);
    case BadgeTone::red:
        return systemRed.resolve(palette);
    case BadgeTone::secondary:
        // The secondary tone shares the return below, which also covers a value outside the
        // enumeration.
        break;
    }
    return ThemeColor::secondaryText.resolve(palette);
}

DeadlineBadge::DeadlineBadge(const Card& card, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("deadlineBadge"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setCard(card);
}

void DeadlineBadge::setCard(const Card& card) {
    // The look holds for the moment of this call; as time passes, it changes only when setCard is
    // called again.
    m_look = deadlineBadgeLook(card, QDateTime::currentDateTime(), Calendar::current());
    setVisible(m_look.visible);
    setToolTip(m_look.help);
    setAccessibleName(m_look.text);
    updateGeometry();
    update();
}

QFont DeadlineBadge::captionFont(const QFont& base) {
    QFont font = base;
    font = scaledFont(font, 11);
    return font;
}

QSize DeadlineBadge::sizeHint() const {
    if (!m_look.visible)
        return QSize(0, 0);
    const QFontMetrics metrics(captionFont(font()));
    // Without a symbol the gap goes too, so the text starts at the leading edge, just as in paint.
    const int symbolWidth = m_look.symbol.isEmpty() ? 0 : symbolSide + spacing;
    return QSize(symbolWidth + metrics.horizontalAdvance(m_look.text) + 1, std::max(metrics.height(), symbolSide));
}

int DeadlineBadge::paint(QPainter& painter, const DeadlineBadgeLook& look, const QRect& rect, const QFont& font,
                         const QPalette& palette, qreal devicePixelRatio) {
    if (!look.visible)
        return 0;
    const QColor color = badgeToneColor(look.tone, palette);
    int x = rect.left();
    if (!look.symbol.isEmpty()) {
        const QPixmap symbol = symbolPixmap(look.symbol, symbolSide, color, devicePixelRatio);
        painter.drawPixmap(QPoint(x, rect.center().y() - symbolSide / 2), symbol);
        x += symbolSide + spacing;
    }
    painter.save();
    painter.setFont(font);
    painter.setPen(color);
    const int textWidth = QFontMetrics(font).horizontalAdvance(look.text);
    // QRect's right() is the last pixel inside, hence the + 1. For a rectangle at 10 that is 100
    // wide, right() is 109; after a symbol x is 25, leaving 109 - 25 + 1 = 85. The lower bound of
    // 0 covers a rectangle narrower than the symbol.
    painter.drawText(QRect(x, rect.top(), std::max(0, rect.right() - x + 1), rect.height()),
                     Qt::AlignLeft | Qt::AlignVCenter, look.text);
    painter.restore();
    // This is the full width wanted, even where the rectangle is narrower: with x at 25, a text of
    // 60 and a left edge of 10 it gives 75.
    return x + textWidth - rect.left();
}

void DeadlineBadge::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    paint(painter, m_look, rect(), captionFont(font()), palette(), devicePixelRatioF());
}

} // namespace tolvan
