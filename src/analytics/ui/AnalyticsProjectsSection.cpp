/*
 * Lists the time per project with a total line and an optional caption, or a short hint when the
 * snapshot has no project rows. Rules prepares the texts and colours of the rows, while the total
 * is summed here from the snapshot itself. Refresh replaces all contents at once, and the model,
 * held by reference, must outlive the section.
 */
#include "analytics/ui/AnalyticsProjectsSection.h"

#include "analytics/AnalyticsModel.h"
#include "analytics/AnalyticsViewRules.h"
#include "analytics/ui/AnalyticsSectionWidgets.h"
#include "look/ui/ThemedLabel.h"
#include "platform/SizeScale.h"

#include <QLabel>

namespace tolvan {

namespace Rules = AnalyticsViewRules;

AnalyticsProjectsSection::AnalyticsProjectsSection(const AnalyticsModel& model, QWidget* parent)
    : AnalyticsSection(QStringLiteral("Where the time went"), parent)
    , m_model(model) {
    m_empty = secondaryTextLabel(QStringLiteral("Nothing tracked yet."), 13, this);
    m_rows = new RowsView(this);
    m_rows->setObjectName(QStringLiteral("analytics.projects"));
    m_total = analyticsTrailingLine(this);
    m_caption = analyticsSecondaryLines(this);
    m_caption->setContentsMargins(0, scaledPixels(2), 0, 0);
    for (QWidget* part : {static_cast<QWidget*>(m_empty), static_cast<QWidget*>(m_rows), static_cast<QWidget*>(m_total),
                          static_cast<QWidget*>(m_caption)})
        addPart(part);
}

void AnalyticsProjectsSection::refresh() {
    const AnalyticsSnapshot& snapshot = m_model.snapshot();
    heading()->setSubtitle(snapshot.rangeLabel);
    // Emptiness follows the project rows and not the total time, since these rows are what would
    // be listed.
    const bool empty = snapshot.projectRows.isEmpty();
    m_empty->setVisible(empty);
    m_rows->setVisible(!empty);
    m_total->setVisible(!empty);
    QList<RowsView::Row> rows;
    qint64 minutes = 0;
    // The dark flag goes into the preparation of the rows, so their mark colours belong to the
    // look at the time of this refresh.
    for (const auto& source : Rules::projectRows(snapshot, isDark(*this))) {
        RowsView::Row row;
        row.mark = RowsView::Mark::dot;
        row.dotHex = source.markColorHex;
        row.name = source.name;
        row.caption = source.caption;
        row.percent = source.percent;
        row.trailing = source.trailing;
        row.accessibleName = source.accessibleName;
        rows.append(row);
    }
    // The total adds up the minutes as displayed, not the raw seconds: rows of 50 and 25 minutes
    // pass 75 to totalLine.
    for (const auto& row : snapshot.projectRows)
        minutes += row.displayMinutes;
    m_rows->setRows(std::move(rows));
    m_total->setText(Rules::totalLine(snapshot, minutes));
    // With no rows the caption is dropped without asking Rules for it, so it never stands beside
    // the hint.
    const auto caption = empty ? std::nullopt : Rules::projectCaption(snapshot);
    m_caption->setVisible(caption.has_value());
    m_caption->setText(caption.value_or(QString()));
}

} // namespace tolvan
