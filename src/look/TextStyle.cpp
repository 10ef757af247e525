/*
 * Builds fonts by scaling a base font and then setting its weight.
 */
#include "look/TextStyle.h"

#include "platform/SizeScale.h"

#include <QGuiApplication>

namespace tolvan::TextStyle {

QFont sized(const QFont& base, qreal points, QFont::Weight weight) {
    QFont font = scaledFont(base, points);
    // The weight is always overwritten, so a bold base comes out normal unless the caller passes a
    // weight.
    font.setWeight(weight);
    return font;
}

QFont sized(qreal points, QFont::Weight weight) {
    return sized(QGuiApplication::font(), points, weight);
}

} // namespace tolvan::TextStyle
