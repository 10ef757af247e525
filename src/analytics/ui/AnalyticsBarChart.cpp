#include "analytics/ui/AnalyticsBarChart.h"

#include "analytics/AnalyticsViewRules.h"
#include "analytics/ui/AnalyticsPieces.h"
#include "platform/SizeScale.h"

#include <QBarCategoryAxis>
#include <QBarSet>
#include <QChart>
#include <QGraphicsLayout>
#include <QLegend>
#include <QStackedBarSeries>
#include <QValueAxis>

#include <algorithm>
#include <cmath>

namespace tolvan {

AnalyticsBarChart::AnalyticsBarChart(int heightPoints, ValueAxis axis, QWidget* parent)
    : QChartView(parent)
    , m_axis(axis) {
    setFixedHeight(scaledPixels(heightPoints));
    setRenderHint(QPainter::Antialiasing);
    setFrameShape(QFrame::NoFrame);
    // The view's own chart (setChart would release it to no owner).
    QChart* chart = this->chart();
    chart->setBackgroundVisible(false);
    chart->setMargins(QMargins(0, 0, 0, 0));
    chart->layout()->setContentsMargins(0, 0, 0, 0);
}

void AnalyticsBarChart::setData(const QStringList& categories, const QList<Series>& series, bool legendShown) {
    m_categories = categories;
    m_series = series;
    m_legendShown = legendShown;
    rebuild();
}

void AnalyticsBarChart::rebuild() {
    QChart* chart = this->chart();
    chart->removeAllSeries();
    for (QAbstractAxis* axis : chart->axes()) {
        chart->removeAxis(axis); // hands the axis back to its caller
        delete axis;
    }
    const QColor secondary = resolved(AnalyticsViewRules::secondaryText, *this);
    const QColor textColor = resolved(AnalyticsViewRules::text, *this);
    auto* bars = new QStackedBarSeries();
    bars->setBarWidth(0.6);
    qreal top = 0;
    QList<qreal> stacks(m_categories.size(), 0);
    for (const Series& series : m_series) {
        auto* set = new QBarSet(series.name.toHtmlEscaped());
        set->setColor(series.color);
        set->setBorderColor(series.color);
        for (qsizetype i = 0; i < m_categories.size(); ++i) {
            const qreal value = series.values.value(i);
            set->append(value);
            stacks[i] += value;
        }
        bars->append(set);
    }
    for (qreal stack : stacks)
        top = std::max(top, stack);
    chart->addSeries(bars);

    auto* x = new QBarCategoryAxis();
    QStringList escaped;
    for (const QString& category : m_categories)
        escaped.append(category.toHtmlEscaped());
    x->append(escaped);
    x->setLabelsColor(secondary);
    x->setGridLineVisible(false);
    // A month of days leaves each label the width of one narrow bar.
    x->setLabelsFont(scaledFont(font(), m_categories.size() > 14 ? 8 : 10));
    chart->addAxis(x, Qt::AlignBottom);
    bars->attachAxis(x);

    auto* y = new QValueAxis();
    y->setLabelsColor(secondary);
    y->setLabelsFont(scaledFont(font(), 10));
    QColor grid = secondary;
    grid.setAlphaF(0.25);
    y->setGridLineColor(grid);
    if (m_axis == ValueAxis::hours) {
        y->setTitleText(QStringLiteral("Hours"));
        y->setTitleBrush(secondary);
        y->setTitleFont(scaledFont(font(), 10));
        y->setRange(0, top > 0 ? top * 1.1 : 1);
        y->applyNiceNumbers();
        y->setLabelFormat(QStringLiteral("%.1f"));
    } else {
        // About four whole values.
        const int ceiling = std::max(4, int(std::ceil(top / 4.0)) * 4);
        y->setRange(0, ceiling);
        y->setTickCount(5);
        y->setLabelFormat(QStringLiteral("%d"));
    }
    chart->addAxis(y, Qt::AlignLeft);
    bars->attachAxis(y);

    chart->legend()->setVisible(m_legendShown);
    chart->legend()->setAlignment(Qt::AlignBottom);
    chart->legend()->setLabelColor(textColor);
    chart->legend()->setFont(scaledFont(font(), 10));
}

} // namespace tolvan
