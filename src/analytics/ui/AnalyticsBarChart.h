#pragma once

#include "analytics/ui/AnalyticsBarChartDrawing.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

class QChart;

namespace tolvan {

// A stacked bar chart of the analytics window (Qt Charts draws square bar corners). Names are shown verbatim: the
// chart's legend and axis labels read rich text, so every text is escaped before it reaches them. Qt Charts is
// loaded with the first chart made (see AnalyticsBarChartDrawing); while it cannot be loaded the chart stays blank.
class AnalyticsBarChart : public QWidget {
    Q_OBJECT
public:
    using Series = AnalyticsBarChartContent::Series;
    using ValueAxis = AnalyticsBarChartContent::ValueAxis;

    AnalyticsBarChart(int heightPoints, ValueAxis axis, QWidget* parent = nullptr);

    // Categories must be distinct; an empty label stays unlabelled.
    void setData(const QStringList& categories, const QList<Series>& series, bool legendShown);

    // What it draws, for tests.
    const QStringList& categories() const { return m_categories; }
    const QList<Series>& series() const { return m_series; }
    bool legendShown() const { return m_legendShown; }
    // The Qt Charts chart it draws in; none while the charts module cannot be loaded.
    QChart* chart() const;

private:
    void rebuild();

    ValueAxis m_axis;
    QStringList m_categories;
    QList<Series> m_series;
    bool m_legendShown = false;
    AnalyticsBarChartDrawing* m_drawing = nullptr; // owned through its widget, a child of this one
};

} // namespace tolvan
