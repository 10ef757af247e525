/*
 * Builds a static widget once, in its constructor: a row of equally wide columns, one per card
 * status, above a footer line. Nothing updates it afterwards, so the path shown is the one at
 * construction.
 */
#include "shell/ui/BoardPlaceholderView.h"

#include "store/CardStatus.h"
#include "store/TolvanServices.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace tolvan {

BoardPlaceholderView::BoardPlaceholderView(const TolvanServices& services, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("boardPlaceholder"));
    setMinimumSize(900, 460);
    auto* layout = new QVBoxLayout(this);
    auto* columns = new QHBoxLayout;
    for (CardStatus status : allCardStatuses()) {
        auto* column = new QFrame(this);
        // The stored value, not the displayed title, goes into the object name, so rewording a
        // title leaves lookups by name working.
        column->setObjectName(QStringLiteral("column.") + storedValue(status));
        column->setFrameShape(QFrame::StyledPanel);
        auto* columnLayout = new QVBoxLayout(column);
        auto* heading = new QLabel(title(status), column);
        QFont font = heading->font();
        font.setBold(true);
        heading->setFont(font);
        columnLayout->addWidget(heading);
        // Takes the spare height, keeping the heading at the top.
        columnLayout->addStretch();
        columns->addWidget(column, 1);
    }
    layout->addLayout(columns, 1);
    // Without a database the footer is still made, with empty text.
    auto* footer = new QLabel(services.database ? services.database->path() : QString(), this);
    footer->setObjectName(QStringLiteral("databasePath"));
    footer->setTextInteractionFlags(Qt::TextSelectableByMouse);
    footer->setForegroundRole(QPalette::PlaceholderText);
    layout->addWidget(footer);
}

} // namespace tolvan
