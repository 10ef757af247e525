#pragma once

#include "look/FlowLayout.h"

#include <QLayout>
#include <QList>

namespace tolvan {

// The flow layout for widgets: children at their size hints, left to right in rows that wrap at the width given,
// top-aligned in their row; the height follows the width (heightForWidth). The rows come from FlowLayout.
class FlowLayoutBox : public QLayout {
    Q_OBJECT
public:
    explicit FlowLayoutBox(double spacing, QWidget* parent = nullptr);
    ~FlowLayoutBox() override;

    double flowSpacing() const { return m_flow.spacing; }

    void addItem(QLayoutItem* item) override;
    int count() const override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;

    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    // One row of every child: the width when nothing wraps.
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect& rect) override;

private:
    QList<QSizeF> childSizes() const;
    FlowLayout m_flow;
    QList<QLayoutItem*> m_items;
};

} // namespace tolvan
