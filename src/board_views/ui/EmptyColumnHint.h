#pragma once

#include "board/BoardModel.h"
#include "store/CardStatus.h"

#include <QWidget>

class QLabel;

namespace tolvan {

// The hint an empty column shows in place of its cards.
class EmptyColumnHint : public QWidget {
    Q_OBJECT
public:
    explicit EmptyColumnHint(CardStatus status, QWidget* parent = nullptr);
    QString text() const;
    QSize sizeHint() const override;

    // While a drag hovers: the dashed outline in the column's lamp colour.
    void setTargeted(bool targeted);
    bool isTargeted() const { return m_targeted; }

signals:
    // A drop that was taken, always at slot 0.
    void dropped(const BoardModel::DroppedItems& items, Qt::DropAction action, int slot);

protected:
    void paintEvent(QPaintEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    CardStatus m_status;
    QLabel* m_label;
    bool m_targeted = false;
};

} // namespace tolvan
