#pragma once

#include "store/Link.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QMenu;

namespace tolvan {

class CardDetailModel;

// The card's links as one painted, focusable list: a row per link (the link symbol, the label over the address,
// both shortened in the middle), "Edit" and "Remove" drawn as links while a row is hovered or selected, the
// selected row tinted with the accent colour. Rows are known by the link's id. A click (press and release on one
// row, outside its buttons) selects the link, takes the focus and opens it; the second click of a double click is
// no second click. Up and Down move the model's selection, Return opens the selected link; keys that do nothing are
// passed on.
class LinkList : public QWidget {
    Q_OBJECT
public:
    explicit LinkList(CardDetailModel& detail, std::function<void(Link)> onEdit, QWidget* parent = nullptr);

    void setLinks(QList<Link> links);
    const QList<Link>& links() const { return m_links; }

    // The row under a point of the widget, -1 for none.
    int rowAt(const QPoint& position) const;
    QRect rowRect(int row) const;
    QRect editRect(int row) const;
    QRect removeRect(int row) const;
    // The hovered row's link id, or none.
    const std::optional<QString>& hoveredID() const { return m_hovered; }
    // Whether a row shows its Edit and Remove (hovered or selected).
    bool showsButtons(int row) const;
    // What the tooltip at a point says, as Qt's tooltip takes it (rich text that shows the characters as written).
    QString toolTipAt(const QPoint& position) const;

    // The row's context menu (the caller owns it).
    QMenu* makeContextMenu(const Link& link, QWidget* parent);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool event(QEvent* event) override;

private:
    int rowHeight() const;
    bool isSelected(int row) const;
    void setHovered(std::optional<QString> id);
    void click(int row, const QPoint& position);

    QPointer<CardDetailModel> m_detail;
    std::function<void(Link)> m_onEdit;
    QList<Link> m_links;
    std::optional<QString> m_hovered;
    // The link id a press went down on; a release over the same row is a click.
    std::optional<QString> m_pressed;
    // Set by the double-click event: the release that ends it is no click.
    bool m_inDoubleClick = false;
};

} // namespace tolvan
