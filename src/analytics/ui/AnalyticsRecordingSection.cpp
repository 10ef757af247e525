/*
 * Fills a section with rows and a total, and hides itself together with its divider when the rules
 * say there is no split to show. The constructor builds the fixed parts once. Each refresh reads
 * the model's current snapshot through the view rules and replaces the rows and the total.
 */
#include "analytics/ui/AnalyticsRecordingSection.h"

#include "analytics/AnalyticsModel.h"
#include "analytics/AnalyticsViewRules.h"
#include "analytics/ui/AnalyticsSectionWidgets.h"
#include "look/ui/ThemedLabel.h"

#include <QLabel>

namespace tolvan {

namespace Rules = AnalyticsViewRules;

AnalyticsRecordingSection::AnalyticsRecordingSection(const AnalyticsModel& model, QWidget* parent)
    : AnalyticsSection(QStringLiteral("How it was recorded"), parent)
    , m_model(model) {
    setObjectName(QStringLiteral("analytics.recording"));
    m_rows = new RowsView(this);
    m_total = analyticsTrailingLine(this);
    auto* caption = secondaryTextLabel(
        QStringLiteral("On-desktop time leaves out gaps of more than 5 minutes without input."), 10, this);
    addPart(m_rows);
    addPart(m_total);
    addPart(caption);
}

void AnalyticsRecordingSection::refresh() {
    const AnalyticsSnapshot& snapshot = m_model.snapshot();
    const bool shown = Rules::showsRecordingSplit(snapshot);
    setVisible(shown);
    // The divider is null until setDivider is called, and a refresh before that leaves it as it
    // was.
    if (m_divider)
        m_divider->setVisible(shown);
    if (!shown)
        return;
    heading()->setSubtitle(snapshot.rangeLabel);
    QList<RowsView::Row> rows;
    const auto sources = Rules::recordingListRows(snapshot);
    qint64 minutes = 0;
    for (qsizetype i = 0; i < sources.size(); ++i) {
        RowsView::Row row;
        // The mark goes by position: the first row gets the hourglass and those after it the
        // desktop mark, so the order of recordingListRows matters.
        row.mark = i == 0 ? RowsView::Mark::hourglass : RowsView::Mark::onDesktop;
        row.name = sources[i].name;
        row.trailing = sources[i].trailing;
        row.accessibleName = sources[i].accessibleName;
        rows.append(row);
    }
    // The total adds displayMinutes from recordingRows; the list rows above are used for their
    // texts only.
    for (const auto& row : Rules::recordingRows(snapshot))
        minutes += row.displayMinutes;
    m_rows->setRows(std::move(rows));
    m_total->setText(Rules::totalLine(snapshot, minutes));
}

} // namespace tolvan
