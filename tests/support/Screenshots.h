#pragma once

#include "look/ThemeColor.h"

#include <QString>

#include <functional>

class QPixmap;
class QWidget;

namespace tolvan::test {

// The look's word in a screenshot's name: "light" or "dark".
QString lookName(Appearance appearance);

// Saves the picture as <screenshot folder>/<name>.png; a save that fails fails the test.
void saveScreenshot(const QPixmap& picture, const QString& name);

// Lets the widget lay out and paint what is pending, then saves it as it shows.
void saveScreenshot(QWidget& widget, const QString& name);

// Gives the application the board's palette of each look in turn, light first, and calls take with the look in
// place; the palette it had before comes back afterwards.
void inBothLooks(const std::function<void(Appearance)>& take);

// Saves the widget in both looks as <name>-light.png and <name>-dark.png.
void saveScreenshotsInBothLooks(QWidget& widget, const QString& name);

} // namespace tolvan::test
