/*
 * Finds the screen the user is working on and gives its index in the application's screen list.
 */
#include "desktops/MainScreen.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

namespace tolvan {

std::optional<std::uint32_t> focusedScreenNumber() {
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return std::nullopt;
    QScreen* screen = nullptr;
    if (QWindow* focused = QGuiApplication::focusWindow())
        screen = focused->screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    // A null screen is not in the list, so the index is then -1 and the result none.
    const qsizetype index = QGuiApplication::screens().indexOf(screen);
    if (!screen || index < 0)
        return std::nullopt;
    return static_cast<std::uint32_t>(index);
}

} // namespace tolvan
