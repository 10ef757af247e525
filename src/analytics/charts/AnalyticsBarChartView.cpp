// The analytics charts module: the bar charts of the analytics window drawn with Qt Charts. It links Qt alone (no
// library of the app's), so that it holds no second copy of anything the app holds.
#include "analytics/ui/AnalyticsBarChartDrawing.h"

#include <QBarCategoryAxis>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QGraphicsLayout>
#include <QLegend>
#include <QStackedBarSeries>
#include <QValueAxis>

#include <algorithm>
#include <cmath>
#include <string_view>

namespace tolvan {

namespace {

// Draws one stacked bar chart in Qt Charts behind the plain AnalyticsBarChartDrawing interface, so
// that the caller needs no Qt Charts types. The constructor strips the frame, background and
// margins once. Each draw then discards the previous series and axes and builds new ones from the
// content it is given, keeping nothing between calls but the chart itself. The exported function
// at the end is how the app gets an instance, and the parent passed to it owns the view.
class AnalyticsBarChartView final : public QChartView, public AnalyticsBarChartDrawing {
public:
    explicit AnalyticsBarChartView(QWidget* parent)
        : QChartView(parent) {
        setRenderHint(QPainter::Antialiasing);
        setFrameShape(QFrame::NoFrame);
        // The view's own chart (setChart would release it to no owner).
        QChart* chart = this->chart();
        chart->setBackgroundVisible(false);
        chart->setMargins(QMargins(0, 0, 0, 0));
        chart->layout()->setContentsMargins(0, 0, 0, 0);
    }

    QWidget* widget() override { return this; }
    // Both bases have a chart(), so the call names QChartView's; unqualified, it would call this
    // override again without end.
    QChart* chart() override { return QChartView::chart(); }
    void draw(const AnalyticsBarChartContent& content) override;
};

void AnalyticsBarChartView::draw(const AnalyticsBarChartContent& content) {
    QChart* chart = this->chart();
    // This deletes the old series as well as detaching them, whereas the axes below have to be
    // deleted by hand.
    chart->removeAllSeries();
    for (QAbstractAxis* axis : chart->axes()) {
        chart->removeAxis(axis); // hands the axis back to its caller
        delete axis;
    }
    auto* bars = new QStackedBarSeries();
    bars->setBarWidth(0.6);
    qreal top = 0;
    // One running sum per category: the value axis has to fit the whole stack, not the tallest
    // single segment.
    QList<qreal> stacks(content.categories.size(), 0);
    for (const AnalyticsBarChartContent::Series& series : content.series) {
        auto* set = new QBarSet(series.name.toHtmlEscaped());
        set->setColor(series.color);
        set->setBorderColor(series.color);
        for (qsizetype i = 0; i < content.categories.size(); ++i) {
            // value(i) gives 0 past the end of a short list, so each set still gets one bar per
            // category and stays in line with the others.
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
    // Escaping comes first; the other way round, the inserted line breaks would be escaped too and
    // show as text.
    for (const QString& category : content.categories)
        escaped.append(category.toHtmlEscaped().replace(u'\n', QStringLiteral("<br>")));
    x->append(escaped);
    x->setLabelsColor(content.secondaryColor);
    x->setGridLineVisible(false);
    x->setLabelsFont(content.categoryFont);
    chart->addAxis(x, Qt::AlignBottom);
    // An axis can be attached only once the chart holds both it and the series, hence addSeries
    // and addAxis before this.
    bars->attachAxis(x);

    auto* y = new QValueAxis();
    y->setLabelsColor(content.secondaryColor);
    y->setLabelsFont(content.labelFont);
    QColor grid = content.secondaryColor;
    grid.setAlphaF(0.25);
    y->setGridLineColor(grid);
    if (content.axis == AnalyticsBarChartContent::ValueAxis::hours) {
        y->setTitleText(QStringLiteral("Hours"));
        y->setTitleBrush(content.secondaryColor);
        y->setTitleFont(content.labelFont);
        // A tenth of headroom above the tallest stack: 4 hours give a range up to 4.4, which
        // applyNiceNumbers then widens to round ticks. With nothing tracked the range is 0 to 1,
        // since a range of no height could not be drawn to scale.
        y->setRange(0, top > 0 ? top * 1.1 : 1);
        y->applyNiceNumbers();
        y->setLabelFormat(QStringLiteral("%.1f"));
    } else {
        // About four whole values.
        const int ceiling = std::max(4, int(std::ceil(top / 4.0)) * 4);
        // Five ticks make four equal steps, so a ceiling divisible by 4 puts each tick on a whole
        // number, as the %d format needs. A top of 9 gives ceil(2.25) * 4 = 12 and ticks 0, 3, 6,
        // 9, 12; a top of 0 gives 0 to 4.
        y->setRange(0, ceiling);
        y->setTickCount(5);
        y->setLabelFormat(QStringLiteral("%d"));
    }
    chart->addAxis(y, Qt::AlignLeft);
    bars->attachAxis(y);

    chart->legend()->setVisible(content.legendShown);
    chart->legend()->setAlignment(Qt::AlignBottom);
    chart->legend()->setLabelColor(content.textColor);
    chart->legend()->setFont(content.labelFont);
}

} // namespace

} // namespace tolvan

// Stops the build if the name the app looks up changes. The literal here and the function's name
// below must be kept equal by hand.
static_assert(std::string_view(tolvan::makeAnalyticsBarChartDrawingName) == "tolvan_make_analytics_bar_chart_drawing");

// C linkage keeps the symbol's name unmangled so that it can be found by that text, and default
// visibility exports it even when the module is built with hidden symbols.
extern "C" __attribute__((visibility("default"))) tolvan::AnalyticsBarChartDrawing*
tolvan_make_analytics_bar_chart_drawing(QWidget* parent) {
    return new tolvan::AnalyticsBarChartView(parent);
}
