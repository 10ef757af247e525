#pragma once

#include "board_views/CardFace.h"
#include "board_views/CardFaceFonts.h"

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QString>

#include <optional>

namespace tolvan {

class Calendar;

// Sizes and paddings of the face, in points.
namespace CardFaceMetrics {
inline constexpr double cornerRadius = 8;
inline constexpr double barWidth = 3;
inline constexpr double paddingTop = 10;
inline constexpr double paddingBottom = 10;
inline constexpr double paddingLeading = 12;
inline constexpr double paddingTrailing = 11;
inline constexpr double partSpacing = 6;
inline constexpr double chipSpacing = 5;
inline constexpr double labelSpacing = 4; // between a label's symbol and its text
} // namespace CardFaceMetrics

// Where every part of one card face lies, in the face's own coordinates (its top-left corner at 0,0), with the
// texts as they are drawn. Made by layoutCardFace from the inputs and a width; painting and hit testing read it.
struct CardFaceLayout {
    QRectF face;

    // Title row.
    QStringList nameLines; // one or two, the second shortened at its end when the name needs more
    QRectF nameRect;
    double nameLineHeight = 0;
    PriorityMarker marker;
    QRectF markerRect;       // the chip's rounded rectangle, or the symbol's frame
    QRectF markerSymbolRect; // the symbol
    QRectF markerTextRect;   // the chip's text

    // Detail row; its pieces left to right.
    struct DetailPiece {
        enum class Kind { text, separator, dot };
        Kind kind = Kind::text;
        QString text; // as drawn, shortened where the row is narrow
        QRectF rect;
        QString color; // the project's colour text, for a dot
    };
    QRectF detailRect;
    QList<DetailPiece> detailPieces;
    DetailTrailing trailing = DetailTrailing::none;
    QRectF trailingRect;       // the Start Focus button or the badge
    QRectF trailingSymbolRect; // its symbol
    QRectF trailingTextRect;   // its text
    QString trailingSymbol;
    QString trailingText;
    QString trailingTooltip; // the Start Focus button's
    bool trailingIsWarning = false;

    // The running-session strip.
    std::optional<QRectF> stripRect;
    QRectF stopRect; // the stop button
    QRectF stripTextRect;
    QString stripText;

    // The chips.
    struct Chip {
        QRectF rect;
        QRectF symbolRect; // a deadline chip's symbol, or a tag chip's dot
        QRectF textRect;
        QString text;
        QString symbol;  // deadline chip: the urgency's symbol (may be empty)
        QString color;   // tag chip: the tag's colour text
        QString tooltip; // deadline chip: the date
    };
    std::optional<Chip> deadlineChip;
    DeadlineChipStyle deadlineStyle;
    QList<Chip> tagChips;

    // The key-file progress line.
    std::optional<QRectF> progressRect;
    QRectF progressBarRect;
    QRectF progressTextRect;
    std::optional<ProgressRowContent> progress;

    // The repair chip.
    std::optional<QRectF> repairRect;
    QRectF repairSymbolRect;
    QRectF repairTextRect;
    std::optional<RepairChipContent> repair;

    // The rest of the look.
    DeadlineUrgency urgency = DeadlineUrgency::none;
    DynamicColor fill;
    DynamicColor border;
    DynamicColor nameColor;
    double shadowOpacity = 0.06;

    // The parts of the face that act on a click.
    enum class Control { none, startFocus, stopFocus };
    Control controlAt(const QPointF& point) const;
    // The tooltip of the part under the point; none outside the parts that have one.
    std::optional<QString> tooltipAt(const QPointF& point, const QString& displayPath) const;
};

// The face of one card at a width (the face takes all of it): its parts, their texts and where they lie. Reads the
// deadline against now in the calendar, and the location against the home folder.
CardFaceLayout layoutCardFace(const CardFaceInputs& inputs, double width, const CardFaceFonts& fonts,
                              const QDateTime& now, const Calendar& calendar, const QString& homePath);

// The height of that face, without placing what does not change it: the layout's face height, at a fraction of its
// cost (a column measures every row, and paints only those in view).
double cardFaceHeight(const CardFaceInputs& inputs, double width, const CardFaceFonts& fonts, const QDateTime& now,
                      const Calendar& calendar);

} // namespace tolvan
