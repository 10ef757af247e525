/*
 * Measures and paints three kinds of rows for recorded time directly with a QPainter: sessions,
 * days that open and close, and the visits within a day. A row gets its rectangle from the caller,
 * who can ask height() for the room it needs. Each row is laid out from the right: the trailing
 * text takes its width first, and the text on the left is shortened or wrapped into the rest.
 * Measuring and painting share the helpers at the top, so fonts and gaps must stay the same in
 * both. The rows also supply the texts and states for accessibility.
 */
#include "card_detail_views/ui/TimeRows.h"

#include "base/DateTexts.h"
#include "base/DurationText.h"
#include "card_detail_views/PaneColor.h"
#include "card_detail_views/SessionList.h"
#include "card_detail_views/ui/SheetTextStyles.h"
#include "look/LookPalette.h"
#include "look/SignalColor.h"
#include "look/ThemeColor.h"
#include "platform/SizeScale.h"
#include "platform/symbols/SymbolImage.h"
#include "timing/MoodPresentation.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPalette>

#include <algorithm>

namespace tolvan {

namespace {

constexpr DynamicColor systemRed = SignalColor::red;

int padding() {
    return scaledPixels(4);
}
int gap() {
    return scaledPixels(8);
}
int chevronFrame() {
    return scaledPixels(11);
}
// The day row's chevron column and its gap: where a day's title and its visits' spans begin.
int titleInset() {
    return chevronFrame() + gap();
}

QFont callout() {
    return SheetText::callout();
}

QFont emojiFont() {
    QFont font = callout();
    // The colour emoji font first: other fonts carry a few of these faces in black and white.
    font.setFamilies({QStringLiteral("Noto Color Emoji"), font.family()});
    return font;
}

int lineHeight() {
    return QFontMetrics(callout()).height();
}

// Texts with digits of equal width: each digit stands in a cell as wide as the widest digit, so a duration does
// not jitter from one value to the next.
int digitCell(const QFontMetrics& metrics) {
    // Measured for each call, as the cell depends on the font.
    int widest = 0;
    for (char16_t d = u'0'; d <= u'9'; ++d)
        widest = std::max(widest, metrics.horizontalAdvance(QChar(d)));
    return widest;
}

// Only the ASCII digits count; QChar::isDigit() would also accept digits of other scripts, for
// which digitCell() has not measured a width.
bool isDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}

// Must split the text just as drawTabular() does, or right-aligned text would miss its edge. With
// a cell of 8, "12 min" measures 8 + 8 plus the advance of " min".
int tabularWidth(const QFontMetrics& metrics, const QString& text) {
    const int cell = digitCell(metrics);
    int width = 0;
    qsizetype start = 0;
    // Runs one step past the end, so that the text after the last digit is measured too. Between
    // two neighbouring digits the run is empty and adds nothing.
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i < text.size() && !isDigit(text.at(i)))
            continue;
        width += metrics.horizontalAdvance(text.mid(start, i - start));
        if (i < text.size())
            width += cell;
        start = i + 1;
    }
    return width;
}

// Draws the text with its left end at x on the baseline, digits in equal cells.
void drawTabular(QPainter& painter, int x, int baseline, const QString& text) {
    const QFontMetrics metrics(painter.font());
    const int cell = digitCell(metrics);
    qsizetype start = 0;
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i < text.size() && !isDigit(text.at(i)))
            continue;
        const QString run = text.mid(start, i - start);
        painter.drawText(x, baseline, run);
        x += metrics.horizontalAdvance(run);
        if (i < text.size()) {
            const QChar digit = text.at(i);
            // Centres a digit in its cell: one of width 6 in a cell of 8 is drawn 1 further right,
            // while x still moves on by 8.
            painter.drawText(x + (cell - metrics.horizontalAdvance(digit)) / 2, baseline, QString(digit));
            x += cell;
        }
        start = i + 1;
    }
}

// A symbol centred on the middle of the capitals of a text on the baseline.
QRect symbolRect(int left, int side, int baseline, const QFontMetrics& metrics) {
    // The baseline is the bottom of the capitals, so half their height above it is their middle.
    const int middle = baseline - metrics.capHeight() / 2;
    return QRect(left, middle - side / 2, side, side);
}

void drawSymbol(QPainter& painter, const QString& name, const QRect& frame, const QColor& colour) {
    // The pixmap is made for the device's pixel ratio, so it stays sharp on dense screens. Without
    // a device the ratio is 1.
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    painter.drawPixmap(frame, symbolPixmap(name, frame.width(), colour, ratio));
}

// Where the items of a session row stand.
struct SessionLayout {
    // Shared by all texts of the row, so the caption, the emoji and the duration line up despite
    // their different fonts.
    int baseline = 0;
    // The start text's room.
    QRect start;
    // While running: the symbol and "Running".
    QRect symbol;
    int runningX = 0;
    // Otherwise: the emoji (empty without a mood) and the duration.
    QRect emoji;
    int durationX = 0;
};

QString runningText() {
    return QStringLiteral("Running");
}

// Works from the right edge to the left, with leftmost as the start of what has been placed so
// far. In a row from 0 to 200 with a duration 50 wide and a gap of 8, the duration starts at 150
// and the start text gets 142. A mood takes its emoji's width and one more gap from that. Fields
// of the case that does not apply keep their defaults.
SessionLayout layOut(const TimeSession& session, const QString& duration, const QRect& rect) {
    const QFontMetrics metrics(callout());
    SessionLayout layout;
    layout.baseline = rect.top() + padding() + metrics.ascent();
    // QRect::right() is the last pixel inside, so the edge itself is one further.
    int leftmost = rect.right() + 1;
    if (session.isOpen()) {
        const QFontMetrics caption(SheetText::caption());
        layout.runningX = leftmost - caption.horizontalAdvance(runningText());
        // The symbol is as tall as the caption's ascent, so it grows with the text.
        const int side = caption.ascent();
        layout.symbol = symbolRect(layout.runningX - scaledPixels(3) - side, side, layout.baseline, caption);
        leftmost = layout.symbol.left();
    } else {
        layout.durationX = leftmost - tabularWidth(metrics, duration);
        leftmost = layout.durationX;
        if (session.mood) {
            const QFontMetrics emoji(emojiFont());
            const int width = emoji.horizontalAdvance(moodEmoji(*session.mood));
            layout.emoji = QRect(leftmost - gap() - width, layout.baseline - emoji.ascent(), width, emoji.height());
            leftmost = layout.emoji.left();
        }
    }
    // Not below zero in a narrow row; the start text is then elided to nothing instead of running
    // into the right side.
    layout.start = QRect(rect.left(), rect.top(), std::max(0, leftmost - gap() - rect.left()), rect.height());
    return layout;
}

} // namespace

// ---- SessionRow

SessionRow::SessionRow(TimeSession session, const DateTexts& texts)
    : m_session(std::move(session))
    , m_start(texts.mediumDateAndTime(m_session.startedAt)) {}

QString SessionRow::durationText() const {
    // The qualifier is needed, as the member of the same name would hide the free function.
    return tolvan::durationText(static_cast<double>(SessionList::lengthSeconds(m_session)));
}

// Needs no width, unlike a day's height, because the start text is elided and stays on one line.
int SessionRow::height() {
    return padding() + lineHeight() + padding();
}

QColor SessionRow::runningColor(const QPalette& palette) {
    return systemRed.resolve(palette);
}

// Takes the duration once and uses it for both layout and drawing, so the width that was measured
// belongs to the text that is drawn.
void SessionRow::paint(QPainter& painter, const QRect& rect, const QPalette& palette) const {
    const QString duration = durationText();
    const SessionLayout layout = layOut(m_session, duration, rect);
    painter.save();
    painter.setFont(callout());
    const QFontMetrics metrics(painter.font());
    painter.setPen(palette.color(QPalette::WindowText));
    painter.drawText(layout.start.left(), layout.baseline,
                     metrics.elidedText(m_start, Qt::ElideRight, layout.start.width()));
    if (m_session.isOpen()) {
        const QColor red = runningColor(palette);
        drawSymbol(painter, QStringLiteral("record.circle"), layout.symbol, red);
        painter.setFont(SheetText::caption());
        painter.setPen(red);
        painter.drawText(layout.runningX, layout.baseline, runningText());
    } else {
        if (m_session.mood) {
            painter.setFont(emojiFont());
            painter.drawText(layout.emoji.left(), layout.baseline, moodEmoji(*m_session.mood));
            // drawTabular() measures with the painter's font, so the font used in layOut() has to
            // be back before the duration is drawn.
            painter.setFont(callout());
        }
        painter.setPen(fadedText(palette, TextFade::half));
        drawTabular(painter, layout.durationX, layout.baseline, duration);
    }
    painter.restore();
}

// Repeats the layout of paint() for the same rectangle, so the area matches the emoji on screen. A
// running session shows no mood, even if it has one.
QRect SessionRow::moodRect(const QRect& rect) const {
    if (m_session.isOpen() || !m_session.mood)
        return QRect();
    return layOut(m_session, durationText(), rect).emoji;
}

QString SessionRow::toolTipAt(const QRect& rect, const QPoint& point) const {
    const QRect mood = moodRect(rect);
    // A null rectangle contains no point, so the mood is dereferenced only when there is one.
    return mood.contains(point) ? moodTitle(*m_session.mood) : QString();
}

// Follows the painted row: a running session is named by its start and "Running", without a
// duration.
QString SessionRow::accessibleName() const {
    if (m_session.isOpen())
        return m_start + QStringLiteral(", ") + runningText();
    QString name = m_start;
    if (m_session.mood)
        name += QStringLiteral(", ") + moodTitle(*m_session.mood);
    return name + QStringLiteral(", ") + durationText();
}

// ---- DayRow

DayRow::DayRow(QString title, QString trailing, bool isRecording, bool isOpen, std::function<void()> toggle)
    : m_title(std::move(title))
    , m_trailing(std::move(trailing))
    , m_isRecording(isRecording)
    , m_isOpen(isOpen)
    , m_toggle(std::move(toggle)) {}

namespace {

// The title's room: from its inset to the minimum flexible space before the trailing text.
int titleWidth(int rowWidth, const QString& trailing) {
    // At least 1, so that wrapping has a valid width in a very narrow row. With a row of 200, an
    // inset of 19, a gap of 8 and a trailing text of 40, the title gets 133.
    return std::max(1, rowWidth - titleInset() - gap() - tabularWidth(QFontMetrics(callout()), trailing));
}

QRect titleBounds(const QString& title, int width) {
    // The height of 1 << 20 is in effect no limit, so the result shows how tall the wrapped title
    // becomes.
    return QFontMetrics(callout()).boundingRect(QRect(0, 0, width, 1 << 20), Qt::TextWordWrap | Qt::AlignLeft, title);
}

} // namespace

// The width must be that of the rectangle later given to paint(), as the title wraps by it. An
// empty title still gets one line, which the chevron and the trailing text need.
int DayRow::height(int width) const {
    const int title = titleBounds(m_title, titleWidth(width, m_trailing)).height();
    return padding() + std::max(title, lineHeight()) + padding();
}

QColor DayRow::trailingColor(const QPalette& palette) const {
    return m_isRecording ? PaneColor::secondaryText.resolve(palette) : fadedText(palette, TextFade::half);
}

void DayRow::paint(QPainter& painter, const QRect& rect, const QPalette& palette) const {
    painter.save();
    painter.setFont(callout());
    const QFontMetrics metrics(painter.font());
    const int top = rect.top() + padding();
    // The baseline of the title's first line; the chevron and the trailing text stay on it however
    // many lines the title has.
    const int baseline = top + metrics.ascent();

    // The chevron, in its frame, turned a quarter clockwise about its centre while the day is open.
    const int side = scaledPixels(10);
    const QRect frame = symbolRect(rect.left() + (chevronFrame() - side) / 2, side, baseline, metrics);
    painter.save();
    // With the origin at the centre of the frame, rotate() turns the symbol in place. The inner
    // save() and restore() keep this transform from the title and the trailing text.
    painter.translate(QRectF(frame).center());
    if (m_isOpen)
        painter.rotate(90);
    drawSymbol(painter, QStringLiteral("chevron.right"), QRect(-side / 2, -side / 2, side, side),
               PaneColor::secondaryText.resolve(palette));
    painter.restore();

    const int width = titleWidth(rect.width(), m_trailing);
    painter.setPen(palette.color(QPalette::WindowText));
    // Both top and bottom() lie inside the rectangle, hence the 1 added to the height.
    painter.drawText(QRect(rect.left() + titleInset(), top, width, rect.bottom() - top + 1),
                     Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, m_title);

    painter.setPen(trailingColor(palette));
    drawTabular(painter, rect.right() + 1 - tabularWidth(metrics, m_trailing), baseline, m_trailing);
    painter.restore();
}

// Does not change m_isOpen itself; this row goes on showing the state it was built with. An empty
// function makes the click do nothing.
void DayRow::click() const {
    if (m_toggle)
        m_toggle();
}

QString DayRow::accessibleName() const {
    return m_title + QStringLiteral(", ") + m_trailing;
}

QString DayRow::accessibleValue() const {
    return m_isOpen ? QStringLiteral("Expanded") : QStringLiteral("Collapsed");
}

// Sets expanded and collapsed as opposites, in line with accessibleValue().
QAccessible::State DayRow::accessibleState() const {
    QAccessible::State state;
    state.expandable = true;
    state.expanded = m_isOpen;
    state.collapsed = !m_isOpen;
    return state;
}

// ---- VisitRow

VisitRow::VisitRow(QString span, QString trailing, bool isRecording)
    : m_span(std::move(span))
    , m_trailing(std::move(trailing))
    , m_isRecording(isRecording) {}

int VisitRow::height() {
    return padding() + lineHeight() + padding();
}

QColor VisitRow::spanColor(const QPalette& palette) const {
    // While recording, the span takes the same secondary colour as the trailing text.
    return m_isRecording ? PaneColor::secondaryText.resolve(palette) : palette.color(QPalette::WindowText);
}

QColor VisitRow::trailingColor(const QPalette& palette) const {
    return m_isRecording ? PaneColor::secondaryText.resolve(palette) : fadedText(palette, TextFade::half);
}

void VisitRow::paint(QPainter& painter, const QRect& rect, const QPalette& palette) const {
    painter.save();
    painter.setFont(callout());
    const QFontMetrics metrics(painter.font());
    const int baseline = rect.top() + padding() + metrics.ascent();
    // The trailing text is placed first and in full; the span gives way to it.
    const int trailingX = rect.right() + 1 - tabularWidth(metrics, m_trailing);
    const int left = rect.left() + titleInset();
    painter.setPen(spanColor(palette));
    // The span begins below the day's title, past the chevron column, and is elided one gap before
    // the trailing text. The lower limit of 0 covers rows too narrow for both.
    painter.drawText(left, baseline, metrics.elidedText(m_span, Qt::ElideRight, std::max(0, trailingX - gap() - left)));
    painter.setPen(trailingColor(palette));
    drawTabular(painter, trailingX, baseline, m_trailing);
    painter.restore();
}

QString VisitRow::accessibleName() const {
    return m_span + QStringLiteral(", ") + m_trailing;
}

} // namespace tolvan
