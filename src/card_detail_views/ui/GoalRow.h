#pragma once

#include "store/Card.h"

#include <QAbstractButton>
#include <QPointer>
#include <QWidget>

#include <optional>

class QLabel;

namespace tolvan {

class BoardModel;
class MarkdownEditorSheet;
class PaneButton;
class SheetPresenter;

// The goal as the pane shows it: a button without chrome, hit everywhere, that draws the stored text as plain
// characters (13 points, primary text) or, without a goal, the hint (12 points, secondary text); 3 points of extra
// space between lines, at most four lines, cut after the fourth.
class GoalFace : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int maximumLines = 4;

    explicit GoalFace(QWidget* parent = nullptr);

    void setGoal(std::optional<QString> goal);
    bool showsHint() const { return !m_goal; }
    // The characters drawn at the face's width now, one entry per line (at most four).
    QStringList shownLines() const { return shownLines(width()); }
    QStringList shownLines(int width) const;
    const QFont& faceFont() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& position) const override { return rect().contains(position); }

private:
    QString faceText() const;

    std::optional<QString> m_goal;
};

// The pane's goal row: "Goal", "Edit…" and the goal's face. "Edit…" or the face opens the goal editor as a sheet
// over the window, for the card shown at that moment: its save writes that card's goal (trimmed, none when
// empty) even when the pane has been handed another card meanwhile. The sheet goes with the row, writing nothing.
class GoalRow : public QWidget {
    Q_OBJECT
public:
    GoalRow(BoardModel& board, QWidget* parent = nullptr);
    ~GoalRow() override;

    void setCard(const Card& card);
    bool isEditingGoal() const { return m_editing; }
    void setEditingGoal(bool editing);

    GoalFace* face() const { return m_face; }
    PaneButton* editButton() const { return m_edit; }
    // The goal editor, while it is shown.
    MarkdownEditorSheet* editor() const;

private:
    void presentEditor();

    QPointer<BoardModel> m_board;
    QLabel* m_title;
    PaneButton* m_edit;
    GoalFace* m_face;
    SheetPresenter* m_sheets;
    std::optional<Card> m_card;
    bool m_editing = false;
};

} // namespace tolvan
