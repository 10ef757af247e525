#pragma once

#include "base/Calendar.h"
#include "board_views/CardFaceLayout.h"

#include <QHash>
#include <QPixmap>
#include <QPointer>
#include <QStyledItemDelegate>

#include <optional>

namespace tolvan {

class BoardModel;

// Paints the card faces of a column, one row per card: no widget per card, so a column of thousands scrolls
// smoothly. Each face is laid out by layoutCardFace from what the board, the timer and the desktops hold for the
// card at the moment of painting; the same layout answers which control a click hits and which tooltip shows.
// The gap above each face belongs to its row.
class CardFaceDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    CardFaceDelegate(BoardModel* board, QObject* parent = nullptr);

    static constexpr int gapAbove = 15;
    // The face's rectangle inside a row's rectangle.
    static QRect faceRect(const QRect& rowRect);

    // What the face of the card in the row shows now.
    CardFaceInputs inputs(const QModelIndex& index) const;
    // The face of the row laid out at a width.
    CardFaceLayout layout(const QModelIndex& index, double width) const;
    // The height of the row (its gap and its face) at a width.
    int rowHeight(const QModelIndex& index, int width) const;

    // The card under the pointer, drawn hovered; none when the pointer is over no face.
    const std::optional<QString>& hoveredCardID() const { return m_hovered; }
    void setHoveredCardID(std::optional<QString> cardID) { m_hovered = std::move(cardID); }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

    // Draws a laid-out face with its top-left corner at the painter's origin.
    void paintFace(QPainter& painter, const CardFaceLayout& face, const Card& card, bool isSelected,
                   const QPalette& palette) const;

private:
    // What the parts of one face are painted with: the painter, the look and the device's pixel ratio.
    struct Ink;
    void paintTitleRow(const Ink& ink, const CardFaceLayout& face) const;
    void paintDetailRow(const Ink& ink, const CardFaceLayout& face) const;
    void paintRunningStrip(const Ink& ink, const CardFaceLayout& face) const;
    void paintChips(const Ink& ink, const CardFaceLayout& face) const;
    void paintProgressRow(const Ink& ink, const CardFaceLayout& face) const;
    void paintRepairChip(const Ink& ink, const CardFaceLayout& face) const;
    // The named symbol at the side of the rect in the colour, at the rect's whole-pixel corner; nothing for none.
    void drawSymbol(const Ink& ink, const QString& name, const QRectF& rect, const QColor& color) const;

    QPixmap symbol(const QString& name, double side, const QColor& color, qreal ratio) const;
    QPixmap background(const CardFaceLayout& face, const Card& card, bool isSelected, const QPalette& palette,
                       qreal ratio) const;
    int widthFor(const QStyleOptionViewItem& option) const;
    const Calendar& calendar() const;

    QPointer<BoardModel> m_board;
    CardFaceFonts m_fonts;
    mutable std::optional<Calendar> m_calendar;
    QString m_home;
    std::optional<QString> m_hovered;
    mutable QHash<QString, QPixmap> m_backgrounds;
};

} // namespace tolvan
