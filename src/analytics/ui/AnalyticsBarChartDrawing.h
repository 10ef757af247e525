#pragma once

#include <QColor>
#include <QFont>
#include <QList>
#include <QString>
#include <QStringList>

class QChart;
class QWidget;

namespace tolvan {

// What one stacked bar chart of the analytics window shows, in the look of the page around it. Texts are as
// written; the drawing escapes them for Qt Charts, which reads its labels as rich text.
struct AnalyticsBarChartContent {
    struct Series {
        QString name;
        QColor color;
        QList<qreal> values; // one per category
    };
    enum class ValueAxis { hours, cards };

    ValueAxis axis = ValueAxis::hours;
    QStringList categories; // distinct; an empty one stays unlabelled
    QList<Series> series;
    bool legendShown = false;
    QColor textColor;
    QColor secondaryColor;
    QFont categoryFont; // the category axis's labels
    QFont labelFont;    // the value axis's labels and title, and the legend
};

// The drawing of a bar chart, made with Qt Charts by the analytics charts module (libtolvan_analytics_charts.so),
// which the app loads when it makes its first chart so that a process that never shows analytics maps no Qt
// Charts. The drawing's widget is a child of the widget it was made for and is deleted with it.
class AnalyticsBarChartDrawing {
public:
    virtual ~AnalyticsBarChartDrawing() = default;
    virtual QWidget* widget() = 0;
    // The Qt Charts chart it draws, for tests.
    virtual QChart* chart() = 0;
    virtual void draw(const AnalyticsBarChartContent& content) = 0;
};

// The module's one entry point, found by this name: a new drawing whose widget is a child of parent.
using MakeAnalyticsBarChartDrawing = AnalyticsBarChartDrawing* (*)(QWidget* parent);
inline constexpr char makeAnalyticsBarChartDrawingName[] = "tolvan_make_analytics_bar_chart_drawing";
inline constexpr char analyticsChartsModuleFileName[] = "libtolvan_analytics_charts.so";

} // namespace tolvan
