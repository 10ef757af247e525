/*
 * Shows how sessions ended as rows with a check line, or a notice instead of both, and below that
 * a block about unrated time that comes and goes on its own. All widgets are made once in the
 * constructor; refresh only changes their texts, rows and visibility from the model's snapshot.
 * The model is held by reference and must outlive the section.
 */
#include "analytics/ui/AnalyticsEndingsSection.h"

#include "analytics/AnalyticsModel.h"
#include "analytics/AnalyticsViewRules.h"
#include "analytics/ui/AnalyticsSectionWidgets.h"
#include "look/ui/ThemedLabel.h"
#include "platform/SizeScale.h"

#include <QLabel>
#include <QVBoxLayout>

namespace tolvan {

namespace Rules = AnalyticsViewRules;

AnalyticsEndingsSection::AnalyticsEndingsSection(const AnalyticsModel& model, QWidget* parent)
    : AnalyticsSection(QStringLiteral("How sessions ended"), parent)
    , m_model(model) {
    m_notice = analyticsSecondaryLines(this, 13);
    m_rows = new RowsView(this);
    m_rows->setObjectName(QStringLiteral("analytics.endings"));
    m_check = analyticsTrailingLine(this);
    m_unrated = new QWidget(this);
    auto* unrated = new QVBoxLayout(m_unrated);
    unrated->setContentsMargins(0, scaledPixels(6), 0, 0);
    unrated->setSpacing(scaledPixels(4));
    // Three labels are made in advance and reused, so the block can show up to three lines.
    for (int i = 0; i < 3; ++i) {
        // The first line in the text colour, the others below it in the secondary one.
        QLabel* line = i == 0 ? plainLabel(QString(), m_unrated) : secondaryTextLabel(QString(), 10, m_unrated);
        line->setWordWrap(true);
        unrated->addWidget(line);
        m_unratedLines.append(line);
    }
    // The casts give the braced list one element type; with QLabel and RowsView pointers mixed it
    // could not be deduced.
    for (QWidget* part :
         {static_cast<QWidget*>(m_notice), static_cast<QWidget*>(m_rows), static_cast<QWidget*>(m_check), m_unrated})
        addPart(part);
}

void AnalyticsEndingsSection::refresh() {
    const AnalyticsSnapshot& snapshot = m_model.snapshot();
    heading()->setSubtitle(Rules::endingsSubtitle(snapshot));
    const auto notice = Rules::endingsNotice(snapshot);
    m_notice->setVisible(notice.has_value());
    m_notice->setText(notice.value_or(QString()));
    // The notice excludes both the rows and the check line. They are filled below in either case,
    // so hidden parts hold current data too.
    m_rows->setVisible(!notice);
    m_check->setVisible(!notice);
    QList<RowsView::Row> rows;
    for (const auto& line : Rules::endingLines(snapshot)) {
        RowsView::Row row;
        row.mark = RowsView::Mark::symbol;
        row.leading = line.symbol;
        row.name = line.title;
        row.subline = line.explanation;
        row.trailing = line.duration;
        row.accessibleName = line.accessibleName;
        rows.append(row);
    }
    m_rows->setRows(std::move(rows));
    m_check->setText(Rules::endingsCheckLine(snapshot));
    const QStringList lines = Rules::unratedLines(snapshot);
    // The whole block is hidden when it has no lines, because its top margin would otherwise leave
    // a gap.
    m_unrated->setVisible(!lines.isEmpty());
    for (qsizetype i = 0; i < m_unratedLines.size(); ++i) {
        m_unratedLines[i]->setVisible(i < lines.size());
        // value(i) gives an empty string past the end, so with two lines the third label is hidden
        // and its old text cleared.
        m_unratedLines[i]->setText(lines.value(i));
    }
}

} // namespace tolvan
