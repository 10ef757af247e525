#pragma once

#include <QChartView>
#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>

namespace tolvan {

// A stacked bar chart of the analytics window (Qt Charts draws square bar corners). Names are shown verbatim: the
// chart's legend and axis labels read rich text, so every text is escaped before it reaches them.
class AnalyticsBarChart : public QChartView {
    Q_OBJECT
public:
    struct Series {
        QString name;
        QColor color;
        QList<qreal> values; // one per category
    };
    enum class ValueAxis { hours, cards };

    AnalyticsBarChart(int heightPoints, ValueAxis axis, QWidget* parent = nullptr);

    // Categories must be distinct; an empty label stays unlabelled.
    void setData(const QStringList& categories, const QList<Series>& series, bool legendShown);

    // What it draws, for tests.
    const QStringList& categories() const { return m_categories; }
    const QList<Series>& series() const { return m_series; }
    bool legendShown() const { return m_legendShown; }

private:
    void rebuild();

    ValueAxis m_axis;
    QStringList m_categories;
    QList<Series> m_series;
    bool m_legendShown = false;
};

} // namespace tolvan
