/*
 * Turns one card and a face width into rectangles and ready-to-draw texts, or into the face's
 * height alone. Both entry points measure the title row, make the chips if there are any to show,
 * and hand those sizes to one stacking function, which fixes the top and height of each row. The
 * full layout then places the parts of each row inside its span, while the bare height stops after
 * stacking. Because sizes and stacking are shared, the two agree as long as the counted name lines
 * match the lines really broken. Hit testing and tooltips read the finished rectangles and measure
 * nothing again.
 */
#include "board_views/CardFaceLayout.h"

#include "base/Calendar.h"
#include "board_views/CardFaceDetailRow.h"
#include "look/FlowLayout.h"

#include <QFontMetricsF>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace tolvan {
namespace {

namespace Metrics = CardFaceMetrics;

constexpr double titleSpacing = 7;
constexpr double tagDotSize = 6; // a tag's dot
// Applied on both sides of a chip, so a chip is 14 wider and 4 taller than what it holds.
constexpr double chipPaddingX = 7;
constexpr double chipPaddingY = 2;

// The content of the face: between its leading and trailing paddings, none where the face is narrower.
struct Columns {
    // The order of these fields matters: right is computed from left, and width from both, and
    // members are initialised in the order they are declared.
    double left = Metrics::paddingLeading;
    double right = 0;
    double width = 0;

    // A face 200 wide gives right 189 and width 177. A face 20 wide would put right at 9, before
    // left, so right is held at 12 and the width becomes 0 instead of negative.
    explicit Columns(double faceWidth)
        : right(std::max(left, faceWidth - Metrics::paddingTrailing))
        , width(right - left) {}
};

// The name in at most two lines of the width: broken between words where it can, the second line shortened at
// its end when the name needs more.
QStringList nameLines(const QString& name, const CardFaceFonts& fonts, double width) {
    // The usual short name ends here on a cached width, without the cost of a text layout.
    if (fonts.width(fonts.name, name) <= width)
        return {name};
    const QFont& font = fonts.name;
    const QFontMetricsF metrics(font);
    QTextLayout layout(name, font);
    QTextOption option;
    // Breaking anywhere is the fallback for a single word wider than the line, which would
    // otherwise run past the width.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    // Only the first line is laid out; whatever follows its end becomes the second line as one
    // piece, to be elided.
    QTextLine first = layout.createLine();
    if (!first.isValid()) {
        layout.endLayout();
        return {name};
    }
    // The line takes in text only once it has a width, so its start and length must be read after
    // this.
    first.setLineWidth(width);
    const int firstEnd = first.textStart() + first.textLength();
    layout.endLayout();
    // Trimming drops the blanks around the break, so the second line does not start indented.
    const QString head = name.left(firstEnd).trimmed();
    const QString tail = name.mid(firstEnd).trimmed();
    // Happens when only blanks were left over, that is, when the name was too wide just because of
    // its trailing blanks. nameLineCount has to count this case as one line too.
    if (tail.isEmpty())
        return {head};
    return {head, metrics.elidedText(tail, Qt::ElideRight, width)};
}

// How many lines nameLines gives, without laying the name out: blanks at the end of a line take no room, so a name
// that fits without its trailing blanks is one line; any wider name breaks, and its second line is never empty.
int nameLineCount(const QString& name, const CardFaceFonts& fonts, double width) {
    // Most names are far shorter or far longer than the line: their characters' advances tell without shaping.
    const bool trailingBlank = !name.isEmpty() && name.back().isSpace();
    // A sure fit is taken as it is. A sure misfit counts only without a trailing blank, because
    // the summed advances include blanks that take no room at the line's end.
    if (const std::optional<bool> fits = fonts.nameFitsAtAGlance(name, width); fits && (*fits || !trailingBlank))
        return *fits ? 1 : 2;
    if (fonts.width(fonts.name, name) <= width)
        return 1;
    // Find the end of the name without its trailing blanks; it reaches 0 when the name is blank
    // throughout.
    qsizetype end = name.size();
    while (end > 0 && name.at(end - 1).isSpace())
        --end;
    // The shortened name is measured only if something was cut off; otherwise its width is already
    // known to be too large.
    if (end == 0 || (end < name.size() && fonts.width(fonts.name, name.left(end)) <= width))
        return 1;
    return 2;
}

QSizeF markerSize(PriorityMarker::Kind kind, const CardFaceFonts& fonts, double textWidth) {
    switch (kind) {
    case PriorityMarker::Kind::chip:
        return QSizeF(5 + 8 + 3 + textWidth + 5, std::max(8.0, fonts.markerLine) + 4);
    case PriorityMarker::Kind::symbol:
        return QSizeF(10, 12);
    case PriorityMarker::Kind::none:
        break;
    }
    // The zero width tells measureTitle to leave out the gap beside the marker as well.
    return QSizeF(0, 0);
}

// The title row's priority marker at the trailing edge, and the width it leaves the name.
struct TitleRow {
    PriorityMarker marker;
    // Stays 0 unless the marker is a chip; kept so that placing the text does not measure it
    // again.
    double markerTextWidth = 0;
    // Only the size; placeTitleRow decides where it goes.
    QSizeF markerFrame;
    double nameWidth = 0;
};

TitleRow measureTitle(const Card& card, const CardFaceFonts& fonts, double contentWidth) {
    TitleRow title;
    title.marker = priorityMarker(card.priority);
    if (title.marker.kind == PriorityMarker::Kind::chip)
        title.markerTextWidth = fonts.width(fonts.marker, title.marker.text);
    title.markerFrame = markerSize(title.marker.kind, fonts, title.markerTextWidth);
    // With 177 of content and a marker 41 wide, 48 is taken and the name gets 129. Without a
    // marker the name gets all of it.
    const double markerRoom = title.markerFrame.width() > 0 ? title.markerFrame.width() + titleSpacing : 0;
    title.nameWidth = std::max(0.0, contentWidth - markerRoom);
    return title;
}

// The chips of the face, unplaced: the deadline chip first when there is a deadline, then one per tag.
QList<CardFaceLayout::Chip> makeChips(const CardFaceInputs& inputs, const DeadlineChipStyle& style,
                                      const CardFaceFonts& fonts, const QDateTime& now, const Calendar& calendar,
                                      bool withTooltip) {
    QList<CardFaceLayout::Chip> chips;
    const Card& card = inputs.card;
    if (card.deadline) {
        // The style picks the font, so urgency can change the chip's width and height, and through
        // them the wrapping and the face's height.
        const QFont& font = style.semibold ? fonts.chipStrong : fonts.chip;
        const double textH = style.semibold ? fonts.chipStrongLine : fonts.chipLine;
        CardFaceLayout::Chip chip;
        chip.text = deadlineText(*card.deadline, now, calendar);
        chip.symbol = style.symbol;
        // The tooltip does not affect the size, so the bare height skips making it.
        if (withTooltip)
            chip.tooltip = deadlineTooltip(*card.deadline);
        const double textW = fonts.width(font, chip.text);
        const double symbolW = chip.symbol.isEmpty() ? 0 : 9 + Metrics::labelSpacing;
        const double inner = std::max(textH, chip.symbol.isEmpty() ? 0.0 : 9.0);
        // Rectangles here start at 0,0 and are moved later by placeChips. With a symbol and a text
        // 40 wide the width is 7 + 9 + 4 + 40 + 7 = 67.
        chip.rect = QRectF(0, 0, chipPaddingX + symbolW + textW + chipPaddingX, inner + 2 * chipPaddingY);
        if (!chip.symbol.isEmpty())
            chip.symbolRect = QRectF(chipPaddingX, chipPaddingY + (inner - 9) / 2, 9, 9);
        // Symbol and text are each centred in the inner height, so the taller one fills it.
        chip.textRect = QRectF(chipPaddingX + symbolW, chipPaddingY + (inner - textH) / 2, textW, textH);
        chips.append(chip);
    }
    const double tagTextH = fonts.chipLine;
    for (const Tag& tag : inputs.tags) {
        CardFaceLayout::Chip chip;
        chip.text = tag.name;
        chip.color = tag.color;
        const double textW = fonts.width(fonts.chip, chip.text);
        // A tag name 30 wide gives 7 + 6 + 4 + 30 + 7 = 54.
        chip.rect = QRectF(0, 0, chipPaddingX + tagDotSize + Metrics::labelSpacing + textW + chipPaddingX,
                           tagTextH + 2 * chipPaddingY);
        chip.symbolRect = QRectF(chipPaddingX, chipPaddingY + (tagTextH - tagDotSize) / 2, tagDotSize, tagDotSize);
        chip.textRect = QRectF(chipPaddingX + tagDotSize + Metrics::labelSpacing, chipPaddingY, textW, tagTextH);
        chips.append(chip);
    }
    return chips;
}

// Keeps the order of the chips, which lets placeChips match each returned corner to its chip by
// index.
QList<QSizeF> sizesOf(const QList<CardFaceLayout::Chip>& chips) {
    QList<QSizeF> sizes;
    sizes.reserve(chips.size());
    for (const auto& chip : chips)
        sizes.append(chip.rect.size());
    return sizes;
}

// ---- The heights of the rows, one function a row, and how they stack: the layout and the bare height both take
// their rows from here.

double titleRowHeight(const TitleRow& title, qsizetype nameLineCount, const CardFaceFonts& fonts) {
    return std::max(fonts.nameLine * double(nameLineCount), title.markerFrame.height());
}

// The strip's content height, at least the 12 of the stop button. Shared by the row's height and
// placeRunningStrip, so that both centre on the same measure.
double stripInner(const CardFaceFonts& fonts) {
    return std::max(12.0, fonts.stripLine);
}

double stripRowHeight(const CardFaceFonts& fonts) {
    // 5 above and 5 below the content, the same 5 that placeRunningStrip adds to the row's top.
    return stripInner(fonts) + 10;
}

double chipRowHeight(const QList<QSizeF>& chipSizes, double contentWidth) {
    // Must use the same spacing and width as placeChips, or the chips would wrap into a different
    // number of lines than the row has room for.
    return FlowLayout{Metrics::chipSpacing}.sizeThatFits(chipSizes, contentWidth).height();
}

double progressRowHeight(const CardFaceFonts& fonts) {
    // At least the thickness of the bar, which is 4.
    return std::max(4.0, fonts.progressLine);
}

double repairInner(const CardFaceFonts& fonts) {
    // At least the side of the repair symbol, which is 10.
    return std::max(10.0, fonts.repairLine);
}

double repairRowHeight(const CardFaceFonts& fonts) {
    return repairInner(fonts) + 10;
}

// One row's top and height in the face.
struct Span {
    double top = 0;
    double height = 0;
};

// The rows of the face, top to bottom; those the card does not show have none.
struct FaceRows {
    Span title;
    Span detail;
    std::optional<Span> strip;
    std::optional<Span> chips;
    std::optional<Span> progress;
    std::optional<Span> repair;
    double faceHeight = 0;
};

// The rows the card shows, stacked from the top padding with the part spacing between each two and the bottom
// padding under the last; the face's height rounded up to a whole point. The title's lines are counted and the
// chips made by the caller (the layout lays them out, the bare height only measures them).
FaceRows stackRows(const CardFaceInputs& inputs, const CardFaceFonts& fonts, double titleHeight,
                   const QList<QSizeF>& chipSizes, double contentWidth) {
    FaceRows rows;
    // For a title 34 high and a detail row 14 high: the title spans 10 to 44, the detail row 50 to
    // 64, and with the bottom padding the face is 74 high.
    double y = Metrics::paddingTop;
    rows.title = Span{y, titleHeight};
    y += titleHeight;
    // Each call moves y on, so the calls below must stay in the order the rows appear. The spacing
    // goes before a row, so a row that is left out leaves no gap.
    auto next = [&y](double height) {
        y += Metrics::partSpacing;
        const Span span{y, height};
        y += height;
        return span;
    };
    rows.detail = next(detailRowHeight(detailTrailing(inputs), fonts));
    if (showsRunningSession(inputs))
        rows.strip = next(stripRowHeight(fonts));
    if (showsChips(inputs))
        rows.chips = next(chipRowHeight(chipSizes, contentWidth));
    if (inputs.progress)
        rows.progress = next(progressRowHeight(fonts));
    if (repairChip(inputs.card, inputs.resolution))
        rows.repair = next(repairRowHeight(fonts));
    rows.faceHeight = std::ceil(y + Metrics::paddingBottom);
    return rows;
}

// ---- The rows laid out in the spans they were given.

void placeTitleRow(CardFaceLayout& layout, const TitleRow& title, const CardFaceFonts& fonts, const Columns& columns,
                   double top) {
    // The name, then the priority marker, top-aligned.
    layout.marker = title.marker;
    const QSizeF marker = title.markerFrame;
    const double right = columns.right;
    if (layout.marker.kind == PriorityMarker::Kind::chip) {
        // With right at 189 and a chip 41 wide, the chip starts at 148, its symbol at 153 and its
        // text at 164, ending 5 short of the edge.
        layout.markerRect = QRectF(right - marker.width(), top, marker.width(), marker.height());
        layout.markerSymbolRect = QRectF(layout.markerRect.left() + 5, top + (marker.height() - 8) / 2, 8, 8);
        layout.markerTextRect =
            QRectF(layout.markerSymbolRect.right() + 3, top + 2, title.markerTextWidth, marker.height() - 4);
    } else if (layout.marker.kind == PriorityMarker::Kind::symbol) {
        layout.markerRect = QRectF(right - marker.width(), top, marker.width(), marker.height());
        layout.markerSymbolRect = QRectF(right - 10, top + 2, 10, 10);
    }
    layout.nameLineHeight = fonts.nameLine;
    // The height comes from layout.nameLines, so the name must be broken into lines before this is
    // called.
    layout.nameRect =
        QRectF(columns.left, top, title.nameWidth, layout.nameLineHeight * double(layout.nameLines.size()));
}

void placeRunningStrip(CardFaceLayout& layout, const CardFaceInputs& inputs, const CardFaceFonts& fonts,
                       const Columns& columns, const Span& row) {
    const double inner = stripInner(fonts);
    layout.stripRect = QRectF(columns.left, row.top, columns.width, row.height);
    layout.stopRect = QRectF(columns.left + 7, row.top + 5 + (inner - 12) / 2, 12, 12);
    layout.stripText = runningSessionText(inputs.elapsed);
    const double textLeft = layout.stopRect.right() + 6;
    // The text starts 25 after the left column (7 + 12 + 6) and stops 7 before the right one; in a
    // narrow face its width stops at 0.
    layout.stripTextRect = QRectF(textLeft, row.top + 5 + (inner - fonts.stripLine) / 2,
                                  std::max(0.0, columns.right - 7 - textLeft), fonts.stripLine);
}

// The deadline, then the tags, wrapped by the flow layout.
void placeChips(CardFaceLayout& layout, QList<CardFaceLayout::Chip> chips, const Card& card, const Columns& columns,
                const Span& row) {
    const QList<QPointF> corners = FlowLayout{Metrics::chipSpacing}.place(
        sizesOf(chips), QRectF(columns.left, row.top, columns.width, row.height));
    for (qsizetype i = 0; i < chips.size(); ++i) {
        const QPointF offset = corners[i];
        chips[i].rect.translate(offset);
        chips[i].symbolRect.translate(offset);
        chips[i].textRect.translate(offset);
    }
    // Relies on makeChips putting the deadline chip first, under this same condition. Taken after
    // the move, so it keeps its place in the flow.
    if (card.deadline)
        layout.deadlineChip = chips.takeFirst();
    layout.tagChips = std::move(chips);
}

void placeProgressRow(CardFaceLayout& layout, const ChecklistProgress& progress, const CardFaceFonts& fonts,
                      const Columns& columns, const Span& row) {
    layout.progress = progressRow(progress);
    const double textW = fonts.width(fonts.progress, layout.progress->text);
    const double textH = fonts.progressLine;
    layout.progressRect = QRectF(columns.left, row.top, columns.width, row.height);
    layout.progressTextRect = QRectF(columns.right - textW, row.top + (row.height - textH) / 2, textW, textH);
    // The bar gets what the text leaves, less a gap of 8: of 177 with a text 30 wide, 139. It
    // shrinks to 0 before it could turn negative.
    layout.progressBarRect =
        QRectF(columns.left, row.top + (row.height - 4) / 2, std::max(0.0, columns.width - textW - 8), 4);
}

void placeRepairChip(CardFaceLayout& layout, const CardFaceFonts& fonts, const Columns& columns, const Span& row) {
    const double inner = repairInner(fonts);
    layout.repairRect = QRectF(columns.left, row.top, columns.width, row.height);
    layout.repairSymbolRect = QRectF(columns.left + 7, row.top + 5 + (inner - 10) / 2, 10, 10);
    const double textLeft = layout.repairSymbolRect.right() + 5;
    layout.repairTextRect = QRectF(textLeft, row.top + 5 + (inner - fonts.repairLine) / 2,
                                   std::max(0.0, columns.right - 7 - textLeft), fonts.repairLine);
}

} // namespace

CardFaceLayout layoutCardFace(const CardFaceInputs& inputs, double width, const CardFaceFonts& fonts,
                              const QDateTime& now, const Calendar& calendar, const QString& homePath) {
    const Card& card = inputs.card;
    CardFaceLayout layout;
    layout.urgency = deadlineUrgency(card, now, calendar);
    layout.fill = cardFill(card);
    layout.border = cardBorder(card, layout.urgency, inputs.isTimerRunning);
    layout.nameColor = cardNameColor(card);
    layout.shadowOpacity = cardShadowOpacity(card);

    const Columns columns(width);
    const TitleRow title = measureTitle(card, fonts, columns.width);
    layout.nameLines = nameLines(card.name(), fonts, title.nameWidth);
    QList<CardFaceLayout::Chip> chips;
    if (showsChips(inputs)) {
        layout.deadlineStyle = deadlineChipStyle(layout.urgency);
        // Made under the same condition stackRows uses for the chip row, so the row's height and
        // the chips go together.
        chips = makeChips(inputs, layout.deadlineStyle, fonts, now, calendar, true);
    }
    const FaceRows rows =
        stackRows(inputs, fonts, titleRowHeight(title, layout.nameLines.size(), fonts), sizesOf(chips), columns.width);

    placeTitleRow(layout, title, fonts, columns, rows.title.top);
    layOutDetailRow(layout, inputs, fonts, homePath, columns.left, columns.right, rows.detail.top);
    if (rows.strip)
        placeRunningStrip(layout, inputs, fonts, columns, *rows.strip);
    if (rows.chips)
        placeChips(layout, std::move(chips), card, columns, *rows.chips);
    if (rows.progress)
        placeProgressRow(layout, *inputs.progress, fonts, columns, *rows.progress);
    // The same call decides in stackRows whether there is a repair row, so repairRect is set only
    // when repair has content, which tooltipAt depends on.
    layout.repair = repairChip(card, inputs.resolution);
    if (rows.repair)
        placeRepairChip(layout, fonts, columns, *rows.repair);
    layout.face = QRectF(0, 0, width, rows.faceHeight);
    return layout;
}

double cardFaceHeight(const CardFaceInputs& inputs, double width, const CardFaceFonts& fonts, const QDateTime& now,
                      const Calendar& calendar) {
    const Card& card = inputs.card;
    const Columns columns(width);
    const TitleRow title = measureTitle(card, fonts, columns.width);
    // Counting replaces breaking the name; the count must equal the number of lines nameLines
    // returns, or the face would not fit the height reserved for it.
    const int lines = nameLineCount(card.name(), fonts, title.nameWidth);
    QList<QSizeF> chipSizes;
    if (showsChips(inputs)) {
        // Here urgency matters only for the deadline chip's font and symbol, so it is not worked
        // out for a card without a deadline.
        const DeadlineUrgency urgency = card.deadline ? deadlineUrgency(card, now, calendar) : DeadlineUrgency::none;
        chipSizes = sizesOf(makeChips(inputs, deadlineChipStyle(urgency), fonts, now, calendar, false));
    }
    return stackRows(inputs, fonts, titleRowHeight(title, lines, fonts), chipSizes, columns.width).faceHeight;
}

CardFaceLayout::Control CardFaceLayout::controlAt(const QPointF& point) const {
    // The target reaches 2 beyond the button on each side. trailingRect can also hold a badge, so
    // the kind is checked first.
    if (trailing == DetailTrailing::startFocus && trailingRect.adjusted(-2, -2, 2, 2).contains(point))
        return Control::startFocus;
    // Without a strip, stopRect is an empty rectangle at 0,0, and growing it by 3 would make the
    // face's top-left corner act as a stop button; hence the check on stripRect.
    if (stripRect && stopRect.adjusted(-3, -3, 3, 3).contains(point))
        return Control::stopFocus;
    return Control::none;
}

std::optional<QString> CardFaceLayout::tooltipAt(const QPointF& point, const QString& displayPath) const {
    if (!face.contains(point))
        return std::nullopt;
    if (marker.kind != PriorityMarker::Kind::none && markerRect.contains(point))
        return marker.tooltip;
    // Asked before the detail row, so the button's own tooltip wins wherever the two rectangles
    // overlap.
    if (trailing == DetailTrailing::startFocus && trailingRect.contains(point))
        return trailingTooltip;
    if (detailRect.contains(point))
        return displayPath;
    if (stripRect && stopRect.adjusted(-3, -3, 3, 3).contains(point))
        return stopFocusTooltip();
    if (deadlineChip && deadlineChip->rect.contains(point))
        return deadlineChip->tooltip;
    // progress can be read here because placeProgressRow sets it together with progressRect.
    if (progressRect && progressRect->contains(point))
        return progress->tooltip;
    if (repairRect && repairRect->contains(point))
        return repair->help;
    return std::nullopt;
}

} // namespace tolvan
