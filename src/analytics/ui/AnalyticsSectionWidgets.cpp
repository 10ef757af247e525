/*
 * Draws the shared pieces of the analytics sections: headings, the hint in place of a chart, lists
 * of rows and dividers. Colours come as pairs and are resolved against a widget's palette, for the
 * painted pieces anew at each paint. RowsView keeps its rows as data: setRows stores them,
 * rowHeight measures them, and paintEvent walks them from the top with the same heights. Bare
 * child widgets are laid over the rows that have an accessible name, so painting, size hint and
 * child placement must all agree on rowHeight.
 */
#include "analytics/ui/AnalyticsSectionWidgets.h"

#include "platform/SizeScale.h"
#include "platform/symbols/SymbolImage.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace tolvan {

namespace {

// Sets the weight either way, so a bold widget font does not carry over into the small texts.
QFont fontOf(const QWidget& widget, qreal points, bool bold = false) {
    QFont font = scaledFont(widget.font(), points);
    font.setBold(bold);
    return font;
}

} // namespace

bool isDark(const QWidget& widget) {
    return appearanceOf(widget.palette()) == Appearance::dark;
}

QColor resolved(DynamicColor pair, const QWidget& widget) {
    return pair.resolve(widget.palette());
}

SectionHeading::SectionHeading(const QString& title, QWidget* parent)
    : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(scaledPixels(2));
    auto* heading = plainLabel(title, this);
    heading->setObjectName(QStringLiteral("sectionTitle"));
    heading->setFont(fontOf(*this, 13, true));
    column->addWidget(heading);
    m_subtitle = plainLabel(QString(), this);
    m_subtitle->setObjectName(QStringLiteral("sectionSubtitle"));
    m_subtitle->setFont(fontOf(*this, 10));
    m_subtitle->setWordWrap(true);
    QPalette palette = m_subtitle->palette();
    palette.setColor(QPalette::WindowText, resolved(AnalyticsViewRules::secondaryText, *this));
    m_subtitle->setPalette(palette);
    // Hidden explicitly, so that showing the heading does not show an empty subtitle; setSubtitle
    // brings it back.
    m_subtitle->hide();
    column->addWidget(m_subtitle);
}

// No value clears and hides the line, while an empty string still counts as a subtitle and keeps
// the line's room.
void SectionHeading::setSubtitle(const std::optional<QString>& subtitle) {
    m_subtitle->setText(subtitle.value_or(QString()));
    m_subtitle->setVisible(subtitle.has_value());
}

EmptyChartHint::EmptyChartHint(QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("emptyChartHint"));
    setMinimumHeight(scaledPixels(120));
    // The vertical policy makes the size hint the least height, and the layout may still give
    // more.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
}

void EmptyChartHint::setMessage(const QString& message) {
    m_message = message;
    // The message is painted, not held by a label, so the accessible name is what a screen reader
    // can read.
    setAccessibleName(message);
    update();
}

QSize EmptyChartHint::sizeHint() const {
    return QSize(scaledPixels(300), scaledPixels(120));
}

void EmptyChartHint::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor fill = palette().color(QPalette::WindowText);
    // The two factors multiply to an alpha of 0.054, a faint tint of the text colour that follows
    // light and dark palettes.
    fill.setAlphaF(0.3 * 0.18);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    const qreal radius = scaledPoints(6);
    painter.drawRoundedRect(QRectF(rect()), radius, radius);
    painter.setPen(resolved(AnalyticsViewRules::secondaryText, *this));
    painter.setFont(font());
    painter.drawText(rect().adjusted(scaledPixels(12), 0, -scaledPixels(12), 0), Qt::AlignCenter | Qt::TextWordWrap,
                     m_message);
}

RowsView::RowsView(QWidget* parent)
    : QWidget(parent) {
    // The height is fixed to the size hint, so the list is as high as its rows and the layout
    // neither stretches nor squeezes it.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

// Replaces all rows and rebuilds the accessible children from scratch. The children are owned here
// and deleted on the next call, so no one else may hold on to them.
void RowsView::setRows(QList<Row> rows) {
    m_rows = std::move(rows);
    qDeleteAll(m_accessible);
    m_accessible.clear();
    for (const Row& row : m_rows) {
        if (row.accessibleName.isEmpty())
            continue;
        auto* element = new QWidget(this);
        element->setAccessibleName(row.accessibleName);
        // The child covers its row, and without this it would take the mouse events meant for the
        // list.
        element->setAttribute(Qt::WA_TransparentForMouseEvents);
        // A child created after its parent is on screen stays hidden until it is shown.
        element->show();
        m_accessible.append(element);
    }
    placeAccessibleRows();
    // The size hint depends on the rows, so the layout has to ask for it again.
    updateGeometry();
    update();
}

// The height of one row, which paintEvent must fill exactly. With a body font 16 high and unscaled
// sizes, a plain row takes max(16, 18) + 2 * 5 = 28; a subline 12 high makes it 41, and a rule
// above 45. The rule below adds nothing, as it is drawn in the row's last pixel line.
int RowsView::rowHeight(const Row& row) const {
    const QFontMetrics body(font());
    const QFontMetrics small(fontOf(*this, 10));
    int height = std::max(body.height(), scaledPixels(18)) + 2 * scaledPixels(5);
    if (!row.subline.isEmpty())
        height += small.height() + scaledPixels(1);
    if (row.ruleAbove)
        height += scaledPixels(4);
    return height;
}

QSize RowsView::sizeHint() const {
    int height = 0;
    for (const Row& row : m_rows)
        height += rowHeight(row);
    return QSize(scaledPixels(400), height);
}

void RowsView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeAccessibleRows();
}

// Lays each child over its row. The children carry no index: they match the named rows in order,
// as setRows made them, while unnamed rows only move the top down.
void RowsView::placeAccessibleRows() {
    int top = 0;
    qsizetype element = 0;
    for (const Row& row : m_rows) {
        const int height = rowHeight(row);
        if (!row.accessibleName.isEmpty() && element < m_accessible.size())
            m_accessible[element++]->setGeometry(0, top, width(), height);
        top += height;
    }
}

// What every row is painted with.
struct RowsView::Ink {
    QFont body;
    QFont small;
    QColor secondary;
    QColor rule;
    int gap = 0;
};

void RowsView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Ink ink{font(), fontOf(*this, 10), resolved(AnalyticsViewRules::secondaryText, *this),
                  resolved(ThemeColor::surfaceRule, *this), scaledPixels(10)};
    int top = 0;
    for (const Row& row : m_rows) {
        const int height = rowHeight(row);
        int y = top;
        if (row.ruleAbove) {
            paintRuleAbove(painter, y, ink);
            y += scaledPixels(4);
        }
        const int lineHeight = std::max(QFontMetrics(ink.body).height(), scaledPixels(18));
        const QRect line(0, y + scaledPixels(5), width(), lineHeight);
        const int x = paintMark(painter, row, line, ink);
        // The trailing texts first, so the name knows its room.
        const int right = paintTrailing(painter, row, line, ink);
        paintName(painter, row, line, x, right, ink);
        if (!row.subline.isEmpty())
            paintSubline(painter, row, line, x, ink);
        if (row.ruleBelow)
            painter.fillRect(QRect(0, top + height - 1, width(), 1), ink.rule);
        top += height;
    }
}

void RowsView::paintRuleAbove(QPainter& painter, int y, const Ink& ink) const {
    QColor faint = ink.secondary;
    faint.setAlphaF(0.35);
    painter.fillRect(QRect(0, y + scaledPixels(2), width(), 1), faint);
}

// Paints the mark at the left edge, centred on the line, and returns the x where the name starts:
// 0 without a mark, 8 + 10 = 18 after a dot at unscaled sizes.
int RowsView::paintMark(QPainter& painter, const Row& row, const QRect& line, const Ink& ink) const {
    const int gap = ink.gap;
    switch (row.mark) {
    case Mark::none:
        return 0;
    case Mark::dot: {
        const int side = scaledPixels(8);
        // A dot with no colour of its own falls back to the secondary colour.
        QColor color = row.dotHex ? QColor(*row.dotHex) : ink.secondary;
        painter.setPen(Qt::NoPen);
        painter.setBrush(color);
        painter.drawEllipse(QRect(0, line.center().y() - side / 2, side, side));
        return side + gap;
    }
    case Mark::hourglass: {
        const int side = scaledPixels(14);
        painter.drawPixmap(QRect(0, line.center().y() - side / 2, side, side),
                           symbolPixmap(QStringLiteral("hourglass"), side, resolved(AnalyticsViewRules::text, *this),
                                        devicePixelRatioF()));
        return side + gap;
    }
    case Mark::onDesktop: {
        const int side = scaledPixels(11);
        painter.setPen(Qt::NoPen);
        painter.setBrush(resolved(AnalyticsViewRules::text, *this));
        painter.drawRoundedRect(QRectF(scaledPixels(1.5), line.center().y() - side / 2.0, side, side),
                                scaledPoints(2.5), scaledPoints(2.5));
        // Returns the hourglass's width, not the smaller square's, so that names line up in a list
        // that mixes the two marks.
        return scaledPixels(14) + gap;
    }
    case Mark::emojiChip:
        return paintEmojiChip(painter, row, line, ink);
    case Mark::symbol:
        painter.setPen(ink.secondary);
        painter.setFont(ink.body);
        painter.drawText(QRect(0, line.top(), scaledPixels(14), line.height()), Qt::AlignLeft | Qt::AlignVCenter,
                         row.leading);
        return scaledPixels(14) + gap;
    }
    // Each mark returns in the switch; this covers a value outside the enum.
    return 0;
}

int RowsView::paintEmojiChip(QPainter& painter, const Row& row, const QRect& line, const Ink& ink) const {
    painter.setPen(palette().color(QPalette::WindowText));
    painter.setFont(ink.body);
    painter.drawText(QRect(0, line.top(), scaledPixels(18), line.height()), Qt::AlignLeft | Qt::AlignVCenter,
                     row.leading);
    const int x = scaledPixels(18) + ink.gap;
    const QFont chipFont = fontOf(*this, 9);
    // The chip grows with its text but never gets narrower than its least width. Unscaled, a text
    // 20 wide gives a chip of 26, and with the chip at x 28 the name starts at 28 + 26 + 10 = 64.
    const int chipWidth = std::max(scaledPixels(17), QFontMetrics(chipFont).horizontalAdvance(row.chip) + 6);
    const QRect chip(x, line.center().y() - scaledPixels(7), chipWidth, scaledPixels(14));
    painter.setPen(Qt::NoPen);
    painter.setBrush(resolved(row.chipBackground, *this));
    painter.drawRoundedRect(QRectF(chip), scaledPoints(5), scaledPoints(5));
    painter.setPen(resolved(row.chipText, *this));
    painter.setFont(chipFont);
    painter.drawText(chip, Qt::AlignCenter, row.chip);
    return x + chipWidth + ink.gap;
}

// Works leftwards from the right edge, the trailing text first and the percent before it, and
// returns where the name's room ends. Unscaled, at width 400 with a trailing text 50 wide and a
// percent 30 wide, right goes from 400 to 340, then to 286 as the percent takes its least 44, and
// 284 is returned.
int RowsView::paintTrailing(QPainter& painter, const Row& row, const QRect& line, const Ink& ink) const {
    int right = width();
    painter.setFont(ink.body);
    const QFontMetrics metrics(ink.body);
    if (!row.trailing.isEmpty()) {
        const int w = metrics.horizontalAdvance(row.trailing);
        painter.setPen(row.trailingWarns ? QColor(QStringLiteral("#FF9500")) : ink.secondary);
        painter.drawText(QRect(right - w, line.top(), w, line.height()), Qt::AlignRight | Qt::AlignVCenter,
                         row.trailing);
        right -= w + ink.gap;
    }
    if (row.percent) {
        const int w = std::max(scaledPixels(44), metrics.horizontalAdvance(*row.percent));
        painter.setPen(ink.secondary);
        painter.drawText(QRect(right - w, line.top(), w, line.height()), Qt::AlignRight | Qt::AlignVCenter,
                         *row.percent);
        right -= w + ink.gap;
    }
    // A gap of 10 is already taken off after each text, so only the remaining 2 are subtracted to
    // make 12.
    return right - (scaledPixels(12) - ink.gap); // the spacer's least width
}

void RowsView::paintName(QPainter& painter, const Row& row, const QRect& line, int x, int right, const Ink& ink) const {
    const QFontMetrics metrics(ink.body);
    // Long trailing texts may reach past the name's start, so the room is kept from going
    // negative.
    const int room = std::max(0, right - x);
    // Cutting in the middle keeps both the start and the end of a long name readable.
    const QString name = metrics.elidedText(row.name, Qt::ElideMiddle, room);
    painter.setFont(ink.body);
    painter.setPen(resolved(row.nameColor, *this));
    painter.drawText(QRect(x, line.top(), room, line.height()), Qt::AlignLeft | Qt::AlignVCenter, name);
    const int nameWidth = metrics.horizontalAdvance(name);
    // The caption takes only what the name leaves, and this test keeps its width above zero. With
    // x 24, right 284 and a name 100 wide, it starts at 134 and has 150.
    if (!row.caption.isEmpty() && nameWidth + ink.gap < room) {
        painter.setFont(ink.small);
        painter.setPen(ink.secondary);
        const int captionX = x + nameWidth + ink.gap;
        painter.drawText(QRect(captionX, line.top(), right - captionX, line.height()), Qt::AlignLeft | Qt::AlignVCenter,
                         QFontMetrics(ink.small).elidedText(row.caption, Qt::ElideRight, right - captionX));
    }
}

void RowsView::paintSubline(QPainter& painter, const Row& row, const QRect& line, int x, const Ink& ink) const {
    painter.setFont(ink.small);
    painter.setPen(ink.secondary);
    // QRect's bottom is its last pixel line, so an unscaled offset of 1 starts right under the
    // line. The subline is not elided and may run under the trailing texts up to the widget's
    // edge.
    painter.drawText(QRect(x, line.bottom() + scaledPixels(1), width() - x, QFontMetrics(ink.small).height()),
                     Qt::AlignLeft | Qt::AlignVCenter, row.subline);
}

namespace {

// A one-point rule in the surface rule colour of the current look.
class Divider : public QWidget {
public:
    explicit Divider(QWidget* parent)
        : QWidget(parent) {
        setObjectName(QStringLiteral("analyticsDivider"));
        setFixedHeight(1);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        // Resolved at each paint, so the rule follows a palette change without a refresh.
        painter.fillRect(rect(), resolved(ThemeColor::surfaceRule, *this));
    }
};

} // namespace

QWidget* makeDivider(QWidget* parent) {
    return new Divider(parent);
}

} // namespace tolvan
