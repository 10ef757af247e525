#include "shell/ui/AppIcon.h"

#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

namespace tolvan {

QString appIconName() {
    return QStringLiteral("io.quorvast.Tolvan");
}

QIcon appIcon() {
    QIcon bundled;
    QSvgRenderer drawing(QStringLiteral(":/icons/io.quorvast.Tolvan.svg"));
    if (drawing.isValid()) {
        for (int side : {16, 22, 24, 32, 48, 64, 128, 256}) {
            QPixmap image(side, side);
            image.fill(Qt::transparent);
            QPainter painter(&image);
            drawing.render(&painter);
            painter.end();
            bundled.addPixmap(image);
        }
    }
    return QIcon::fromTheme(appIconName(), bundled);
}

} // namespace tolvan
