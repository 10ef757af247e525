#include "shell/ui/StatusMark.h"

#include "base/HexColor.h"
#include "platform/symbols/SymbolImage.h"
#include "shell/StatusItemController.h"
#include "store/ProjectPalette.h"

#include <QHash>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace tolvan::StatusMark {

namespace {
const QString glyphName = QStringLiteral("MenuBarTemplate");

QColor parsed(const QString& hex) {
    const std::optional<RgbComponents> rgb = parseHexColor(hex);
    if (!rgb)
        return {};
    return QColor::fromRgbF(float(rgb->red), float(rgb->green), float(rgb->blue), 1.0f);
}

QImage swatchImage(const QString& hex, int side, bool dark, qreal ratio) {
    QImage image(QSize(side, side) * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // The swatch's 10-point box beside a 16-point glyph, centred and scaled with the image.
    const qreal scale = side / 16.0;
    const qreal box = 10.0 * scale;
    const QRectF frame((side - box) / 2.0, (side - box) / 2.0, box, box);
    QPainterPath path;
    path.addRoundedRect(frame.adjusted(scale, scale, -scale, -scale), 2.5 * scale, 2.5 * scale);
    painter.fillPath(path, swatchColor(hex, dark));
    return image;
}
} // namespace

QColor swatchColor(const QString& hex, bool dark) {
    const QString chosen = dark ? ProjectPalette::darkVariant(hex) : hex;
    QColor color = parsed(chosen);
    if (!color.isValid())
        color = parsed(StatusItemController::fallbackSwatchHex());
    return color;
}

QPixmap pixmap(const StatusItemContent::Mark& mark, int sidePoints, const QColor& glyphColor, bool dark,
               qreal devicePixelRatio) {
    // Swatches are built once per colour text, appearance and size, and kept (as images, which may outlive the
    // application object).
    static QHash<QString, QImage> swatches;
    if (mark.kind == StatusItemContent::Mark::Kind::glyph)
        return symbolPixmap(glyphName, sidePoints, glyphColor, devicePixelRatio);
    const QString key =
        mark.hex + (dark ? u'd' : u'l') + QString::number(sidePoints) + u'@' + QString::number(devicePixelRatio);
    auto found = swatches.constFind(key);
    if (found == swatches.cend())
        found = swatches.insert(key, swatchImage(mark.hex, sidePoints, dark, devicePixelRatio));
    return QPixmap::fromImage(*found);
}

QIcon icon(const StatusItemContent::Mark& mark, const QColor& glyphColor, bool dark) {
    QIcon icon;
    for (int side : {16, 22, 24, 32, 48, 64}) {
        if (mark.kind == StatusItemContent::Mark::Kind::swatch) {
            icon.addPixmap(pixmap(mark, side, glyphColor, dark));
            continue;
        }
        // A tray's background may be dark or light whatever the app's palette says: the glyph carries a thin halo
        // of the opposite lightness so that it shows on both.
        const QColor halo = glyphColor.lightness() < 128 ? QColor(255, 255, 255, 200) : QColor(0, 0, 0, 200);
        const int inner = side - 2;
        const QPixmap outline = symbolPixmap(glyphName, inner, halo);
        const QPixmap glyph = symbolPixmap(glyphName, inner, glyphColor);
        QPixmap image(side, side);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        for (int dx = 0; dx <= 2; ++dx) {
            for (int dy = 0; dy <= 2; ++dy)
                painter.drawPixmap(dx, dy, outline);
        }
        painter.drawPixmap(1, 1, glyph);
        painter.end();
        icon.addPixmap(image);
    }
    return icon;
}

} // namespace tolvan::StatusMark
