#include "platform/symbols/SymbolImage.h"

#include <gtest/gtest.h>

#include <QImage>

namespace tolvan {
namespace {

TEST(SymbolImageTest, DrawsABundledSymbolInTheCallersColourAndRefusesUnknownNames) {
    ASSERT_TRUE(hasSymbol(QStringLiteral("folder")));
    const QColor red(200, 20, 20);
    const QImage image = symbolPixmap(QStringLiteral("folder"), 16, red, 2.0).toImage();
    ASSERT_EQ(image.size(), QSize(32, 32));
    // The middle of the folder is covered and takes the colour; a corner outside the drawing stays clear.
    const QColor middle = image.pixelColor(16, 18);
    EXPECT_EQ(middle.rgb(), red.rgb());
    EXPECT_EQ(middle.alpha(), 255);
    EXPECT_EQ(image.pixelColor(0, 31).alpha(), 0);

    for (const QString& name : {QString(), QStringLiteral("no.such.symbol"), QStringLiteral("../folder")}) {
        EXPECT_FALSE(hasSymbol(name)) << name.toStdString();
        EXPECT_TRUE(symbolPixmap(name, 16, red).isNull()) << name.toStdString();
        EXPECT_TRUE(symbolIcon(name, red).isNull()) << name.toStdString();
    }
    EXPECT_FALSE(symbolIcon(QStringLiteral("folder"), red).pixmap(QSize(20, 20)).isNull());
}

} // namespace
} // namespace tolvan
