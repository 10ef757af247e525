/*
 * Builds each pane font from the application font on its first call and returns the same static
 * object afterwards. The application font must therefore be set before that call; a later change
 * to it is not picked up.
 */
#include "card_detail_views/PaneFont.h"

#include "platform/SizeScale.h"

#include <QGuiApplication>

namespace tolvan::PaneFont {
namespace {

QFont make(qreal points, QFont::Weight weight) {
    QFont font = scaledFont(QGuiApplication::font(), points);
    font.setWeight(weight);
    return font;
}

} // namespace

const QFont& cardTitle() {
    static const QFont font = make(17, QFont::DemiBold);
    return font;
}
const QFont& paneTitle() {
    static const QFont font = make(13, QFont::DemiBold);
    return font;
}
const QFont& body() {
    static const QFont font = make(13, QFont::Normal);
    return font;
}
const QFont& control() {
    static const QFont font = make(12, QFont::Normal);
    return font;
}
const QFont& caption() {
    static const QFont font = make(11, QFont::Normal);
    return font;
}

} // namespace tolvan::PaneFont
