#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>

class QDateTime;
class QListView;
class QStackedLayout;

namespace tolvan {

class BoardModel;
class DueSoonListModel;

// The board window's content in the due-soon mode: one flat list of the cards whose deadline is within seven days
// or past, soonest first (a lazily drawn item view; rows are painted, not built), or "Nothing due soon" when there
// is none. A click selects the card; a double click reveals its folder in the file manager.
class DueSoonView : public QWidget {
    Q_OBJECT
public:
    // now: the time the rows are read for (the system's time when not given).
    explicit DueSoonView(BoardModel* board, std::function<QDateTime()> now = {}, QWidget* parent = nullptr);

    bool showsEmptyState() const;
    QListView* list() const { return m_list; }
    DueSoonListModel* listModel() const { return m_model; }

private:
    void showFace();

    QPointer<BoardModel> m_board;
    DueSoonListModel* m_model;
    QStackedLayout* m_stack;
    QListView* m_list;
    QWidget* m_empty;
};

} // namespace tolvan
