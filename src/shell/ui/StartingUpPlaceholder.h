#pragma once

#include <QWidget>

namespace tolvan {

// What a window whose model start-up has not built yet shows: "Not available yet" with the hourglass and
// "Tolvan is still starting up.", centred.
class StartingUpPlaceholder : public QWidget {
    Q_OBJECT
public:
    explicit StartingUpPlaceholder(QWidget* parent = nullptr);

    static QString titleText() { return QStringLiteral("Not available yet"); }
    static QString descriptionText() { return QStringLiteral("Tolvan is still starting up."); }
};

} // namespace tolvan
