#pragma once

#include <QString>

namespace tolvan {

// The count a pane shows as its summary: "None" for 0, "1 " and the singular for 1, else the count in plain digits,
// a blank and the plural.
QString paneCountSummary(qint64 count, const QString& singular, const QString& plural);

} // namespace tolvan
