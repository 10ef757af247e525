// A program of its own that links no Qt Charts, so that what it maps is what the app maps.
#include "analytics/ui/AnalyticsBarChart.h"
#include "support/Screenshots.h"
#include "support/TestEnvironment.h"

#include <QFile>
#include <QGraphicsView>
#include <QImage>
#include <QPixmap>

#include <gtest/gtest.h>

namespace tolvan {
namespace {

bool mapsQtCharts() {
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        return false;
    return maps.readAll().contains("libQt6Charts.so");
}

TEST(AnalyticsChartsModule, qtChartsIsLoadedWithTheFirstChartAndDrawsInIt) {
    EXPECT_FALSE(mapsQtCharts());
    AnalyticsBarChart chart(160, AnalyticsBarChart::ValueAxis::cards);
    EXPECT_TRUE(mapsQtCharts());
    ASSERT_NE(chart.chart(), nullptr);

    chart.setData({u"W1"_qs, u"W2"_qs}, {{u"Cards"_qs, QColor(0x2A78D6), {1, 3}}}, false);
    chart.resize(400, chart.height());
    chart.show();
    // The drawing fills the chart, and draws its bars in their colour.
    auto* drawing = chart.findChild<QGraphicsView*>();
    ASSERT_NE(drawing, nullptr);
    EXPECT_EQ(drawing->geometry(), chart.rect());
    const QImage shown = chart.grab().toImage();
    test::saveScreenshot(QPixmap::fromImage(shown), u"analytics-charts-module"_qs);
    bool barShown = false;
    for (int y = 0; y < shown.height() && !barShown; ++y) {
        for (int x = 0; x < shown.width() && !barShown; ++x)
            barShown = shown.pixelColor(x, y) == QColor(0x2A78D6);
    }
    EXPECT_TRUE(barShown);

    // A second chart uses the module already loaded.
    AnalyticsBarChart second(160, AnalyticsBarChart::ValueAxis::hours);
    EXPECT_NE(second.chart(), nullptr);
    EXPECT_NE(second.chart(), chart.chart());
}

} // namespace
} // namespace tolvan
