/*
 * Renders widgets to PNG files, once or once per look. The widget overload settles the layout and
 * hands its grab to the pixmap overload, which does the writing, while inBothLooks switches the
 * palette around each shot.
 */
#include "support/Screenshots.h"

#include "look/LookPalette.h"
#include "support/TestEnvironment.h"

#include <QApplication>
#include <QLayout>
#include <QPixmap>
#include <QWidget>

#include <gtest/gtest.h>

namespace tolvan::test {

QString lookName(Appearance appearance) {
    return appearance == Appearance::dark ? QStringLiteral("dark") : QStringLiteral("light");
}

void saveScreenshot(const QPixmap& picture, const QString& name) {
    const QString path = screenshotDirectory() + u'/' + name + QStringLiteral(".png");
    EXPECT_TRUE(picture.save(path)) << "could not save " << path.toStdString();
}

void saveScreenshot(QWidget& widget, const QString& name) {
    QApplication::processEvents();
    if (QLayout* layout = widget.layout())
        layout->activate();
    saveScreenshot(widget.grab(), name);
}

void inBothLooks(const std::function<void(Appearance)>& take) {
    // The palette belongs to the whole application, so it is put back for the cases that run
    // later.
    const QPalette before = QApplication::palette();
    for (const Appearance appearance : {Appearance::light, Appearance::dark}) {
        QApplication::setPalette(boardPalette(appearance));
        // Widgets handle the palette change here, before take looks at them.
        QApplication::processEvents();
        take(appearance);
    }
    QApplication::setPalette(before);
    QApplication::processEvents();
}

void saveScreenshotsInBothLooks(QWidget& widget, const QString& name) {
    inBothLooks([&](Appearance appearance) { saveScreenshot(widget, name + u'-' + lookName(appearance)); });
}

} // namespace tolvan::test
