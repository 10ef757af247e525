#pragma once

#include "board_views/FilterBarState.h"

#include <QPointer>
#include <QWidget>

class QAbstractButton;
class QButtonGroup;
class QAction;
class QHBoxLayout;
class QLineEdit;
class QMenu;
class QToolButton;

namespace tolvan {

class ActiveFilterChips;
class BoardModel;
class FilterBarFieldFrame;
class FilterBarFocusRing;
class FilterMenu;
class FolderChooser;

// The strip across the top of the board window's main area. Main row: the mode picker, the search field, the Filter
// menu, (outside the archived mode) the two preset toggles and the group toggle, and at the trailing edge the Add
// Card menu. Under it, while any filter is in force, the row of active-filter chips. The bar keeps nothing of its
// own: it shows the board as it is now and writes every change back to it.
class FilterBar : public QWidget {
    Q_OBJECT
public:
    // The chooser answers "Existing Folder…" and must outlive the bar; without one that item does nothing.
    explicit FilterBar(BoardModel* board, FolderChooser* chooser = nullptr, QWidget* parent = nullptr);
    ~FilterBar() override;

    // What the bar shows now.
    const FilterBarState& state() const { return m_state; }

    QList<QAbstractButton*> modeButtons() const;
    QLineEdit* searchField() const { return m_search; }
    QToolButton* clearSearchButton() const { return m_clearSearch; }
    FilterMenu* filterMenu() const { return m_filterMenu; }
    QList<QAbstractButton*> presetButtons() const;
    QAbstractButton* groupButton() const;
    QToolButton* addCardButton() const { return m_addCard; }
    QMenu* addCardMenu() const { return m_addCardMenu; }
    ActiveFilterChips* chipRow() const { return m_chips; }

    // "Existing Folder…": the chooser, then the board adds what was chosen; runs on, unawaited, after the bar goes.
    void addExistingFolders();

    // A button of the window's own at the trailing end of the bar, after Add Card, showing the action's symbol and
    // title and triggering it (the window's "Analytics"). The button takes the action's object name.
    QToolButton* addTrailingAction(QAction* action);

    // The least width that shows every control whole: the compact form's. The board's own minimum is what holds
    // the window (the inspector column yields to the bar); only where even that cannot hold the compact form (a
    // very large font) are the controls squeezed.
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

public:
    // The ring over the tool button that has the keyboard focus (hidden while none of the bar's has it).
    QWidget* focusRing() const;
    // Whether the bar shows the mode segments and its trailing buttons by their symbols alone, as it does where
    // the width cannot hold their titles beside everything else (the titles stay their tooltips).
    bool isCompact() const { return m_compact; }

private:
    // The sections of the bar, made in the order they read.
    void layOutRows();
    QWidget* makeModePicker();
    QWidget* makeSearchField();
    QWidget* makeFilterMenu();
    QWidget* makePresetToggles();
    QWidget* makeGroupToggle();
    QWidget* makeAddCardMenu();
    void followBoard();
    void followFocus();

    void refresh();
    void fitToWidth();
    void orderTabs();
    void setCompact(bool compact);
    void refreshLook();

    QPointer<BoardModel> m_board;
    FolderChooser* m_chooser;
    FilterBarState m_state;
    QButtonGroup* m_modes;
    QWidget* m_picker = nullptr;
    FilterBarFieldFrame* m_searchFrame;
    QLineEdit* m_search;
    QToolButton* m_searchIcon;
    QToolButton* m_clearSearch;
    FilterMenu* m_filterMenu;
    QWidget* m_presetRow;
    QList<QAbstractButton*> m_presets;
    QToolButton* m_group;
    QToolButton* m_addCard;
    QMenu* m_addCardMenu;
    QAction* m_newFolder;
    ActiveFilterChips* m_chips;
    QHBoxLayout* m_row = nullptr;
    QList<QToolButton*> m_trailing;
    bool m_fitting = false;
    FilterBarFocusRing* m_focusRing = nullptr;
    QMetaObject::Connection m_focusFollowing;
    bool m_compact = false;
    int m_compactWidth = 0;
};

} // namespace tolvan
