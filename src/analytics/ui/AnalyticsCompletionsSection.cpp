/*
 * Turns the model's completion rows into a chart with one bar a week. The chart is created once,
 * and each refresh replaces its data. The model is held by reference and so must outlive the
 * section.
 */
#include "analytics/ui/AnalyticsCompletionsSection.h"

#include "analytics/AnalyticsModel.h"
#include "analytics/AnalyticsViewRules.h"
#include "analytics/ui/AnalyticsBarChart.h"
#include "analytics/ui/AnalyticsSectionWidgets.h"

namespace tolvan {

namespace Rules = AnalyticsViewRules;

AnalyticsCompletionsSection::AnalyticsCompletionsSection(const AnalyticsModel& model, QWidget* parent)
    : AnalyticsSection(QStringLiteral("Cards completed"), parent)
    , m_model(model) {
    heading()->setSubtitle(QStringLiteral("Last eight weeks, by the week each card last moved into Complete."));
    m_chart = new AnalyticsBarChart(160, AnalyticsBarChart::ValueAxis::cards, this);
    m_chart->setObjectName(QStringLiteral("analytics.completionsChart"));
    addPart(m_chart);
}

void AnalyticsCompletionsSection::refresh() {
    QStringList weeks;
    AnalyticsBarChart::Series cards{QStringLiteral("Cards"), palette().color(QPalette::Highlight), {}};
    // Label and count are appended together, which keeps one value per category. With no rows the
    // chart is still drawn, with an empty value axis from 0 to 4.
    for (const CompletionRow& row : m_model.completions()) {
        weeks.append(Rules::chartCategoryLabel(row.weekLabel));
        cards.values.append(qreal(row.count));
    }
    // There is a single series, already named by the section's title, so the legend is off.
    m_chart->setData(weeks, {cards}, false);
}

} // namespace tolvan
