/*
 * Writes a colour resolved from the label's palette back into that same palette, and does so again
 * on a palette change that it did not cause itself.
 */
#include "look/ui/ThemedLabel.h"

#include "look/TextStyle.h"

#include <QEvent>

namespace tolvan {

ThemedLabel::ThemedLabel(const QString& text, DynamicColor color, QWidget* parent)
    : QLabel(text, parent)
    , m_color(color) {
    applyColor();
}

void ThemedLabel::setColor(DynamicColor color) {
    m_color = color;
    applyColor();
}

bool ThemedLabel::event(QEvent* event) {
    const bool handled = QLabel::event(event);
    if (event->type() == QEvent::PaletteChange && !m_applying)
        applyColor();
    return handled;
}

void ThemedLabel::applyColor() {
    const QColor color = m_color.resolve(palette());
    // With both text roles already in the colour, no further palette change is set off.
    if (palette().color(QPalette::WindowText) == color && palette().color(QPalette::Text) == color)
        return;
    // setPalette() delivers PaletteChange to event() before it returns; the flag keeps that from
    // entering applyColor() again.
    m_applying = true;
    QPalette own = palette();
    own.setColor(QPalette::WindowText, color);
    own.setColor(QPalette::Text, color);
    setPalette(own);
    m_applying = false;
}

ThemedLabel* secondaryTextLabel(const QString& text, qreal points, QWidget* parent) {
    auto* label = new ThemedLabel(text, ThemeColor::secondaryText, parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(TextStyle::sized(parent ? parent->font() : QFont(), points));
    return label;
}

} // namespace tolvan
