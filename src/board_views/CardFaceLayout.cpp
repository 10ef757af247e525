#include "board_views/CardFaceLayout.h"

#include "base/Calendar.h"
#include "look/FlowLayout.h"
#include "look/TextStyle.h"
#include "platform/SizeScale.h"

#include <QFontMetricsF>
#include <QTextLayout>

#include <algorithm>
#include <array>
#include <cmath>

namespace tolvan {
namespace {

namespace Metrics = CardFaceMetrics;

constexpr double titleSpacing = 7;
constexpr double detailSpacing = 6;
constexpr double spacerMinimum = 4;
constexpr double labelSpacing = 4; // between a label's symbol and its text
constexpr double dotSize = 7;      // the project's dot
constexpr double tagDotSize = 6;   // a tag's dot
constexpr double chipPaddingX = 7;
constexpr double chipPaddingY = 2;

using TextStyle::sized;

// The name in at most two lines of the width: broken between words where it can, the second line shortened at
// its end when the name needs more.
QStringList nameLines(const QString& name, const CardFaceFonts& fonts, double width) {
    if (fonts.width(fonts.name, name) <= width)
        return {name};
    const QFont& font = fonts.name;
    const QFontMetricsF metrics(font);
    QTextLayout layout(name, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine first = layout.createLine();
    if (!first.isValid()) {
        layout.endLayout();
        return {name};
    }
    first.setLineWidth(width);
    const int firstEnd = first.textStart() + first.textLength();
    layout.endLayout();
    const QString head = name.left(firstEnd).trimmed();
    const QString tail = name.mid(firstEnd).trimmed();
    if (tail.isEmpty())
        return {head};
    return {head, metrics.elidedText(tail, Qt::ElideRight, width)};
}

// How many lines nameLines gives, without laying the name out: blanks at the end of a line take no room, so a name
// that fits without its trailing blanks is one line; any wider name breaks, and its second line is never empty.
int nameLineCount(const QString& name, const CardFaceFonts& fonts, double width) {
    // Most names are far shorter or far longer than the line: their characters' advances tell without shaping.
    const bool trailingBlank = !name.isEmpty() && name.back().isSpace();
    if (const std::optional<bool> fits = fonts.nameFitsAtAGlance(name, width); fits && (*fits || !trailingBlank))
        return *fits ? 1 : 2;
    if (fonts.width(fonts.name, name) <= width)
        return 1;
    qsizetype end = name.size();
    while (end > 0 && name.at(end - 1).isSpace())
        --end;
    if (end == 0 || (end < name.size() && fonts.width(fonts.name, name.left(end)) <= width))
        return 1;
    return 2;
}

struct DetailItem {
    CardFaceLayout::DetailPiece piece;
    double ideal = 0;
    int priority = 0; // who keeps room longest
    bool shrinks = false;
    Qt::TextElideMode elide = Qt::ElideRight;
    double width = 0; // given
    // The part it belongs to (the title, the project, the location), which is shown whole or left out whole; -1
    // for the trailing badge.
    int part = -1;
};

// Gives the shrinking items their room, the highest priority first; items of one priority share what is left.
void shareRoom(QList<DetailItem>& items, double room) {
    QList<int> priorities;
    for (const DetailItem& item : items) {
        if (item.shrinks && !priorities.contains(item.priority))
            priorities.append(item.priority);
    }
    std::sort(priorities.begin(), priorities.end(), std::greater<>());
    for (int priority : priorities) {
        QList<DetailItem*> group;
        double wanted = 0;
        for (DetailItem& item : items) {
            if (item.shrinks && item.priority == priority) {
                group.append(&item);
                wanted += item.ideal;
            }
        }
        if (wanted <= room) {
            for (DetailItem* item : group)
                item->width = item->ideal;
            room -= wanted;
            continue;
        }
        // Not enough for all of them: the narrow ones keep their ideal, the rest share equally.
        std::sort(group.begin(), group.end(), [](auto* a, auto* b) { return a->ideal < b->ideal; });
        for (qsizetype i = 0; i < group.size(); ++i) {
            const double share = std::max(0.0, room / double(group.size() - i));
            group[i]->width = std::min(group[i]->ideal, share);
            room -= group[i]->width;
        }
        room = 0;
    }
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
    return QSizeF(0, 0);
}

double detailRowHeight(DetailTrailing trailing, const CardFaceFonts& fonts) {
    switch (trailing) {
    case DetailTrailing::startFocus:
        return std::max(fonts.detailLine, fonts.actionLine);
    case DetailTrailing::badge:
    case DetailTrailing::none:
        break;
    }
    return fonts.detailLine;
}

double stripInner(const CardFaceFonts& fonts) {
    return std::max(12.0, fonts.stripLine);
}

double repairInner(const CardFaceFonts& fonts) {
    return std::max(10.0, fonts.repairLine);
}

double progressHeight(const CardFaceFonts& fonts) {
    return std::max(4.0, fonts.progressLine);
}

// The chips of the face, unplaced: the deadline chip first when there is a deadline, then one per tag.
QList<CardFaceLayout::Chip> makeChips(const CardFaceInputs& inputs, DeadlineUrgency urgency,
                                      const DeadlineChipStyle& style, const CardFaceFonts& fonts, const QDateTime& now,
                                      const Calendar& calendar, bool withTooltip) {
    QList<CardFaceLayout::Chip> chips;
    const Card& card = inputs.card;
    if (card.deadline) {
        const QFont& font = style.semibold ? fonts.chipStrong : fonts.chip;
        const double textH = style.semibold ? fonts.chipStrongLine : fonts.chipLine;
        CardFaceLayout::Chip chip;
        chip.text = deadlineText(*card.deadline, now, calendar);
        chip.symbol = style.symbol;
        if (withTooltip)
            chip.tooltip = deadlineTooltip(*card.deadline);
        const double textW = fonts.width(font, chip.text);
        const double symbolW = chip.symbol.isEmpty() ? 0 : 9 + labelSpacing;
        const double inner = std::max(textH, chip.symbol.isEmpty() ? 0.0 : 9.0);
        chip.rect = QRectF(0, 0, chipPaddingX + symbolW + textW + chipPaddingX, inner + 2 * chipPaddingY);
        if (!chip.symbol.isEmpty())
            chip.symbolRect = QRectF(chipPaddingX, chipPaddingY + (inner - 9) / 2, 9, 9);
        chip.textRect = QRectF(chipPaddingX + symbolW, chipPaddingY + (inner - textH) / 2, textW, textH);
        chips.append(chip);
    }
    (void)urgency;
    const double tagTextH = fonts.chipLine;
    for (const Tag& tag : inputs.tags) {
        CardFaceLayout::Chip chip;
        chip.text = tag.name;
        chip.color = tag.color;
        const double textW = fonts.width(fonts.chip, chip.text);
        chip.rect =
            QRectF(0, 0, chipPaddingX + tagDotSize + labelSpacing + textW + chipPaddingX, tagTextH + 2 * chipPaddingY);
        chip.symbolRect = QRectF(chipPaddingX, chipPaddingY + (tagTextH - tagDotSize) / 2, tagDotSize, tagDotSize);
        chip.textRect = QRectF(chipPaddingX + tagDotSize + labelSpacing, chipPaddingY, textW, tagTextH);
        chips.append(chip);
    }
    return chips;
}

QList<QSizeF> sizesOf(const QList<CardFaceLayout::Chip>& chips) {
    QList<QSizeF> sizes;
    sizes.reserve(chips.size());
    for (const auto& chip : chips)
        sizes.append(chip.rect.size());
    return sizes;
}

} // namespace

struct CardFaceFonts::Widths {
    std::array<QHash<QString, double>, 9> bySlot;
    // The name font's advance of each character that is judged at a glance (below nameGlanceEnd), once measured.
    std::array<double, 0x250> nameAdvances;
    // How far the kerning of one pair of neighbours may move a name's advance, at most.
    double namePairSlack = 0;

    Widths() { nameAdvances.fill(-1); }
};

namespace {

// Latin letters, digits, punctuation and spaces: each shapes one glyph of its own advance, moved only by kerning.
bool shapesAlone(char16_t c) {
    return (c >= 0x20 && c <= 0x7E) || (c >= 0xA0 && c < 0x250 && c != 0xAD);
}

// A pair of neighbours is kerned by far less than this share of the line height in text faces.
constexpr double pairSlackOfLine = 0.15;

} // namespace

std::optional<bool> CardFaceFonts::nameFitsAtAGlance(const QString& text, double width) const {
    if (!m_widths || text.isEmpty())
        return std::nullopt;
    std::array<double, 0x250>& advances = m_widths->nameAdvances;
    double sum = 0;
    std::optional<QFontMetricsF> metrics;
    for (const QChar ch : text) {
        const char16_t c = ch.unicode();
        if (!shapesAlone(c))
            return std::nullopt;
        if (advances[c] < 0) {
            if (!metrics)
                metrics.emplace(name);
            advances[c] = metrics->horizontalAdvance(ch);
        }
        sum += advances[c];
    }
    const double slack = m_widths->namePairSlack * double(text.size() - 1) + 1;
    if (std::ceil(sum + slack) <= width)
        return true;
    if (sum - slack > width)
        return false;
    return std::nullopt;
}

double CardFaceFonts::width(const QFont& font, const QString& text) const {
    const std::array<const QFont*, 9> fontSlots{&name, &marker,     &detail,   &action, &strip,
                                                &chip, &chipStrong, &progress, &repair};
    const auto fontSlot = std::find(fontSlots.begin(), fontSlots.end(), &font);
    if (fontSlot == fontSlots.end() || !m_widths)
        return std::ceil(QFontMetricsF(font).horizontalAdvance(text));
    QHash<QString, double>& widths = m_widths->bySlot[std::size_t(fontSlot - fontSlots.begin())];
    if (const auto found = widths.constFind(text); found != widths.cend())
        return *found;
    if (widths.size() > 8192)
        widths.clear();
    const double measured = std::ceil(QFontMetricsF(font).horizontalAdvance(text));
    widths.insert(text, measured);
    return measured;
}

CardFaceFonts CardFaceFonts::from(const QFont& base) {
    CardFaceFonts fonts;
    fonts.name = sized(base, 13.5, QFont::DemiBold);
    fonts.marker = sized(base, 10, QFont::DemiBold);
    fonts.marker.setLetterSpacing(QFont::AbsoluteSpacing, scaledPoints(0.4));
    fonts.detail = sized(base, 11, QFont::Normal);
    fonts.action = sized(base, 11, QFont::Medium);
    fonts.strip = sized(base, 11.5, QFont::DemiBold);
    fonts.chip = sized(base, 11, QFont::Normal);
    fonts.chipStrong = sized(base, 11, QFont::DemiBold);
    fonts.progress = sized(base, 11, QFont::Medium);
    fonts.repair = sized(base, 11, QFont::Medium);
    auto line = [](const QFont& font) { return std::ceil(QFontMetricsF(font).height()); };
    fonts.nameLine = std::ceil(QFontMetricsF(fonts.name).lineSpacing());
    fonts.markerLine = line(fonts.marker);
    fonts.detailLine = line(fonts.detail);
    fonts.actionLine = line(fonts.action);
    fonts.stripLine = line(fonts.strip);
    fonts.chipLine = line(fonts.chip);
    fonts.chipStrongLine = line(fonts.chipStrong);
    fonts.progressLine = line(fonts.progress);
    fonts.repairLine = line(fonts.repair);
    fonts.m_widths = std::make_shared<Widths>();
    fonts.m_widths->namePairSlack = pairSlackOfLine * QFontMetricsF(fonts.name).height();
    return fonts;
}

CardFaceLayout layoutCardFace(const CardFaceInputs& inputs, double width, const CardFaceFonts& fonts,
                              const QDateTime& now, const Calendar& calendar, const QString& homePath) {
    using Piece = CardFaceLayout::DetailPiece;
    const Card& card = inputs.card;
    CardFaceLayout layout;
    layout.urgency = deadlineUrgency(card, now, calendar);
    layout.fill = cardFill(card);
    layout.border = cardBorder(card, layout.urgency, inputs.isTimerRunning);
    layout.nameColor = cardNameColor(card);
    layout.shadowOpacity = cardShadowOpacity(card);

    const double left = Metrics::paddingLeading;
    const double right = std::max(left, width - Metrics::paddingTrailing);
    const double contentWidth = right - left;
    double y = Metrics::paddingTop;

    // Title row: the name, then the priority marker, top-aligned.
    layout.marker = priorityMarker(card.priority);
    const double markerTextW =
        layout.marker.kind == PriorityMarker::Kind::chip ? fonts.width(fonts.marker, layout.marker.text) : 0;
    const QSizeF marker = markerSize(layout.marker.kind, fonts, markerTextW);
    if (layout.marker.kind == PriorityMarker::Kind::chip) {
        layout.markerRect = QRectF(right - marker.width(), y, marker.width(), marker.height());
        layout.markerSymbolRect = QRectF(layout.markerRect.left() + 5, y + (marker.height() - 8) / 2, 8, 8);
        layout.markerTextRect = QRectF(layout.markerSymbolRect.right() + 3, y + 2, markerTextW, marker.height() - 4);
    } else if (layout.marker.kind == PriorityMarker::Kind::symbol) {
        layout.markerRect = QRectF(right - marker.width(), y, marker.width(), marker.height());
        layout.markerSymbolRect = QRectF(right - 10, y + 2, 10, 10);
    }
    const double nameWidth = std::max(0.0, contentWidth - (marker.width() > 0 ? marker.width() + titleSpacing : 0));
    layout.nameLines = nameLines(card.name(), fonts, nameWidth);
    layout.nameLineHeight = fonts.nameLine;
    layout.nameRect = QRectF(left, y, nameWidth, layout.nameLineHeight * double(layout.nameLines.size()));
    y += std::max(layout.nameRect.height(), marker.height()) + Metrics::partSpacing;

    // Detail row: folder name and project when they say something, the location, and the trailing element.
    const double detailHeight = fonts.detailLine;
    QList<DetailItem> items;
    int part = 0;
    auto addText = [&](const QString& text, int priority, Qt::TextElideMode elide) {
        DetailItem item;
        item.piece = Piece{Piece::Kind::text, text, {}, {}};
        item.ideal = fonts.width(fonts.detail, text);
        item.priority = priority;
        item.shrinks = true;
        item.elide = elide;
        item.part = part;
        items.append(item);
    };
    auto addSeparator = [&] {
        DetailItem item;
        item.piece = Piece{Piece::Kind::separator, QStringLiteral("/"), {}, {}};
        item.ideal = item.width = fonts.width(fonts.detail, item.piece.text);
        item.part = part;
        items.append(item);
    };
    if (card.hasCustomTitle()) {
        addText(card.displayName, 1, Qt::ElideRight);
        addSeparator();
        ++part;
    }
    if (inputs.project) {
        DetailItem dot;
        dot.piece = Piece{Piece::Kind::dot, {}, {}, inputs.project->color};
        dot.ideal = dot.width = dotSize;
        dot.part = part;
        items.append(dot);
        addText(inputs.project->name, 1, Qt::ElideRight);
        addSeparator();
        ++part;
    }
    addText(cardLocationText(card.displayPath, homePath), 0, Qt::ElideLeft);

    layout.trailing = detailTrailing(inputs);
    const QFont& trailingFont = layout.trailing == DetailTrailing::startFocus ? fonts.action : fonts.detail;
    const double trailingHeight = layout.trailing == DetailTrailing::startFocus ? fonts.actionLine : fonts.detailLine;
    double trailingWidth = 0;
    double trailingSymbolSide = 0;
    if (layout.trailing == DetailTrailing::startFocus) {
        layout.trailingSymbol = QStringLiteral("play.circle");
        layout.trailingText = startFocusLabel(*inputs.startFocus);
        layout.trailingTooltip = startFocusTooltip(*inputs.startFocus);
    } else if (layout.trailing == DetailTrailing::badge) {
        const WorkspaceBadge badge = *workspaceBadge(inputs.workspaceState);
        layout.trailingSymbol = badge.symbol;
        layout.trailingText = badge.text;
        layout.trailingIsWarning = badge.isWarning;
    }
    if (layout.trailing != DetailTrailing::none) {
        trailingSymbolSide = std::round(trailingHeight * 0.8);
        trailingWidth = trailingSymbolSide + labelSpacing + fonts.width(trailingFont, layout.trailingText);
    }
    const double rowHeight = detailRowHeight(layout.trailing, fonts);

    double trailingGiven = trailingWidth;
    if (layout.trailing == DetailTrailing::badge) {
        // The badge gives way after the location and the names, the Start Focus button never.
        DetailItem badge;
        badge.ideal = trailingWidth;
        badge.priority = 2;
        badge.shrinks = true;
        items.append(badge);
    }
    // A part keeps at least a few characters, or it is left out whole with its separator and dot, the location
    // first, then the names from the last: the row never shows a bare ellipsis between separators, and nothing
    // runs under the trailing element.
    const double partMinimum = fonts.width(fonts.detail, QStringLiteral("www\u2026"));
    for (;;) {
        double fixed = detailSpacing * double(std::max<qsizetype>(0, items.size() - 1));
        for (const DetailItem& item : items)
            fixed += item.shrinks ? 0 : item.width;
        if (layout.trailing != DetailTrailing::none) {
            fixed += 2 * detailSpacing + spacerMinimum;
            if (layout.trailing == DetailTrailing::startFocus)
                fixed += trailingWidth;
        }
        shareRoom(items, std::max(0.0, contentWidth - fixed));
        const bool overflows = fixed > contentWidth;
        qsizetype dropped = -1;
        for (qsizetype i = 0; i < items.size(); ++i) {
            const DetailItem& item = items[i];
            if (item.part < 0 || item.piece.kind != Piece::Kind::text ||
                (!overflows && item.width >= std::min(item.ideal, partMinimum)))
                continue;
            if (dropped < 0 || item.priority < items[dropped].priority ||
                (item.priority == items[dropped].priority && item.part > items[dropped].part))
                dropped = i;
        }
        if (dropped < 0)
            break;
        const int gone = items[dropped].part;
        items.removeIf([gone](const DetailItem& item) { return item.part == gone; });
        // The separator that led to a part left out leads to nothing.
        const auto lastPart =
            std::find_if(items.rbegin(), items.rend(), [](const DetailItem& item) { return item.part >= 0; });
        if (lastPart != items.rend() && lastPart->piece.kind == Piece::Kind::separator)
            items.erase(std::next(lastPart).base());
    }
    if (layout.trailing == DetailTrailing::badge)
        trailingGiven = items.takeLast().width;

    layout.detailRect = QRectF(left, y, contentWidth, rowHeight);
    const QFontMetricsF detail(fonts.detail);
    double x = left;
    for (DetailItem& item : items) {
        Piece piece = item.piece;
        const double pieceHeight = piece.kind == Piece::Kind::dot ? dotSize : detailHeight;
        piece.rect = QRectF(x, y + (rowHeight - pieceHeight) / 2, item.width, pieceHeight);
        if (piece.kind == Piece::Kind::text && item.width < item.ideal)
            piece.text = detail.elidedText(piece.text, item.elide, item.width);
        layout.detailPieces.append(piece);
        x += item.width + detailSpacing;
    }
    if (layout.trailing != DetailTrailing::none) {
        layout.trailingRect =
            QRectF(right - trailingGiven, y + (rowHeight - trailingHeight) / 2, trailingGiven, trailingHeight);
        layout.trailingSymbolRect = QRectF(layout.trailingRect.left(), y + (rowHeight - trailingSymbolSide) / 2,
                                           trailingSymbolSide, trailingSymbolSide);
        const double textLeft = layout.trailingSymbolRect.right() + labelSpacing;
        layout.trailingTextRect = QRectF(textLeft, layout.trailingRect.top(),
                                         std::max(0.0, layout.trailingRect.right() - textLeft), trailingHeight);
        if (trailingGiven < trailingWidth)
            layout.trailingText = QFontMetricsF(trailingFont)
                                      .elidedText(layout.trailingText, Qt::ElideRight, layout.trailingTextRect.width());
    }
    y += rowHeight;

    // The running-session strip.
    if (showsRunningSession(inputs)) {
        y += Metrics::partSpacing;
        const double inner = stripInner(fonts);
        layout.stripRect = QRectF(left, y, contentWidth, inner + 10);
        layout.stopRect = QRectF(left + 7, y + 5 + (inner - 12) / 2, 12, 12);
        layout.stripText = runningSessionText(inputs.elapsed);
        const double textLeft = layout.stopRect.right() + 6;
        layout.stripTextRect = QRectF(textLeft, y + 5 + (inner - fonts.stripLine) / 2,
                                      std::max(0.0, right - 7 - textLeft), fonts.stripLine);
        y += inner + 10;
    }

    // The chips: the deadline, then the tags, wrapped by the flow layout.
    if (showsChips(inputs)) {
        y += Metrics::partSpacing;
        layout.deadlineStyle = deadlineChipStyle(layout.urgency);
        QList<CardFaceLayout::Chip> chips =
            makeChips(inputs, layout.urgency, layout.deadlineStyle, fonts, now, calendar, true);
        const QList<QSizeF> sizes = sizesOf(chips);
        const FlowLayout flow{Metrics::chipSpacing};
        const QSizeF flowSize = flow.sizeThatFits(sizes, contentWidth);
        const QList<QPointF> corners = flow.place(sizes, QRectF(left, y, contentWidth, flowSize.height()));
        for (qsizetype i = 0; i < chips.size(); ++i) {
            const QPointF offset = corners[i];
            chips[i].rect.translate(offset);
            chips[i].symbolRect.translate(offset);
            chips[i].textRect.translate(offset);
        }
        if (card.deadline)
            layout.deadlineChip = chips.takeFirst();
        layout.tagChips = std::move(chips);
        y += flowSize.height();
    }

    // The key-file progress line.
    if (inputs.progress) {
        y += Metrics::partSpacing;
        layout.progress = progressRow(*inputs.progress);
        const double textW = fonts.width(fonts.progress, layout.progress->text);
        const double textH = fonts.progressLine;
        const double height = progressHeight(fonts);
        layout.progressRect = QRectF(left, y, contentWidth, height);
        layout.progressTextRect = QRectF(right - textW, y + (height - textH) / 2, textW, textH);
        layout.progressBarRect = QRectF(left, y + (height - 4) / 2, std::max(0.0, contentWidth - textW - 8), 4);
        y += height;
    }

    // The repair chip.
    layout.repair = repairChip(card, inputs.resolution);
    if (layout.repair) {
        y += Metrics::partSpacing;
        const double inner = repairInner(fonts);
        layout.repairRect = QRectF(left, y, contentWidth, inner + 10);
        layout.repairSymbolRect = QRectF(left + 7, y + 5 + (inner - 10) / 2, 10, 10);
        const double textLeft = layout.repairSymbolRect.right() + 5;
        layout.repairTextRect = QRectF(textLeft, y + 5 + (inner - fonts.repairLine) / 2,
                                       std::max(0.0, right - 7 - textLeft), fonts.repairLine);
        y += inner + 10;
    }

    y += Metrics::paddingBottom;
    layout.face = QRectF(0, 0, width, std::ceil(y));
    return layout;
}

double cardFaceHeight(const CardFaceInputs& inputs, double width, const CardFaceFonts& fonts, const QDateTime& now,
                      const Calendar& calendar) {
    const Card& card = inputs.card;
    const double left = Metrics::paddingLeading;
    const double right = std::max(left, width - Metrics::paddingTrailing);
    const double contentWidth = right - left;
    double y = Metrics::paddingTop;

    const PriorityMarker marker = priorityMarker(card.priority);
    const QSizeF markerFrame = markerSize(
        marker.kind, fonts, marker.kind == PriorityMarker::Kind::chip ? fonts.width(fonts.marker, marker.text) : 0);
    const double nameWidth =
        std::max(0.0, contentWidth - (markerFrame.width() > 0 ? markerFrame.width() + titleSpacing : 0));
    const double lines = double(nameLineCount(card.name(), fonts, nameWidth));
    y += std::max(fonts.nameLine * lines, markerFrame.height()) + Metrics::partSpacing;
    y += detailRowHeight(detailTrailing(inputs), fonts);
    if (showsRunningSession(inputs))
        y += Metrics::partSpacing + stripInner(fonts) + 10;
    if (showsChips(inputs)) {
        const DeadlineUrgency urgency = card.deadline ? deadlineUrgency(card, now, calendar) : DeadlineUrgency::none;
        const QList<QSizeF> sizes =
            sizesOf(makeChips(inputs, urgency, deadlineChipStyle(urgency), fonts, now, calendar, false));
        y += Metrics::partSpacing + FlowLayout{Metrics::chipSpacing}.sizeThatFits(sizes, contentWidth).height();
    }
    if (inputs.progress)
        y += Metrics::partSpacing + progressHeight(fonts);
    if (repairChip(card, inputs.resolution))
        y += Metrics::partSpacing + repairInner(fonts) + 10;
    y += Metrics::paddingBottom;
    return std::ceil(y);
}

CardFaceLayout::Control CardFaceLayout::controlAt(const QPointF& point) const {
    if (trailing == DetailTrailing::startFocus && trailingRect.adjusted(-2, -2, 2, 2).contains(point))
        return Control::startFocus;
    if (stripRect && stopRect.adjusted(-3, -3, 3, 3).contains(point))
        return Control::stopFocus;
    return Control::none;
}

std::optional<QString> CardFaceLayout::tooltipAt(const QPointF& point, const QString& displayPath) const {
    if (!face.contains(point))
        return std::nullopt;
    if (marker.kind != PriorityMarker::Kind::none && markerRect.contains(point))
        return marker.tooltip;
    if (trailing == DetailTrailing::startFocus && trailingRect.contains(point))
        return trailingTooltip;
    if (detailRect.contains(point))
        return displayPath;
    if (stripRect && stopRect.adjusted(-3, -3, 3, 3).contains(point))
        return stopFocusTooltip();
    if (deadlineChip && deadlineChip->rect.contains(point))
        return deadlineChip->tooltip;
    if (progressRect && progressRect->contains(point))
        return progress->tooltip;
    if (repairRect && repairRect->contains(point))
        return repair->help;
    return std::nullopt;
}

} // namespace tolvan
