#pragma once

#include <QProxyStyle>

namespace tolvan {

// The app's style: the platform's, with the bundled symbols in place of the few stock images the app's windows
// would otherwise read at start-up (the menu bar's and a tool bar's overflow buttons read a PNG, and reading one
// loads every image format plugin to probe it).
class AppStyle final : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;

    QIcon standardIcon(StandardPixmap standardIcon, const QStyleOption* option = nullptr,
                       const QWidget* widget = nullptr) const override;

    // Makes it the application's style, over the style the application has. Call once the QApplication exists.
    static void install();
};

} // namespace tolvan
