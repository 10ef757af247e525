#pragma once

#include <QWidget>

namespace tolvan {

struct TolvanServices;

// Stands in for the board until the board views exist: the four status columns, empty, and where the database
// lives.
class BoardPlaceholderView : public QWidget {
    Q_OBJECT
public:
    explicit BoardPlaceholderView(const TolvanServices& services, QWidget* parent = nullptr);
};

} // namespace tolvan
