/*
 * Lays out, hit-tests and paints equal rows in a single widget, leaving their keys and looks to
 * subclasses. All geometry rests on one pitch, row height plus spacing, which rowAt(), rowRect()
 * and paintEvent() share. Mouse events are turned into a row through rowAt() and leave as signals
 * with a point relative to that row. After the data changes, setRowCount() must be called so that
 * height, hover and a pending press match the new rows.
 */
#include "card_detail_views/ui/PaneRowList.h"

#include <QContextMenuEvent>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QToolTip>

#include <algorithm>

namespace tolvan {

PaneRowList::PaneRowList(int rowHeight, int spacing, QWidget* parent)
    : QWidget(parent)
    , m_rowHeight(std::max(1, rowHeight))
    , m_spacing(std::max(0, spacing)) {
    setMouseTracking(true);
    // Without this attribute Qt does not repaint the whole widget when the pointer enters or
    // leaves; hover() updates single rows itself.
    setAttribute(Qt::WA_Hover, false);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

// Call it once the new data is in place, because it asks rowKey() for the new rows. The remembered
// row is tried first, so an unchanged list costs one key; otherwise the first row with the key
// wins. The signal is sent only if the key is gone, not if it moved.
void PaneRowList::setRowCount(int count) {
    const int before = m_count;
    m_count = std::max(0, count);
    if (!m_hovered.isEmpty()) {
        // The hover follows its key to the row that has it now.
        int found = -1;
        if (m_hoveredRow >= 0 && m_hoveredRow < m_count && rowKey(m_hoveredRow) == m_hovered)
            found = m_hoveredRow;
        for (int row = 0; found < 0 && row < m_count; ++row) {
            if (rowKey(row) == m_hovered)
                found = row;
        }
        m_hoveredRow = found;
        if (found < 0) {
            m_hovered.clear();
            emit hoveredRowChanged();
        }
    }
    // A press made before the change must not become a click on whatever row now has that number.
    m_pressed = -1;
    if (m_count != before) {
        setFixedHeight(sizeHint().height());
        updateGeometry();
    }
    update();
}

// With rows 20 high and a spacing of 4 the pitch is 24: y = 50 is row 2, while y = 45 falls 21
// into row 1's pitch, in the gap, and gives -1. Negative y is refused first, since integer
// division would round -5 / 24 to row 0.
int PaneRowList::rowAt(const QPoint& point) const {
    if (point.y() < 0 || point.x() < 0 || point.x() >= width())
        return -1;
    const int pitch = m_rowHeight + m_spacing;
    const int row = point.y() / pitch;
    if (row >= count() || point.y() - row * pitch >= m_rowHeight)
        return -1;
    return row;
}

QRect PaneRowList::rowRect(int row) const {
    return {0, row * (m_rowHeight + m_spacing), width(), m_rowHeight};
}

// Accepts -1 and rows that no longer exist, so hover() can pass its old and new row unchecked.
void PaneRowList::updateRow(int row) {
    if (row >= 0 && row < count())
        update(rowRect(row));
}

QSize PaneRowList::sizeHint() const {
    const int rows = count();
    // Spacing lies only between rows: three rows of 20 with spacing 4 need 60 + 8 = 68. Zero rows
    // are handled apart, or the result would be negative.
    return {0, rows == 0 ? 0 : rows * m_rowHeight + (rows - 1) * m_spacing};
}

QSize PaneRowList::minimumSizeHint() const {
    return sizeHint();
}

QString PaneRowList::toolTipAt(int, const QPoint&) const {
    return {};
}

void PaneRowList::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    const int pitch = m_rowHeight + m_spacing;
    const int hovered = hoveredRow();
    m_paintedLast = 0;
    // Row by row through each exposed rectangle: two rows far apart are two rows, not all between them.
    int paintedUpTo = -1;
    QList<QRect> exposed(event->region().begin(), event->region().end());
    // Sorting by top edge lets paintedUpTo keep a row crossed by several rectangles from being
    // painted twice.
    std::sort(exposed.begin(), exposed.end(), [](const QRect& a, const QRect& b) { return a.top() < b.top(); });
    for (const QRect& area : exposed) {
        const int first = std::max(paintedUpTo + 1, std::max(0, area.top() / pitch));
        const int last = std::min(count() - 1, area.bottom() / pitch);
        for (int row = first; row <= last; ++row) {
            const QRect rect = rowRect(row);
            // The rectangle may touch only the gap below a row.
            if (!rect.intersects(area))
                continue;
            painter.save();
            painter.setClipRect(rect);
            // The clip and the saved state confine a subclass to its row and keep its painter
            // settings from reaching the next one.
            paintRow(painter, row, rect, row == hovered);
            painter.restore();
            ++m_paintedLast;
            paintedUpTo = row;
        }
    }
}

bool PaneRowList::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const int row = rowAt(help->pos());
        const QString text = row < 0 ? QString() : toolTipAt(row, help->pos() - rowRect(row).topLeft());
        if (text.isEmpty()) {
            QToolTip::hideText();
            event->ignore();
        } else {
            // Passing the row's rectangle makes the tooltip go away once the pointer leaves that
            // row.
            QToolTip::showText(help->globalPos(), text, this, rowRect(row));
        }
        return true;
    }
    return QWidget::event(event);
}

void PaneRowList::hover(int row) {
    if (row == m_hoveredRow)
        return;
    const int before = m_hoveredRow;
    m_hoveredRow = row;
    m_hovered = row < 0 ? QString() : rowKey(row);
    updateRow(before);
    updateRow(row);
    emit hoveredRowChanged();
}

void PaneRowList::mouseMoveEvent(QMouseEvent* event) {
    hover(rowAt(event->position().toPoint()));
    QWidget::mouseMoveEvent(event);
}

void PaneRowList::leaveEvent(QEvent* event) {
    hover(-1);
    QWidget::leaveEvent(event);
}

void PaneRowList::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    m_pressed = rowAt(event->position().toPoint());
    event->accept();
}

void PaneRowList::mouseReleaseEvent(QMouseEvent* event) {
    // Cleared before the button is checked, so a release of any button ends the pending press.
    const int pressed = std::exchange(m_pressed, -1);
    if (event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    const QPoint point = event->position().toPoint();
    const int row = rowAt(point);
    event->accept();
    // A click is a press and a release on the same row.
    if (row >= 0 && row == pressed)
        emit rowClicked(row, point - rowRect(row).topLeft());
}

void PaneRowList::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mouseDoubleClickEvent(event);
        return;
    }
    // The double click's press is also the second click's press.
    const QPoint point = event->position().toPoint();
    // If a slot for the double click calls setRowCount(), this press is forgotten and the release
    // that follows gives no click.
    m_pressed = rowAt(point);
    event->accept();
    if (m_pressed >= 0)
        emit rowDoubleClicked(m_pressed, point - rowRect(m_pressed).topLeft());
}

void PaneRowList::contextMenuEvent(QContextMenuEvent* event) {
    const int row = rowAt(event->pos());
    if (row < 0) {
        // Off the rows the event is passed on, so a parent can show its own menu.
        event->ignore();
        return;
    }
    event->accept();
    emit rowContextMenuRequested(row, event->pos() - rowRect(row).topLeft(), event->globalPos());
}

} // namespace tolvan
