/*
 * Builds the banner strips and paints their symbols. A factory creates a BannerChrome with its two
 * colours, then adds the symbol and message and after them the links; the row shows them in the
 * order of these calls. Colours are kept as pairs and resolved in each paint event, so a repaint
 * is enough after a change of palette.
 */
#include "look/ui/Banners.h"

#include "look/ui/ThemedLabel.h"
#include "platform/SizeScale.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>

namespace tolvan {

BannerChrome::BannerChrome(DynamicColor fill, DynamicColor rule, QWidget* parent)
    : QWidget(parent)
    , m_fill(fill)
    , m_rule(rule)
    , m_row(new QHBoxLayout(this)) {
    m_row->setContentsMargins(14, 9, 14, 10); // the extra point sits on the rule
    m_row->setSpacing(8);
    // With Maximum the strip never grows taller than its hint, so spare height goes to its
    // neighbours.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Maximum);
}

BannerSymbol::BannerSymbol(Kind kind, DynamicColor color, QWidget* parent)
    : QWidget(parent)
    , m_kind(kind)
    , m_color(color) {
    setObjectName(QStringLiteral("bannerSymbol"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

// Uses the same 12-point scaling as the message, so the square matches the height of one message
// line when both inherit the same font.
QSize BannerSymbol::sizeHint() const {
    QFont font = this->font();
    font = scaledFont(font, 12);
    const int line = QFontMetrics(font).height();
    return QSize(line, line);
}

void BannerSymbol::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor color = m_color.resolve(palette());
    // The shape fills 0.8 of the shorter side and is centred: a 20-pixel square gives a side of 16
    // with 2 pixels around it. All strokes below are fractions of this side, so the symbol scales
    // as a whole.
    const qreal side = qMin(width(), height()) * 0.8;
    const QRectF box(QPointF((width() - side) / 2, (height() - side) / 2), QSizeF(side, side));
    // The inner marks take the board's background colour, not the banner's own fill, and so look
    // cut out of the shape.
    QColor ink = ThemeColor::background.resolve(palette());
    switch (m_kind) {
    case Kind::warning: {
        QPolygonF triangle;
        triangle << QPointF(box.center().x(), box.top()) << box.bottomRight() << box.bottomLeft();
        // Without this the painter's default pen would outline the shape.
        painter.setPen(Qt::NoPen);
        painter.setBrush(color);
        painter.drawPolygon(triangle);
        // Round caps turn the single point into a dot and lengthen the bar by half the pen, 0.06
        // of the side. The bar thus ends at 0.74 and the dot starts at 0.78; a thicker pen would
        // soon join them.
        painter.setPen(QPen(ink, side * 0.12, Qt::SolidLine, Qt::RoundCap));
        const qreal x = box.center().x();
        painter.drawLine(QPointF(x, box.top() + side * 0.38), QPointF(x, box.top() + side * 0.68));
        painter.drawPoint(QPointF(x, box.top() + side * 0.84));
        break;
    }
    case Kind::info: {
        painter.setPen(Qt::NoPen);
        painter.setBrush(color);
        painter.drawEllipse(box);
        // The same gap rule applies upside down: with caps of 0.065 the dot ends at 0.345 and the
        // stem starts at 0.395.
        painter.setPen(QPen(ink, side * 0.13, Qt::SolidLine, Qt::RoundCap));
        const qreal x = box.center().x();
        painter.drawPoint(QPointF(x, box.top() + side * 0.28));
        painter.drawLine(QPointF(x, box.top() + side * 0.46), QPointF(x, box.top() + side * 0.74));
        break;
    }
    case Kind::filter: {
        painter.setPen(Qt::NoPen);
        painter.setBrush(color);
        painter.drawEllipse(box);
        painter.setPen(QPen(ink, side * 0.1, Qt::SolidLine, Qt::RoundCap));
        const qreal x = box.center().x();
        const qreal widths[] = {0.5, 0.34, 0.16};
        // The lines sit at 0.33, 0.50 and 0.67 of the side, each centred on x; with a side of 16
        // they are about 8, 5.4 and 2.6 long before the caps.
        for (int i = 0; i < 3; ++i) {
            const qreal y = box.top() + side * (0.33 + 0.17 * i);
            painter.drawLine(QPointF(x - side * widths[i] / 2, y), QPointF(x + side * widths[i] / 2, y));
        }
        break;
    }
    }
}

QLabel* BannerChrome::addSymbolAndMessage(BannerSymbol::Kind symbol, DynamicColor symbolColor, const QString& message,
                                          bool selectable) {
    m_row->addWidget(new BannerSymbol(symbol, symbolColor, this), 0, Qt::AlignTop);
    auto* text = new ThemedLabel(message, ThemeColor::text, this);
    text->setObjectName(QStringLiteral("bannerMessage"));
    text->setTextFormat(Qt::PlainText);
    text->setWordWrap(true);
    QFont font = text->font();
    font = scaledFont(font, 12);
    text->setFont(font);
    if (selectable)
        text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    // The stretch of 1 gives the message all spare width, which pushes later links to the right
    // edge; top alignment keeps them at its first line when it wraps.
    m_row->addWidget(text, 1, Qt::AlignTop);
    return text;
}

QPushButton* BannerChrome::addLink(const QString& title, std::function<void()> action) {
    auto* button = new QPushButton(title, this);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    QFont font = button->font();
    font = scaledFont(font, 12); // the message's size, so the two share the first line's baseline
    button->setFont(font);
    button->setStyleSheet(QStringLiteral("QPushButton { border: none; padding: 0; color: palette(link); }"));
    // The action is called without a check, so it must not be empty. With the banner as context,
    // the connection ends when the banner is destroyed.
    connect(button, &QPushButton::clicked, this, [action = std::move(action)] { action(); });
    m_row->addWidget(button, 0, Qt::AlignTop);
    return button;
}

void BannerChrome::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), m_fill.resolve(palette()));
    // Painted after the fill, over its last pixel row; the bottom margin of 10 leaves 9 above it.
    painter.fillRect(QRect(0, height() - 1, width(), 1), m_rule.resolve(palette()));
}

BannerChrome* makeErrorBanner(const QString& message, std::function<void()> dismiss, QWidget* parent) {
    auto* banner = new BannerChrome(ThemeColor::warningFill, ThemeColor::warningRule, parent);
    banner->setObjectName(QStringLiteral("errorBanner"));
    banner->addSymbolAndMessage(BannerSymbol::Kind::warning, ThemeColor::warningText, message, true);
    banner->addLink(QStringLiteral("Dismiss"), std::move(dismiss));
    return banner;
}

BannerChrome* makeNoticeBanner(const QString& message, std::function<void()> undo, std::function<void()> dismiss,
                               QWidget* parent) {
    auto* banner = new BannerChrome(ThemeColor::bannerFill, ThemeColor::bannerRule, parent);
    banner->setObjectName(QStringLiteral("noticeBanner"));
    banner->setAccessibleName(QStringLiteral("board.notice"));
    banner->addSymbolAndMessage(BannerSymbol::Kind::info, ThemeColor::secondaryText, message, true);
    // An empty undo has to be caught here, as addLink would still show a button for it. Undo is
    // added first and so stands left of Dismiss.
    if (undo)
        banner->addLink(QStringLiteral("Undo"), std::move(undo))->setObjectName(QStringLiteral("undo"));
    banner->addLink(QStringLiteral("Dismiss"), std::move(dismiss))->setObjectName(QStringLiteral("dismiss"));
    return banner;
}

} // namespace tolvan
