/*
 * Turns the model's daily figures, which list segments by day, into the chart's form, which lists
 * values by series. Each refresh sets the caption, lets showsChart decide between message and
 * chart, and only then builds labels, colours and values. The model is held by reference and must
 * outlive the section.
 */
#include "analytics/ui/AnalyticsDailySection.h"

#include "analytics/AnalyticsModel.h"
#include "analytics/AnalyticsViewRules.h"
#include "analytics/ui/AnalyticsBarChart.h"
#include "analytics/ui/AnalyticsSectionWidgets.h"

namespace tolvan {

namespace Rules = AnalyticsViewRules;

AnalyticsDailySection::AnalyticsDailySection(const AnalyticsModel& model, QWidget* parent)
    : AnalyticsChartSection(QStringLiteral("Time per day"), 200, QStringLiteral("analytics.dailyChart"), parent)
    , m_model(model) {}

void AnalyticsDailySection::refresh() {
    heading()->setSubtitle(m_model.dailyCaption());
    // On this return the chart keeps its earlier data, but it is hidden.
    if (!showsChart(m_model.dailyEmptyText()))
        return;
    const DailyChart& daily = m_model.daily();
    const bool perDay = m_model.dailyAxisDateFormat().has_value();
    QStringList days;
    for (qsizetype d = 0; d < daily.days.size(); ++d) {
        // Category labels must differ: days left unlabelled get a distinct number of invisible marks.
        const bool labelled = perDay || d % 7 == 0;
        // Without a date format for each day only days 0, 7, 14 and so on get text. Day 3 gets
        // four marks and day 4 five, so no two blank labels are equal.
        days.append(labelled ? m_model.dailyAxisText(daily.days[d].interval.start)
                             : QString(int(d) + 1, QChar(0x200B)));
    }
    const QStringList colors = Rules::seriesColorTexts(daily.seriesNames, daily.seriesColors);
    QList<AnalyticsBarChart::Series> series;
    for (qsizetype i = 0; i < daily.seriesNames.size(); ++i) {
        // colors is read with the index of the series name, so seriesColorTexts must give a text
        // for each name, in the same order.
        AnalyticsBarChart::Series s{daily.seriesNames[i], seriesColor(colors[i]), {}};
        for (const DailyChart::Day& day : daily.days) {
            // A day without a segment of this series counts as 0 hours, which keeps one value per
            // day. 5400 seconds become 1.5. The value is assigned, not added up, so a day is taken
            // to hold at most one segment per name.
            qreal hours = 0;
            for (const auto& segment : day.segments) {
                if (segment.seriesName == s.name)
                    hours = qreal(segment.seconds) / 3600.0;
            }
            s.values.append(hours);
        }
        series.append(std::move(s));
    }
    chart()->setData(days, series, true);
}

} // namespace tolvan
