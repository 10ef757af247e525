#pragma once

#include "switcher/SwitcherViewRules.h"
#include "switcher/ui/SwitcherAccessibility.h"

#include <QWidget>

#include <optional>

class QCheckBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QVBoxLayout;

namespace tolvan {

class Announcer;
class SwitcherListModel;
class SwitcherRowDelegate;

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
    // The panel's sections from top to bottom, each added to the column.
    void addSearchField(QVBoxLayout& column);
    void addMessageLine(QVBoxLayout& column);
    void addFocusBlock(QVBoxLayout& column);
    void addList(QVBoxLayout& column);
    void makeRenameField();
    void addFooter(QVBoxLayout& column);
    QWidget* makeOnDesktopNote(QWidget* footer);
    QHBoxLayout* makeFooterButtons(QWidget* footer);
    // Keeps the view in step with the state.
    void followState();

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
