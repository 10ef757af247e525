#pragma once

#include <QStringList>
#include <QWidget>

namespace tolvan {

// A list of rows of one height, painted by one widget however many rows it holds: it is as high as all its rows,
// and paints only the rows its exposed rectangle crosses, so inside a scroll area it draws what shows. Rows are
// keyed (an entry's path, an item's id): the row under the pointer is tracked by key with mouse tracking, so the
// hover survives the rows being handed again. Moving the pointer repaints only the two rows whose hover changed.
//
// Subclasses paint a row and may answer a tooltip for a point of it; clicks, double clicks and the context menu are
// signals carrying the row and the point within the row. A double click is two clicks and a double click, as the
// platform delivers them.
class PaneRowList : public QWidget {
    Q_OBJECT
public:
    PaneRowList(int rowHeight, int spacing, QWidget* parent = nullptr);

    // The number of rows now shown (after the rows changed); the hover stays on its key while a row has that key.
    void setRowCount(int count);
    int count() const { return m_count; }
    // The key of a row, asked for only when needed (a list may hold thousands of rows).
    virtual QString rowKey(int row) const = 0;
    int rowHeight() const { return m_rowHeight; }
    int spacing() const { return m_spacing; }

    // The row at a point of the widget, -1 between or beyond the rows.
    int rowAt(const QPoint& point) const;
    QRect rowRect(int row) const;
    // The row under the pointer, -1 for none.
    int hoveredRow() const { return m_hoveredRow; }
    const QString& hoveredKey() const { return m_hovered; }
    void updateRow(int row);
    // The rows the last paint drew (for measuring what a paint costs).
    int rowsPaintedLast() const { return m_paintedLast; }

    // The tooltip of a point within a row; none by default.
    virtual QString toolTipAt(int row, const QPoint& inRow) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void rowClicked(int row, QPoint inRow);
    void rowDoubleClicked(int row, QPoint inRow);
    void rowContextMenuRequested(int row, QPoint inRow, QPoint global);
    void hoveredRowChanged();

protected:
    virtual void paintRow(QPainter& painter, int row, const QRect& rect, bool hovered) = 0;

    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void hover(int row);

    int m_rowHeight;
    int m_spacing;
    int m_count = 0;
    QString m_hovered;
    int m_hoveredRow = -1;
    int m_pressed = -1;
    int m_paintedLast = 0;
};

} // namespace tolvan
