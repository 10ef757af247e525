#pragma once

#include "look/SegmentOutline.h"

#include <QIcon>
#include <QToolButton>

namespace tolvan {

// One segment of the board's mode picker: its symbol and title (or the symbol alone), the chosen segment filled
// with the palette's highlight so it stands out in either look, the outer ends of the row rounded and a rule between
// two segments. The keyboard's focus ring is drawn inside the segment, never cut off by its neighbours.
class ModeSegmentButton final : public QToolButton {
    Q_OBJECT
public:
    using Position = SegmentPosition;
    ModeSegmentButton(Position position, QWidget* parent);

    // The bundled symbol shown beside the title, drawn in the colour that reads on the segment's fill.
    void setSymbol(const QString& symbol);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void drawSymbols();
    Position m_position;
    QString m_symbol;
    QIcon m_plainSymbol;
    QIcon m_chosenSymbol;
};

} // namespace tolvan
