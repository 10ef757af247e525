/*
 * Adapts FlowLayout to Qt's layout protocol. Measuring and placing both pass childSizes to the
 * same m_flow, so the height reported for a width matches the rows later laid out at that width.
 * The layout owns its items, and each change to the list invalidates what Qt has cached.
 */
#include "look/ui/FlowLayoutBox.h"

#include <QWidget>

#include <cmath>

namespace tolvan {

FlowLayoutBox::FlowLayoutBox(double spacing, QWidget* parent)
    : QLayout(parent)
    , m_flow{spacing} {
    setContentsMargins(0, 0, 0, 0);
}

FlowLayoutBox::~FlowLayoutBox() {
    // takeAt gives up ownership and returns null once the list is empty, which ends the loop. The
    // items are deleted here, not the widgets they manage.
    while (QLayoutItem* item = takeAt(0))
        delete item;
}

void FlowLayoutBox::addItem(QLayoutItem* item) {
    m_items.append(item);
    invalidate();
}

int FlowLayoutBox::count() const {
    return int(m_items.size());
}

QLayoutItem* FlowLayoutBox::itemAt(int index) const {
    return index >= 0 && index < m_items.size() ? m_items[index] : nullptr;
}

QLayoutItem* FlowLayoutBox::takeAt(int index) {
    if (index < 0 || index >= m_items.size())
        return nullptr;
    QLayoutItem* item = m_items.takeAt(index);
    invalidate();
    return item;
}

// A hidden item still gets an entry, of zero size, because setGeometry matches sizes, corners and
// items by index.
QList<QSizeF> FlowLayoutBox::childSizes() const {
    QList<QSizeF> sizes;
    for (const QLayoutItem* item : m_items) {
        // Hidden widgets take no place.
        sizes.append(item->isEmpty() ? QSizeF(0, 0) : QSizeF(item->sizeHint()));
    }
    return sizes;
}

int FlowLayoutBox::heightForWidth(int width) const {
    const QMargins margins = contentsMargins();
    // The clamp keeps a width smaller than the margins from becoming negative. Heights are rounded
    // up, so rows 20.2 high ask for 21 and are not cut off.
    const int inner = std::max(0, width - margins.left() - margins.right());
    return int(std::ceil(m_flow.sizeThatFits(childSizes(), double(inner)).height())) + margins.top() + margins.bottom();
}

QSize FlowLayoutBox::sizeHint() const {
    const QMargins margins = contentsMargins();
    const QSizeF oneRow = m_flow.sizeThatFits(childSizes(), std::nullopt);
    return QSize(int(std::ceil(oneRow.width())) + margins.left() + margins.right(),
                 int(std::ceil(oneRow.height())) + margins.top() + margins.bottom());
}

// Only the margins count, so the children never stop a parent from getting narrower; they wrap
// instead.
QSize FlowLayoutBox::minimumSize() const {
    const QMargins margins = contentsMargins();
    return QSize(margins.left() + margins.right(), margins.top() + margins.bottom());
}

void FlowLayoutBox::setGeometry(const QRect& rect) {
    QLayout::setGeometry(rect);
    const QRect inner = rect.marginsRemoved(contentsMargins());
    const QList<QSizeF> sizes = childSizes();
    const QList<QPointF> corners = m_flow.place(sizes, QRectF(inner));
    for (qsizetype i = 0; i < m_items.size(); ++i)
        m_items[i]->setGeometry(QRect(corners[i].toPoint(), sizes[i].toSize()));
}

} // namespace tolvan
