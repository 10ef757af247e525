#pragma once

#include "board/ProjectFilter.h"
#include "store/CardStatus.h"

#include <QListView>
#include <QPointer>
#include <QWidget>

class QLabel;
class QStackedLayout;
class QToolButton;

namespace tolvan {

class BoardColumnModel;
class BoardModel;
class StatusLamp;

// The list of a column's cards: one painted row per card, made only for the rows in view.
class CardListView : public QListView {
    Q_OBJECT
public:
    explicit CardListView(QWidget* parent = nullptr);
};

// The hint an empty column shows in place of its cards.
class EmptyColumnHint : public QWidget {
    Q_OBJECT
public:
    explicit EmptyColumnHint(CardStatus status, QWidget* parent = nullptr);
    QString text() const;
    QSize sizeHint() const override;

    // While a drag hovers: the dashed outline in the column's lamp colour.
    void setTargeted(bool targeted);
    bool isTargeted() const { return m_targeted; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    CardStatus m_status;
    QLabel* m_label;
    bool m_targeted = false;
};

// The number of a column's cards on a capsule of the status's tint.
class ColumnCount : public QWidget {
    Q_OBJECT
public:
    explicit ColumnCount(CardStatus status, QWidget* parent = nullptr);
    void setCount(qsizetype count);
    QString text() const { return m_text; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFont countFont() const;
    CardStatus m_status;
    QString m_text = QStringLiteral("0");
};

// One status column of one lane: the header (lamp, title, the archive control where it applies, the count) over
// the cards on the column's fill, or the hint while it shows none. With scrolling on the cards scroll inside the
// column; with it off the column is as high as its cards.
class BoardColumnView : public QWidget {
    Q_OBJECT
public:
    BoardColumnView(BoardModel* board, CardStatus status, ProjectFilter lane, bool scrolls, QWidget* parent = nullptr);

    CardStatus status() const { return m_status; }
    BoardColumnModel* columnModel() const { return m_model; }
    CardListView* listView() const { return m_list; }
    EmptyColumnHint* hint() const { return m_hint; }
    ColumnCount* count() const { return m_count; }
    QToolButton* archiveControl() const { return m_archive; }

signals:
    // The archive control was pressed; the board asks for confirmation before anything is archived.
    void archiveCompletedRequested();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void update();
    void scrollToSelection();

    QPointer<BoardModel> m_board;
    CardStatus m_status;
    bool m_scrolls;
    BoardColumnModel* m_model;
    StatusLamp* m_lamp;
    QToolButton* m_archive;
    ColumnCount* m_count;
    QWidget* m_body;
    QStackedLayout* m_bodyStack;
    CardListView* m_list;
    EmptyColumnHint* m_hint;
};

} // namespace tolvan
