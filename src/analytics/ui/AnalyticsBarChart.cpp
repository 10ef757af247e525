/*
 * Holds the data of one bar chart and passes it to a drawing that comes from a module loaded at
 * run time. The constructor asks for the module's maker and puts the drawing's widget in its own
 * layout; setData stores the data and has it drawn afresh with the page's current colours and
 * fonts. Without the module the data is still stored, but nothing is drawn.
 */
#include "analytics/ui/AnalyticsBarChart.h"

#include "analytics/AnalyticsViewRules.h"
#include "analytics/ui/AnalyticsSectionWidgets.h"
#include "platform/AppModule.h"
#include "platform/SizeScale.h"

#include <QVBoxLayout>
#include <QtDebug>

namespace tolvan {

namespace {

// The charts module's entry point, loaded once with the first chart.
MakeAnalyticsBarChartDrawing drawingMaker() {
    // A static local runs its initialiser once per process, so a failed load is remembered too:
    // the warning appears once, and later charts get null without another try.
    static const MakeAnalyticsBarChartDrawing maker = []() {
        QString failure;
        auto* entry = reinterpret_cast<MakeAnalyticsBarChartDrawing>(
            AppModule::entryPoint(analyticsChartsModuleFileName, makeAnalyticsBarChartDrawingName, &failure));
        if (!entry)
            qWarning("The analytics charts cannot be drawn: %s", qUtf8Printable(failure));
        return entry;
    }();
    return maker;
}

} // namespace

AnalyticsBarChart::AnalyticsBarChart(int heightPoints, ValueAxis axis, QWidget* parent)
    : QWidget(parent)
    , m_axis(axis) {
    // The height is set before the drawing is asked for, so a chart left blank takes up the same
    // room.
    setFixedHeight(scaledPixels(heightPoints));
    auto* fill = new QVBoxLayout(this);
    fill->setContentsMargins(0, 0, 0, 0);
    if (MakeAnalyticsBarChartDrawing make = drawingMaker()) {
        m_drawing = make(this);
        fill->addWidget(m_drawing->widget());
    }
}

QChart* AnalyticsBarChart::chart() const {
    return m_drawing ? m_drawing->chart() : nullptr;
}

void AnalyticsBarChart::setData(const QStringList& categories, const QList<Series>& series, bool legendShown) {
    m_categories = categories;
    m_series = series;
    m_legendShown = legendShown;
    rebuild();
}

void AnalyticsBarChart::rebuild() {
    if (!m_drawing)
        return;
    AnalyticsBarChartContent content;
    content.axis = m_axis;
    content.categories = m_categories;
    content.series = m_series;
    content.legendShown = m_legendShown;
    // Colours are looked up at each rebuild and handed over as plain values; the drawing knows
    // nothing of the page's look and keeps these until the next setData.
    content.textColor = resolved(AnalyticsViewRules::text, *this);
    content.secondaryColor = resolved(AnalyticsViewRules::secondaryText, *this);
    // A month of days leaves each label the width of one narrow bar.
    content.categoryFont = scaledFont(font(), m_categories.size() > 14 ? 8 : 10);
    content.labelFont = scaledFont(font(), 10);
    m_drawing->draw(content);
}

} // namespace tolvan
