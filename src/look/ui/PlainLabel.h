#pragma once

#include <QLabel>
#include <QString>

namespace tolvan {

// A label that never reads its text as markup (names come from folders and users).
QLabel* plainLabel(const QString& text, QWidget* parent);

} // namespace tolvan
