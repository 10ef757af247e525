/*
 * Pivots the model's flat weekly rows into one series per name, each with one value per week
 * label, and hands them to the chart together with the shortened labels. The subtitle is set
 * before the check for an empty text, so it is up to date even when the chart is not drawn.
 */
#include "analytics/ui/AnalyticsWeeklySection.h"

#include "analytics/AnalyticsModel.h"
#include "analytics/AnalyticsViewRules.h"
#include "analytics/ui/AnalyticsBarChart.h"
#include "analytics/ui/AnalyticsSectionWidgets.h"

namespace tolvan {

namespace Rules = AnalyticsViewRules;

AnalyticsWeeklySection::AnalyticsWeeklySection(const AnalyticsModel& model, QWidget* parent)
    : AnalyticsChartSection(QStringLiteral("Hours per project"), 220, QStringLiteral("analytics.weeklyChart"), parent)
    , m_model(model) {}

void AnalyticsWeeklySection::refresh() {
    heading()->setSubtitle(Rules::weeklySubtitle(m_model.snapshot()));
    if (!showsChart(m_model.weeklyEmptyText()))
        return;
    const QStringList colors = Rules::seriesColorTexts(m_model.seriesNames(), m_model.seriesColors());
    QList<AnalyticsBarChart::Series> series;
    for (qsizetype i = 0; i < m_model.seriesNames().size(); ++i) {
        AnalyticsBarChart::Series s{m_model.seriesNames()[i], seriesColor(colors[i]), {}};
        for (const QString& week : m_model.weekLabels()) {
            // A week without a row for this series stays at 0, so value n of each series belongs
            // to week n; if several rows match, the last one counts.
            qreal hours = 0;
            for (const WeeklyChartRow& row : m_model.weeklyRows()) {
                if (row.weekLabel == week && row.seriesName == s.name)
                    hours = row.hours;
            }
            s.values.append(hours);
        }
        series.append(std::move(s));
    }
    QStringList weeks;
    for (const QString& week : m_model.weekLabels())
        weeks.append(Rules::chartCategoryLabel(week));
    chart()->setData(weeks, series, Rules::weeklyLegendShown(m_model.seriesNames()));
}

} // namespace tolvan
