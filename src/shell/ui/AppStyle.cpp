/*
 * Proxies the platform style, drawing two overflow icons from symbols tinted with the button text
 * colour.
 */
#include "shell/ui/AppStyle.h"

#include "platform/symbols/SymbolImage.h"

#include <QApplication>
#include <QStyleOption>
#include <QWidget>

namespace tolvan {

QIcon AppStyle::standardIcon(StandardPixmap standardIcon, const QStyleOption* option, const QWidget* widget) const {
    // The option's palette wins, then the widget's; the application's serves when both are null.
    const QPalette& palette = option ? option->palette : widget ? widget->palette() : QApplication::palette();
    switch (standardIcon) {
    case SP_ToolBarHorizontalExtensionButton:
        return symbolIcon(QStringLiteral("chevron.right.2"), palette.color(QPalette::ButtonText));
    case SP_ToolBarVerticalExtensionButton:
        return symbolIcon(QStringLiteral("chevron.down.2"), palette.color(QPalette::ButtonText));
    default:
        return QProxyStyle::standardIcon(standardIcon, option, widget);
    }
}

void AppStyle::install() {
    // Passing the name makes the proxy create its own base instance; QApplication owns the new
    // style.
    QApplication::setStyle(new AppStyle(QApplication::style()->name()));
}

} // namespace tolvan
