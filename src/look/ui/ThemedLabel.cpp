#include "look/ui/ThemedLabel.h"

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
    if (palette().color(QPalette::WindowText) == color && palette().color(QPalette::Text) == color)
        return;
    m_applying = true;
    QPalette own = palette();
    own.setColor(QPalette::WindowText, color);
    own.setColor(QPalette::Text, color);
    setPalette(own);
    m_applying = false;
}

QPalette boardPalette(Appearance appearance) {
    auto pick = [appearance](DynamicColor color) {
        return nsColorFromHex(appearance == Appearance::dark ? color.dark : color.light).value();
    };
    const QColor background = pick(ThemeColor::background);
    const QColor text = pick(ThemeColor::text);
    const QColor secondary = pick(ThemeColor::secondaryText);
    const QColor surface = pick(ThemeColor::surface);
    QPalette palette(text, background);
    palette.setColor(QPalette::Window, background);
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::Base, surface);
    palette.setColor(QPalette::AlternateBase, background);
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::Button, surface);
    palette.setColor(QPalette::ButtonText, text);
    palette.setColor(QPalette::PlaceholderText, secondary);
    palette.setColor(QPalette::ToolTipBase, surface);
    palette.setColor(QPalette::ToolTipText, text);
    palette.setColor(QPalette::Highlight, pick(lampColor(CardStatus::waiting)));
    palette.setColor(QPalette::HighlightedText, background);
    palette.setColor(QPalette::Link, pick(lampColor(CardStatus::waiting)));
    palette.setColor(QPalette::Disabled, QPalette::WindowText, secondary);
    palette.setColor(QPalette::Disabled, QPalette::Text, secondary);
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, secondary);
    return palette;
}

} // namespace tolvan
