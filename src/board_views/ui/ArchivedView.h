#pragma once

#include <QPointer>
#include <QWidget>

class QLabel;
class QListView;
class QPushButton;
class QStackedLayout;

namespace tolvan {

class ArchivedListModel;
class BoardModel;

// The board window's content in the archived mode: the archived cards that match the filter, newest first, one
// row each (date, project dot, name shortened in its middle, then "Folder missing" or the project's name), or a
// placeholder: "No archived cards", or "No archived cards match" with "Clear Filters".
class ArchivedView : public QWidget {
    Q_OBJECT
public:
    explicit ArchivedView(BoardModel* board, QWidget* parent = nullptr);

    enum class Face { list, noMatch, empty };
    Face face() const;
    QListView* list() const { return m_list; }
    ArchivedListModel* listModel() const { return m_model; }

signals:
    // The row's primary action (a double click) and the menu's items, for the board to carry out.
    void revealRequested(const QString& cardID);
    void unarchiveRequested(const QString& cardID);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void showFace();
    void selectionToFirst();

    QPointer<BoardModel> m_board;
    ArchivedListModel* m_model;
    QStackedLayout* m_stack;
    QListView* m_list;
    QWidget* m_empty;
    QWidget* m_noMatch;
};

} // namespace tolvan
