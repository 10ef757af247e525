#pragma once

#include "switcher/SwitcherViewRules.h"

#include <QStyledItemDelegate>

#include <optional>

class QMenu;

namespace tolvan {

class SwitcherListModel;

// Paints the list's rows and opens the menus of their buttons.
class SwitcherRowDelegate final : public QStyledItemDelegate {
    Q_OBJECT
public:
    SwitcherRowDelegate(SwitcherListModel& model, const SwitcherActions& actions, QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // The rectangle of the row's "Assign Card…" or "…" button (empty: none).
    QRect buttonRect(const QRect& rowRect, const QModelIndex& index) const;
    // A click at the point of the row: opens the button's menu or calls the row's action.
    void click(const QModelIndex& index, const QRect& rowRect, const QPoint& point, QWidget* menuParent);
    // The row's context menu (none for rows without one).
    QMenu* contextMenu(const QModelIndex& index, QWidget* parent) const;
    // The menu behind the row's button.
    QMenu* buttonMenu(const QModelIndex& index, QWidget* parent) const;

    // What the row's element offers assistive technologies.
    // Calls the row's action, as a click on it does: `choose` for a desktop, `chooseCard` for a card.
    void choose(const QModelIndex& index) const;
    // A desktop row is one choosable element except while its rename is open; a card row always is.
    bool isChoosable(const QModelIndex& index) const;
    bool isSelected(const QModelIndex& index) const;
    bool showsRenameField(const QModelIndex& index) const;
    bool hasContextMenu(const QModelIndex& index) const;
    // The row's named actions (a card's actions besides assigning), and running one of them by its name.
    QStringList namedActions(const QModelIndex& index) const;
    void runNamedAction(const QModelIndex& index, const QString& name) const;

private:
    std::optional<WorkspaceRow> desktopAt(const QModelIndex& index) const;
    std::optional<ShortlistRow> cardAt(const QModelIndex& index) const;

    // The rows by kind; the divider, hint lines and no-match block need nothing of the row's index.
    void paintDesktopRow(QPainter& painter, const QStyleOptionViewItem& option, const QModelIndex& index) const;
    void paintCardRow(QPainter& painter, const QStyleOptionViewItem& option, const QModelIndex& index) const;
    void paintNoMatch(QPainter& painter, const QRectF& rect, const QPalette& palette) const;
    // The desktop row's button at the right-hand end, "Assign Card…" or "…"; moves `right` to the left of it.
    void paintDesktopButton(QPainter& painter, const QStyleOptionViewItem& option, const QModelIndex& index,
                            SwitcherViewRules::DesktopRowContent::Button button, qreal& right) const;
    // The "…" button at the right-hand end of the row; moves `right` to the left of it.
    void paintMoreButton(QPainter& painter, const QStyleOptionViewItem& option, const QModelIndex& index,
                         qreal& right) const;

    SwitcherListModel& m_model;
    SwitcherActions m_actions;
};

// Builds a QMenu from the rules' entries ("&" in titles shown as such).
QMenu* makeSwitcherMenu(const QList<SwitcherViewRules::MenuEntry>& entries, QWidget* parent);

// Draws a desktop square (11 by 11 points) of the mark at the rectangle, in the palette's look.
void paintDesktopSquare(QPainter& painter, const QRectF& rect, const DesktopMark& mark, const QPalette& palette);

} // namespace tolvan
