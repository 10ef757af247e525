#include "platform/SizeScale.h"

#include <QFont>
#include <QGuiApplication>
#include <QScreen>

namespace tolvan {
namespace {
constexpr double standardTextSize = 13;
constexpr double pointsPerInch = 72;
constexpr double fallbackDotsPerInch = 96;
} // namespace

double sizeScale() {
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr)
        return 1;
    const QFont font = QGuiApplication::font();
    double pixels = font.pixelSize();
    if (pixels <= 0 && font.pointSizeF() > 0) {
        const QScreen* screen = QGuiApplication::primaryScreen();
        const double dpi = screen != nullptr ? screen->logicalDotsPerInchY() : fallbackDotsPerInch;
        pixels = font.pointSizeF() * (dpi > 0 ? dpi : fallbackDotsPerInch) / pointsPerInch;
    }
    return pixels > 0 ? pixels / standardTextSize : 1;
}

qreal scaledPoints(qreal points) {
    return points * sizeScale();
}

} // namespace tolvan
