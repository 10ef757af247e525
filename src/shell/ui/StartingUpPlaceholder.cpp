/*
 * Lays out a fixed column of icon, title and description once in the constructor, with nothing to
 * update afterwards.
 */
#include "shell/ui/StartingUpPlaceholder.h"

#include "platform/SizeScale.h"
#include "platform/symbols/SymbolImage.h"

#include <QLabel>
#include <QStyle>
#include <QVBoxLayout>

namespace tolvan {

StartingUpPlaceholder::StartingUpPlaceholder(QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("startingUpPlaceholder"));
    auto* layout = new QVBoxLayout(this);
    // Equal stretches above and below share the spare height and keep the column in the middle.
    layout->addStretch(1);
    auto* icon = new QLabel(this);
    icon->setObjectName(QStringLiteral("startingUpPlaceholder.icon"));
    // The label holds only a picture, so a screen reader needs this name.
    icon->setAccessibleName(QStringLiteral("hourglass"));
    const QColor ink = palette().color(QPalette::PlaceholderText);
    const QPixmap hourglass = symbolPixmap(QStringLiteral("hourglass"), 40, ink, devicePixelRatioF());
    // When the symbol cannot be drawn, the style's reload icon takes its place at the same 40 by
    // 40 size.
    icon->setPixmap(hourglass.isNull() ? style()->standardIcon(QStyle::SP_BrowserReload).pixmap(40, 40) : hourglass);
    icon->setAlignment(Qt::AlignHCenter);
    layout->addWidget(icon);
    auto* title = new QLabel(titleText(), this);
    title->setObjectName(QStringLiteral("startingUpPlaceholder.title"));
    QFont font = title->font();
    font = scaledFont(font, 20);
    font.setBold(true);
    title->setFont(font);
    title->setAlignment(Qt::AlignHCenter);
    layout->addWidget(title);
    auto* description = new QLabel(descriptionText(), this);
    description->setObjectName(QStringLiteral("startingUpPlaceholder.description"));
    description->setAlignment(Qt::AlignHCenter);
    // A palette role rather than a fixed colour, so the text follows a later theme change; the
    // icon keeps the ink it was drawn with.
    description->setForegroundRole(QPalette::PlaceholderText);
    layout->addWidget(description);
    layout->addStretch(1);
}

} // namespace tolvan
