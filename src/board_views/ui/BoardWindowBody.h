#pragma once

#include <QPointer>
#include <QWidget>

class QSplitter;
class QStackedLayout;

namespace tolvan {

class BoardModel;
class BoardView;

// The board window's content once the app is ready: the board beside the inspector column (the card detail pane's
// place, a splitter pane the user can widen), or, when the app does not run from a usable place, the gate that
// says so in place of both.
class BoardWindowBody : public QWidget {
    Q_OBJECT
public:
    explicit BoardWindowBody(BoardModel* board, QWidget* parent = nullptr);

    BoardView* boardView() const { return m_boardView; }
    QSplitter* splitter() const { return m_splitter; }
    // Puts the gate with its title and description in place of the board; an empty title shows the board again.
    void showInstallGate(const QString& title, const QString& description);
    bool showsInstallGate() const;

signals:
    void revealAppRequested();
    void quitRequested();

private:
    QStackedLayout* m_stack;
    QSplitter* m_splitter;
    BoardView* m_boardView;
    QWidget* m_inspector;
    QWidget* m_gate;
};

} // namespace tolvan
