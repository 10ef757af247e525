#pragma once

#include "store/CardStatus.h"

#include <QWidget>

namespace tolvan {

class StatusLamp;

// A column's header row; it paints the In Progress halo behind its lamp, so the halo takes no room.
class ColumnHeader : public QWidget {
public:
    ColumnHeader(CardStatus status, QWidget* parent);
    StatusLamp* lamp = nullptr;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    CardStatus m_status;
};

} // namespace tolvan
