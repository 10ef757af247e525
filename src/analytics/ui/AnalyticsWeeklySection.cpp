#include "analytics/ui/AnalyticsWeeklySection.h"

#include "analytics/AnalyticsModel.h"
#include "analytics/AnalyticsViewRules.h"
#include "analytics/ui/AnalyticsBarChart.h"
#include "analytics/ui/AnalyticsSectionWidgets.h"

namespace tolvan {

namespace Rules = AnalyticsViewRules;

AnalyticsWeeklySection::AnalyticsWeeklySection(const AnalyticsModel& model, QWidget* parent)
    : AnalyticsSection(QStringLiteral("Hours per project"), parent)
    , m_model(model) {
    m_empty = new EmptyChartHint(this);
    m_chart = new AnalyticsBarChart(220, AnalyticsBarChart::ValueAxis::hours, this);
    m_chart->setObjectName(QStringLiteral("analytics.weeklyChart"));
    addPart(m_empty);
    addPart(m_chart);
}

void AnalyticsWeeklySection::refresh() {
    heading()->setSubtitle(Rules::weeklySubtitle(m_model.snapshot()));
    const auto empty = m_model.weeklyEmptyText();
    m_empty->setVisible(empty.has_value());
    m_chart->setVisible(!empty.has_value());
    if (empty) {
        m_empty->setMessage(*empty);
        return;
    }
    const bool dark = isDark(*this);
    const QStringList colors = Rules::seriesColorTexts(m_model.seriesNames(), m_model.seriesColors());
    QList<AnalyticsBarChart::Series> series;
    for (qsizetype i = 0; i < m_model.seriesNames().size(); ++i) {
        const auto hex = Rules::seriesColorHex(colors[i], dark);
        AnalyticsBarChart::Series s{
            m_model.seriesNames()[i], hex ? QColor(*hex) : resolved(Rules::secondaryText, *this), {}};
        for (const QString& week : m_model.weekLabels()) {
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
    m_chart->setData(weeks, series, Rules::weeklyLegendShown(m_model.seriesNames()));
}

} // namespace tolvan
