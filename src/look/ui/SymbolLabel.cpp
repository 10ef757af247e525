/*
 * Renders a symbol into the label's pixmap at construction, on a new symbol or colour and on a
 * palette change, each time through draw().
 */
#include "look/ui/SymbolLabel.h"

#include "platform/symbols/SymbolImage.h"

#include <QEvent>

namespace tolvan {

SymbolLabel::SymbolLabel(QString symbol, std::optional<DynamicColor> color, int side, QWidget* parent)
    : QLabel(parent)
    , m_symbol(std::move(symbol))
    , m_color(color)
    , m_side(side) {
    // During construction this reaches the empty fitSide() of SymbolLabel, not a subclass's
    // override, so a subclass that computes its side has to draw again from its own constructor.
    draw();
}

SymbolLabel* SymbolLabel::fitted(QString symbol, std::optional<DynamicColor> color, int side, QWidget* parent) {
    auto* label = new SymbolLabel(std::move(symbol), color, side, parent);
    label->setFixedSize(side, side);
    return label;
}

void SymbolLabel::setSymbol(QString symbol, std::optional<DynamicColor> color) {
    m_symbol = std::move(symbol);
    m_color = color;
    draw();
}

void SymbolLabel::changeEvent(QEvent* event) {
    QLabel::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        draw();
}

void SymbolLabel::draw() {
    fitSide();
    if (m_side <= 0)
        return;
    const QColor color = m_color ? m_color->resolve(palette()) : palette().color(QPalette::WindowText);
    setPixmap(symbolPixmap(m_symbol, m_side, color, devicePixelRatioF()));
}

} // namespace tolvan
