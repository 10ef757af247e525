/*
 * Words a count for a pane; a count other than 0 or 1, negative ones included, takes the plural.
 */
#include "card_detail_views/PaneSummary.h"

namespace tolvan {

QString paneCountSummary(qint64 count, const QString& singular, const QString& plural) {
    if (count == 0)
        return QStringLiteral("None");
    if (count == 1)
        return QStringLiteral("1 ") + singular;
    return QString::number(count) + u' ' + plural;
}

} // namespace tolvan
