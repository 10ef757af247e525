#pragma once

#include "switcher/SwitcherViewRules.h"
#include "switcher/ui/SwitcherAccessibility.h"

#include <QAbstractListModel>
#include <QStyledItemDelegate>
#include <QWidget>

#include <optional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;

namespace tolvan {

class Announcer;

// The switcher's scrolling list as typed rows (the no-match block, desktop rows, hint lines, the divider, card
// rows) over the panel's state. A change that keeps the rows' kinds and identities signals dataChanged for the
// rows that look different only; anything else resets the model.
class SwitcherListModel final : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { kindRole = Qt::UserRole + 1, identityRole, indexRole };

    explicit SwitcherListModel(SwitcherState& state, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    SwitcherState& state() const { return m_state; }
    SwitcherViewRules::ListItem item(int row) const { return m_items.value(row).item; }
    // The row of the entry with the identity ("desktop:…", "card:…"), or -1.
    int rowOf(const QString& identity) const;

private:
    struct Entry {
        SwitcherViewRules::ListItem item;
        QString identity;
        std::optional<SwitcherViewRules::DesktopRowContent> desktop;
        std::optional<SwitcherViewRules::CardRowContent> card;
        bool namesHidden = false;
        bool operator==(const Entry&) const = default;
    };
    QList<Entry> build() const;
    void refresh();

    SwitcherState& m_state;
    QList<Entry> m_items;
};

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

    SwitcherListModel& m_model;
    SwitcherActions m_actions;
};

// Builds a QMenu from the rules' entries ("&" in titles shown as such).
QMenu* makeSwitcherMenu(const QList<SwitcherViewRules::MenuEntry>& entries, QWidget* parent);

// Draws a desktop square (11 by 11 points) of the mark at the rectangle, in the palette's look.
void paintDesktopSquare(QPainter& painter, const QRectF& rect, const DesktopMark& mark, const QPalette& palette);

// The content of the floating "Workspaces" panel: search, message line, Focus block, the list of desktops and
// cards, and the footer. It draws from the panel's state and turns clicks and keys into the actions.
class WorkspaceSwitcherView final : public QWidget {
    Q_OBJECT
public:
    WorkspaceSwitcherView(SwitcherState& state, SwitcherActions actions, Announcer* announcer,
                          QWidget* parent = nullptr);

    QLineEdit* searchField() const { return m_search; }
    QLineEdit* renameField() const { return m_rename; }
    SwitcherListView* list() const { return m_list; }
    SwitcherListModel* listModel() const { return m_model; }
    SwitcherRowDelegate* delegate() const { return m_delegate; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void syncMessage();
    void syncTimer();
    void syncFooter();
    void syncRename();
    void syncSelection();
    void placeRename();

    SwitcherState& m_state;
    SwitcherActions m_actions;
    Announcer* m_announcer;
    QLineEdit* m_search = nullptr;
    QWidget* m_message = nullptr;
    QLabel* m_messageText = nullptr;
    QLabel* m_noFocus = nullptr;
    QLabel* m_tracking = nullptr;
    QWidget* m_elapsedRow = nullptr;
    QLabel* m_elapsed = nullptr;
    SwitcherListView* m_list = nullptr;
    SwitcherListModel* m_model = nullptr;
    SwitcherRowDelegate* m_delegate = nullptr;
    QLineEdit* m_rename = nullptr;
    std::optional<QString> m_renameCardID;
    QCheckBox* m_names = nullptr;
    QCheckBox* m_pause = nullptr;
    QLabel* m_status = nullptr;
    QWidget* m_note = nullptr;
    std::optional<QString> m_scrollTarget;
};

} // namespace tolvan
