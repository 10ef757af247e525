#pragma once

#include "card_detail/CardDetailModel.h"
#include "card_detail_views/PaneLayout.h"
#include "card_detail_views/ui/TaskCardView.h"

#include <QHash>
#include <QPointer>
#include <QWidget>

class QLabel;
class QVBoxLayout;

namespace tolvan {

class NewTaskSheet;
class PaneButton;
class SheetPresenter;

// The Tasks pane of the card detail pane: the title "Tasks", the completion summary, "Add Task" and the task cards
// of the shown card, all read from the pane's model each time it publishes a change. It writes nothing itself; the
// New task sheet it opens adds through the model.
class TasksSection : public QWidget {
    Q_OBJECT
public:
    TasksSection(CardDetailModel& detail, TaskCardPlatform platform, QWidget* parent = nullptr);
    ~TasksSection() override;

    // The card shown (its id and whether it is archived) and the pane's width class.
    void setCard(const QString& cardID, bool isArchived);
    void setPaneLayout(PaneLayout layout);

    QLabel* titleLabel() const { return m_title; }
    QLabel* summaryLabel() const { return m_summary; }
    PaneButton* addTaskButton() const { return m_add; }
    QLabel* bodyText() const { return m_text; }
    // The task cards in list order.
    QList<TaskCardView*> cards() const;
    // The New task sheet while it is shown.
    NewTaskSheet* addTaskSheet() const;
    bool isShowingAddTask() const;
    void showAddTask();

protected:
    void changeEvent(QEvent* event) override;

private:
    void refresh();

    QPointer<CardDetailModel> m_detail;
    TaskCardPlatform m_platform;
    QString m_cardID;
    bool m_isArchived = false;
    PaneLayout m_layout = PaneLayout::regular;

    QLabel* m_title = nullptr;
    QLabel* m_summary = nullptr;
    PaneButton* m_add = nullptr;
    QLabel* m_text = nullptr;
    QWidget* m_list = nullptr;
    QVBoxLayout* m_listLayout = nullptr;
    QList<TaskCardView*> m_cards;
    SheetPresenter* m_sheet = nullptr;
};

} // namespace tolvan
