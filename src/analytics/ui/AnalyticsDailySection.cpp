#include "analytics/ui/AnalyticsDailySection.h"

#include "analytics/AnalyticsModel.h"
#include "analytics/AnalyticsViewRules.h"
#include "analytics/ui/AnalyticsBarChart.h"
#include "analytics/ui/AnalyticsSectionWidgets.h"

namespace tolvan {

namespace Rules = AnalyticsViewRules;

AnalyticsDailySection::AnalyticsDailySection(const AnalyticsModel& model, QWidget* parent)
    : AnalyticsSection(QStringLiteral("Time per day"), parent)
    , m_model(model) {
    m_empty = new EmptyChartHint(this);
    m_chart = new AnalyticsBarChart(200, AnalyticsBarChart::ValueAxis::hours, this);
    m_chart->setObjectName(QStringLiteral("analytics.dailyChart"));
    addPart(m_empty);
    addPart(m_chart);
}

void AnalyticsDailySection::refresh() {
    heading()->setSubtitle(m_model.dailyCaption());
    const auto empty = m_model.dailyEmptyText();
    m_empty->setVisible(empty.has_value());
    m_chart->setVisible(!empty.has_value());
    if (empty) {
        m_empty->setMessage(*empty);
        return;
    }
    const DailyChart& daily = m_model.daily();
    const bool perDay = m_model.dailyAxisDateFormat().has_value();
    QStringList days;
    for (qsizetype d = 0; d < daily.days.size(); ++d) {
        // Category labels must differ: days left unlabelled get a distinct number of invisible marks.
        const bool labelled = perDay || d % 7 == 0;
        days.append(labelled ? m_model.dailyAxisText(daily.days[d].interval.start)
                             : QString(int(d) + 1, QChar(0x200B)));
    }
    const bool dark = isDark(*this);
    const QStringList colors = Rules::seriesColorTexts(daily.seriesNames, daily.seriesColors);
    QList<AnalyticsBarChart::Series> series;
    for (qsizetype i = 0; i < daily.seriesNames.size(); ++i) {
        const auto hex = Rules::seriesColorHex(colors[i], dark);
        AnalyticsBarChart::Series s{
            daily.seriesNames[i], hex ? QColor(*hex) : resolved(Rules::secondaryText, *this), {}};
        for (const DailyChart::Day& day : daily.days) {
            qreal hours = 0;
            for (const auto& segment : day.segments) {
                if (segment.seriesName == s.name)
                    hours = qreal(segment.seconds) / 3600.0;
            }
            s.values.append(hours);
        }
        series.append(std::move(s));
    }
    m_chart->setData(days, series, true);
}

} // namespace tolvan
