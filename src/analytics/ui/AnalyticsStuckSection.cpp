/*
 * Lists the cards the model reports as stuck, or shows a line of text when there are none. The
 * constructor adds both parts to the column, and refresh turns the rules' rows into view rows and
 * shows just one of the two. The rows stay in the order the rules give; nothing is sorted here.
 */
#include "analytics/ui/AnalyticsStuckSection.h"

#include "analytics/AnalyticsModel.h"
#include "analytics/AnalyticsViewRules.h"
#include "analytics/ui/AnalyticsSectionWidgets.h"
#include "look/ui/ThemedLabel.h"
#include "platform/SizeScale.h"

#include <QLabel>

namespace tolvan {

namespace Rules = AnalyticsViewRules;

AnalyticsStuckSection::AnalyticsStuckSection(const AnalyticsModel& model, QWidget* parent)
    : AnalyticsSection(QStringLiteral("Waiting on Others for more than a week"), parent)
    , m_model(model) {
    heading()->setSubtitle(QStringLiteral("Longest first."));
    m_empty = secondaryTextLabel(QStringLiteral("Nothing has been waiting more than seven days."), 13, this);
    m_empty->setContentsMargins(0, scaledPixels(6), 0, scaledPixels(6));
    m_rows = new RowsView(this);
    m_rows->setObjectName(QStringLiteral("analytics.stuck"));
    addPart(m_empty);
    addPart(m_rows);
}

void AnalyticsStuckSection::refresh() {
    QList<RowsView::Row> rows;
    for (const auto& source : Rules::stuckRows(m_model.stuckInWaiting())) {
        // Mark and accessible name keep their defaults, so the name starts at the left edge and no
        // accessible child is made.
        RowsView::Row row;
        row.name = source.name;
        row.caption = source.caption;
        row.trailing = source.trailing;
        row.trailingWarns = source.trailingWarns;
        rows.append(row);
    }
    m_empty->setVisible(rows.isEmpty());
    // Both visibility calls come before the move below, after which rows can no longer be relied
    // on to tell whether the list was empty.
    m_rows->setVisible(!rows.isEmpty());
    m_rows->setRows(std::move(rows));
}

} // namespace tolvan
