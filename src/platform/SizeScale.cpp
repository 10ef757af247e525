/*
 * Derives one factor from the application font, afresh on each call, and applies it to lengths and
 * fonts, converting between pixels and points at the primary screen's resolution.
 */
#include "platform/SizeScale.h"

#include <QFont>
#include <QGuiApplication>
#include <QScreen>

namespace tolvan {
namespace {
constexpr double standardTextSize = 13;
constexpr double pointsPerInch = 72;
constexpr double fallbackDotsPerInch = 96;

double logicalDotsPerInch() {
    const QScreen* screen = qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr
                                ? QGuiApplication::primaryScreen()
                                : nullptr;
    const double dpi = screen != nullptr ? screen->logicalDotsPerInchY() : fallbackDotsPerInch;
    // scaledFont() divides by this, so it must stay above zero.
    return dpi > 0 ? dpi : fallbackDotsPerInch;
}
} // namespace

double sizeScale() {
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr)
        return 1;
    const QFont font = QGuiApplication::font();
    double pixels = font.pixelSize();
    // A font set in points reports pixelSize() as -1; 9.75 points at 96 dpi gives 13 pixels, scale
    // 1.
    if (pixels <= 0 && font.pointSizeF() > 0)
        pixels = font.pointSizeF() * logicalDotsPerInch() / pointsPerInch;
    return pixels > 0 ? pixels / standardTextSize : 1;
}

qreal scaledPoints(qreal points) {
    return points * sizeScale();
}

int scaledPixels(qreal points) {
    return qRound(scaledPoints(points));
}

QFont scaledFont(const QFont& base, qreal points) {
    QFont font = base;
    // Inverse of the conversion in sizeScale(): 13 at scale 1 and 96 dpi becomes 9.75 points.
    font.setPointSizeF(scaledPoints(points) * pointsPerInch / logicalDotsPerInch());
    return font;
}

} // namespace tolvan
