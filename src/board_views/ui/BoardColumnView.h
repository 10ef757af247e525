#pragma once

#include "board/BoardModel.h"
#include "board/ProjectFilter.h"
#include "board_views/ui/CardListView.h"
#include "board_views/ui/ColumnCount.h"
#include "board_views/ui/EmptyColumnHint.h"
#include "store/CardStatus.h"

#include <QPointer>
#include <QWidget>

class QStackedLayout;
class QToolButton;

namespace tolvan {

class BoardColumnModel;
class CardMenu;
class StatusLamp;

// One status column of one lane: the header (lamp, title, the archive control where it applies, the count) over
// the cards on the column's fill, or the hint while it shows none. With scrolling on the cards scroll inside the
// column; with it off the column is as high as its cards.
class BoardColumnView : public QWidget {
    Q_OBJECT
public:
    BoardColumnView(BoardModel* board, CardStatus status, ProjectFilter lane, bool scrolls, QWidget* parent = nullptr);

    CardStatus status() const { return m_status; }
    BoardModel* board() const;
    BoardColumnModel* columnModel() const { return m_model; }
    CardListView* listView() const { return m_list; }
    EmptyColumnHint* hint() const { return m_hint; }
    ColumnCount* count() const { return m_count; }
    QToolButton* archiveControl() const { return m_archive; }
    // The menu a secondary click on a card opens, with the removal confirmation it asks for.
    CardMenu* cardMenu() const { return m_cardMenu; }
    // Never narrower than its header with the title whole, nor than the least width of a column.
    QSize minimumSizeHint() const override;

signals:
    // A drop this column took and handed to the board, which moves the cards or adds the files.
    void dropped(const BoardModel::DroppedItems& items, Qt::DropAction action, CardStatus status, int slot,
                 ProjectFilter lane);
    // The archive control was pressed; the board asks for confirmation before anything is archived.
    void archiveCompletedRequested();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // The sections, top to bottom, and what they follow.
    QWidget* makeHeader();
    QWidget* makeBody();
    void followModel();
    void followBoard();

    void update();
    void scrollToSelection();
    // After a change of the column's cards: the selected card, when it has come into this column or changed its
    // place in it, is scrolled into sight.
    void followSelectedRow();
    void handDrop(const BoardModel::DroppedItems& items, Qt::DropAction action, int slot);

    QPointer<BoardModel> m_board;
    CardStatus m_status;
    bool m_scrolls;
    // Made while the board reads its first picture: no column is known to be empty until that read ends.
    bool m_awaitsFirstPicture;
    int m_selectedRow = -1;
    BoardColumnModel* m_model;
    StatusLamp* m_lamp;
    QWidget* m_header;
    QToolButton* m_archive;
    ColumnCount* m_count;
    QWidget* m_body;
    QStackedLayout* m_bodyStack;
    CardListView* m_list;
    EmptyColumnHint* m_hint;
    CardMenu* m_cardMenu;
};

} // namespace tolvan
