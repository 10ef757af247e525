#include "shell/ui/StatusStrip.h"

#include "look/ThemeColor.h"
#include "platform/SizeScale.h"
#include "shell/ui/StatusMark.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>

#include <algorithm>

namespace tolvan {

namespace {

// Sizes in points at the standard text size, scaled with the user's font like the text they hold.
int markSide() {
    return scaledPixels(16);
}
int padding() {
    return scaledPixels(6);
}
int gap() {
    return scaledPixels(5);
}
int stripHeight() {
    return scaledPixels(24);
}

qreal digitCell(const QFontMetricsF& metrics) {
    qreal widest = 0;
    for (char16_t d = u'0'; d <= u'9'; ++d)
        widest = std::max(widest, metrics.horizontalAdvance(QChar(d)));
    return widest;
}

// Calls draw for every run of the text: a digit alone in its cell, or a run without digits at its own width.
template <typename Draw> qreal walkRuns(const QFontMetricsF& metrics, const QString& text, Draw draw) {
    const qreal cell = digitCell(metrics);
    qreal x = 0;
    qsizetype start = 0;
    const auto flush = [&](qsizetype end) {
        if (end > start) {
            const QString run = text.mid(start, end - start);
            const qreal width = metrics.horizontalAdvance(run);
            draw(run, x, width);
            x += width;
        }
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c >= u'0' && c <= u'9') {
            flush(i);
            const qreal width = metrics.horizontalAdvance(c);
            draw(QString(c), x + (cell - width) / 2.0, width);
            x += cell;
            start = i + 1;
        }
    }
    flush(text.size());
    return x;
}

} // namespace

StatusStrip::StatusStrip(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus) {
    setObjectName(QLatin1String(objectNameText));
    setWindowTitle(QString::fromLatin1(windowName()));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    setAccessibleName(QStringLiteral("Tolvan"));
    resize(sizeHint());
}

qreal StatusStrip::tabularWidth(const QFontMetricsF& metrics, const QString& text) {
    return walkRuns(metrics, text, [](const QString&, qreal, qreal) {});
}

QSize StatusStrip::sizeHint() const {
    int width = padding() + markSide() + padding();
    if (m_content.text)
        width += gap() + int(std::ceil(tabularWidth(QFontMetricsF(font()), *m_content.text)));
    return {width, stripHeight()};
}

void StatusStrip::setContent(const StatusItemContent& content) {
    if (content == m_content)
        return;
    m_content = content;
    setAccessibleDescription(content.text.value_or(QString()));
    const QSize wanted = sizeHint();
    if (wanted != size()) {
        resize(wanted);
        placeAtTopRight();
    }
    update();
}

void StatusStrip::placeAtTopRight() {
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    // The window manager takes the strip's own band out of the available area: an area that begins right under the
    // band the strip keeps is still the one the strip was placed at.
    int top = area.y();
    if (m_placedTop && top == *m_placedTop + m_placedHeight)
        top = *m_placedTop;
    m_placedTop = top;
    m_placedHeight = height();
    move(area.x() + area.width() - width(), top);
    if (m_onPlaced)
        m_onPlaced();
}

void StatusStrip::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // In the app's look: the board's background, its text colour and the rule of its raised surfaces.
    const QPalette& colors = palette();
    const Appearance look = appearanceOf(colors);
    painter.fillRect(rect(), ThemeColor::background.resolve(look, colors));
    painter.setPen(ThemeColor::surfaceRule.resolve(look, colors));
    painter.drawRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));

    const QColor ink = ThemeColor::text.resolve(look, colors);
    const QPixmap mark =
        StatusMark::pixmap(m_content.mark, markSide(), ink, look == Appearance::dark, devicePixelRatioF());
    const int markTop = (stripHeight() - markSide()) / 2;
    painter.drawPixmap(QRect(padding(), markTop, markSide(), markSide()), mark);
    if (!m_content.text)
        return;
    painter.setPen(ink);
    const QFontMetricsF metrics(font());
    const qreal left = padding() + markSide() + gap();
    const qreal baseline = (stripHeight() - metrics.height()) / 2.0 + metrics.ascent();
    walkRuns(metrics, *m_content.text,
             [&](const QString& run, qreal x, qreal) { painter.drawText(QPointF(left + x, baseline), run); });
}

void StatusStrip::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && m_onClick)
        m_onClick();
    else if (event->button() == Qt::RightButton && m_onContextMenu)
        m_onContextMenu(event->globalPosition().toPoint());
    event->accept();
}

} // namespace tolvan
