#pragma once

#include "board_views/DueSoonRules.h"

#include <QWidget>

class QPainter;

namespace tolvan {

// The colour of a badge tone in the palette's look: the secondary text colour, the system's orange or its red.
QColor badgeToneColor(BadgeTone tone, const QPalette& palette);

// A card's deadline label: the urgency's symbol and the wording in the caption size, coloured by urgency, with the
// full date as its tooltip; it takes no room when the card has no deadline. Used by the due-soon rows and the card
// detail pane.
class DeadlineBadge : public QWidget {
    Q_OBJECT
public:
    explicit DeadlineBadge(const Card& card, QWidget* parent = nullptr);

    // Reads the badge again for the card, at the time of the call.
    void setCard(const Card& card);
    const DeadlineBadgeLook& look() const { return m_look; }
    QSize sizeHint() const override;

    static QFont captionFont(const QFont& base);
    // Paints a badge's symbol and wording from the rectangle's leading edge, vertically centred; gives the width.
    static int paint(QPainter& painter, const DeadlineBadgeLook& look, const QRect& rect, const QFont& font,
                     const QPalette& palette, qreal devicePixelRatio);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    DeadlineBadgeLook m_look;
};

} // namespace tolvan
