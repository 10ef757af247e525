#pragma once

#include "card_detail/CardTask.h"
#include "card_detail/TaskCardText.h"
#include "card_detail_views/PaneLayout.h"
#include "card_detail_views/ui/TaskCardIcon.h"
#include "card_detail_views/ui/TaskStatusPill.h"
#include "store/CardStatus.h"

#include <QPointer>
#include <QWidget>

class QHBoxLayout;
class QLabel;
class QMenu;
class QVariantAnimation;
class QVBoxLayout;

namespace tolvan {

class Announcer;
class CardDetailModel;
class MotionPreference;
class PaneButton;
class Pasteboard;
class TaskNumberColumn;
class Workspace;

// What a task card reaches besides the pane's model: the app's pasteboard and file manager, where announcements go
// and the Reduce Motion setting (both may be absent).
struct TaskCardPlatform {
    Workspace& workspace;
    Pasteboard& pasteboard;
    Announcer* announcer = nullptr;
    MotionPreference* motion = nullptr;
};

// One numbered task folder of the shown card in the Tasks pane: number, title, status pill, step count, the copy
// and folder buttons and the "More" menu. It keeps no state of its own: every change goes through the pane's model
// and comes back as a new task. For assistive technologies it is one element with the task's actions.
class TaskCardView : public QWidget {
    Q_OBJECT
public:
    TaskCardView(CardDetailModel& detail, TaskCardPlatform platform, QWidget* parent = nullptr);
    ~TaskCardView() override;

    // Shows the task; a change of status animates unless motion is reduced.
    void setTask(const CardTask& task, const QString& cardID, bool isEditable, PaneLayout layout,
                 const QString& widestNumber);
    const CardTask& task() const { return m_task; }
    bool isEditable() const { return m_isEditable; }
    PaneLayout paneLayout() const { return m_layout; }

    // The actions of the card, in menu order, and running one.
    QList<TaskCardText::Action> actions() const;
    void run(const TaskCardText::Action& action);
    // The content of the "More" menu and the context menu; of the pill's menu (none when not editable).
    QMenu* makeMenu(QWidget* parent);
    QMenu* makeStatusMenu(QWidget* parent);

    // The accessible name ("Task 03, write summary") and description (the summary).
    QString accessibleTitle() const;

    TaskStatusPill* pill() const { return m_pill; }
    QLabel* titleLabel() const { return m_title; }
    QLabel* stepLabel() const { return m_steps; }
    PaneButton* copyButton() const { return m_copy; }
    TaskCardIcon* folderButton() const { return m_folder; }
    TaskCardIcon* moreButton() const { return m_more; }
    // The number column's width (the widest number's) and the prefix drawn in it.
    int numberColumnWidth() const;
    QString numberText() const;
    // Whether a status animation is running.
    bool isAnimating() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    static void installAccessibility();
    void buildTitleRow(QVBoxLayout* column);
    void buildControlRows(QVBoxLayout* column);
    void connectControls();
    void connectCopy(PaneButton* copy);
    void connectPill(TaskStatusPill* pill);
    void setUpStatusAnimation();
    void arrange();
    void fitControls();
    void showCopyFace();
    void showColours();
    void openMenu(QMenu* menu, const QPoint& at);

    QPointer<CardDetailModel> m_detail;
    TaskCardPlatform m_platform;
    CardTask m_task;
    QString m_cardID;
    bool m_isEditable = true;
    bool m_hasTask = false;
    PaneLayout m_layout = PaneLayout::regular;
    QString m_widestNumber = QStringLiteral("00");
    CardStatus m_shownFrom = CardStatus::notStarted;
    qreal m_progress = 1.0;

    TaskNumberColumn* m_number = nullptr;
    QLabel* m_title = nullptr;
    TaskCardIcon* m_more = nullptr;
    TaskStatusPill* m_pill = nullptr;
    QLabel* m_steps = nullptr;
    PaneButton* m_copy = nullptr;
    TaskCardIcon* m_folder = nullptr;
    QHBoxLayout* m_firstRow = nullptr;
    QHBoxLayout* m_secondRow = nullptr;
    QVariantAnimation* m_animation = nullptr;
};

} // namespace tolvan
