/*
 * Makes each text style on request through one sizing helper; only the headline asks for a weight,
 * DemiBold.
 */
#include "card_detail_views/ui/SheetTextStyles.h"

#include "look/TextStyle.h"

namespace tolvan::SheetText {

using TextStyle::sized;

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

} // namespace tolvan::SheetText
