#include "card_detail_views/ui/SheetTextStyles.h"

#include "look/TextStyle.h"

#include <QPalette>

namespace tolvan::SheetText {
namespace {

using TextStyle::sized;

QColor textAt(const QPalette& palette, qreal alpha) {
    QColor colour = palette.color(QPalette::WindowText);
    colour.setAlphaF(static_cast<float>(alpha));
    return colour;
}

} // namespace

QFont headline() {
    return sized(13, QFont::DemiBold);
}
QFont body() {
    return sized(13);
}
QFont callout() {
    return sized(12);
}
QFont caption() {
    return sized(11);
}
QFont smallCaption() {
    return sized(10);
}

QColor secondaryLabel(const QPalette& palette) {
    return textAt(palette, 0.5);
}
QColor tertiaryLabel(const QPalette& palette) {
    return textAt(palette, 0.26);
}
QColor quaternaryLabel(const QPalette& palette) {
    return textAt(palette, 0.1);
}

} // namespace tolvan::SheetText
