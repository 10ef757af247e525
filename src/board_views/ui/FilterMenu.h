#pragma once

#include "board_views/FilterMenuItems.h"

#include <QPointer>
#include <QToolButton>
#include <QWidget>

class QMenu;

namespace tolvan {

class BoardModel;

// The amber count of active filters beside the Filter menu; hidden from accessibility (the menu's value says it).
class FilterCountBadge : public QWidget {
    Q_OBJECT
public:
    explicit FilterCountBadge(QWidget* parent = nullptr);
    void setCount(qsizetype count);
    qsizetype count() const { return m_count; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFont badgeFont() const;
    qsizetype m_count = 0;
};

// The Filter pull-down of the filter bar and its count badge, laid out in a row: project, priorities and sorting,
// tags, visible columns, and "Manage Projects & Tags…". The menu is built from the board each time it opens, and
// every item writes back through the board's filter, its sorting or its taxonomy flag.
class FilterMenu : public QWidget {
    Q_OBJECT
public:
    explicit FilterMenu(BoardModel* board, QWidget* parent = nullptr);

    QToolButton* button() const { return m_button; }
    QMenu* menu() const { return m_menu; }
    FilterCountBadge* badge() const { return m_badge; }
    // Fills the menu from the board as it is now (the menu does so itself as it opens).
    void rebuildMenu();

protected:
    void changeEvent(QEvent* event) override;

private:
    void showCount();
    void choose(const FilterMenuEntry& entry);

    QPointer<BoardModel> m_board;
    QToolButton* m_button;
    QMenu* m_menu;
    FilterCountBadge* m_badge;
};

} // namespace tolvan
