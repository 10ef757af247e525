#pragma once

#include "board/ProjectFilter.h"

#include <QList>
#include <QPointer>
#include <QScrollArea>
#include <QWidget>

class QHBoxLayout;
class QLabel;
class QVBoxLayout;

namespace tolvan {

class BoardColumnView;
class BoardModel;

// One column per status that the filter shows, side by side, sharing the width; a hidden status has no column.
class ColumnRow : public QWidget {
    Q_OBJECT
public:
    ColumnRow(BoardModel* board, ProjectFilter lane, bool scrolls, QWidget* parent = nullptr);

    const QList<BoardColumnView*>& columns() const { return m_columns; }

private:
    void rebuild();

    QPointer<BoardModel> m_board;
    ProjectFilter m_lane;
    bool m_scrolls;
    QHBoxLayout* m_layout;
    QList<BoardColumnView*> m_columns;
};

// The grouped board: one lane per project with visible cards (then "No Project"), each a header and a row of
// columns that do not scroll themselves; the whole board scrolls. Under it, when no card is active, a text says
// why the board is empty.
class SwimlaneBoard : public QScrollArea {
    Q_OBJECT
public:
    explicit SwimlaneBoard(BoardModel* board, QWidget* parent = nullptr);

    // The lanes' identities, in order.
    QStringList laneIdentities() const { return m_identities; }
    QLabel* emptyText() const { return m_emptyText; }

private:
    void rebuild();

    QPointer<BoardModel> m_board;
    QWidget* m_content;
    QVBoxLayout* m_layout;
    QLabel* m_emptyText;
    QStringList m_identities;
    QList<QWidget*> m_lanes;
};

} // namespace tolvan
