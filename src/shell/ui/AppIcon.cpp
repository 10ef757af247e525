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
        // The sizes window lists and task bars draw; every window carries them all to the window manager, so a large
        // one would cost each window's first showing (the installed icon serves larger places from its SVG).
        for (int side : {16, 24, 32, 48, 64}) {
            QPixmap image(side, side);
            image.fill(Qt::transparent);
            QPainter painter(&image);
            drawing.render(&painter);
            painter.end();
            bundled.addPixmap(image);
        }
    }
    return bundled;
}

} // namespace tolvan
