#pragma once

#include "card_detail_views/PaneLayout.h"
#include "store/Card.h"

#include <QFrame>
#include <QPointer>
#include <QWidget>

#include <optional>

class QCalendarWidget;
class QLabel;
class QMenu;

namespace tolvan {

class BoardModel;
class Calendar;
class Clock;
class DeadlineBadge;
class PaneButton;
class PaneMenu;
class PanePick;

// The card's four property fields: Status beside Priority, Project beside Deadline, each a caption over its
// control. Every choice goes to the board in a task of its own and is not awaited; the fields show the card they
// are handed, so a change shows once the board has reloaded. Status writes only another status (to the top of its
// column); a priority or project is written whatever it was. The deadline popover stays open while dates are
// picked and the rows update in place.
class CardPropertyRows : public QWidget {
    Q_OBJECT
public:
    CardPropertyRows(BoardModel& board, Clock& clock, QWidget* parent = nullptr);
    ~CardPropertyRows() override;

    void setCard(const Card& card);
    void setPaneLayout(PaneLayout layout);

    PaneMenu* statusMenu() const { return m_status; }
    PaneMenu* priorityMenu() const { return m_priority; }
    PaneMenu* projectMenu() const { return m_project; }
    PaneButton* addDeadlineButton() const { return m_addDeadline; }
    PanePick* deadlineButton() const { return m_deadline; }
    DeadlineBadge* deadlineBadge() const { return m_badge; }
    // The deadline popover while it is open (isPickingDeadline), else null.
    QFrame* deadlinePopover() const { return isPickingDeadline() ? m_popover.data() : nullptr; }
    QCalendarWidget* deadlineCalendar() const { return m_calendar; }
    bool isPickingDeadline() const { return m_popover && m_popover->isVisible(); }

    // What the Status field's face shows: the status's title, "Waiting" for a waiting card in a narrow pane.
    static QString statusFaceText(CardStatus status, PaneLayout layout);
    // "Add a deadline": seven calendar days from now at the same time of day (now itself when the calendar gives
    // no date).
    static QDateTime deadlineInAWeek(const QDateTime& now, const Calendar& calendar);

private:
    void fillStatusMenu(QMenu& menu);
    void fillPriorityMenu(QMenu& menu);
    void fillProjectMenu(QMenu& menu);
    QWidget* makeDeadlineBox();
    void showValues();
    void openPopover();
    void pickDay();
    void clearDeadline();
    void addDeadline();

    QPointer<BoardModel> m_board;
    Clock& m_clock;
    std::optional<Card> m_card;
    PaneLayout m_layout = PaneLayout::regular;
    PaneMenu* m_status;
    PaneMenu* m_priority;
    PaneMenu* m_project;
    PaneButton* m_addDeadline;
    QWidget* m_deadlineColumn;
    PanePick* m_deadline;
    DeadlineBadge* m_badge;
    QPointer<QFrame> m_popover;
    QCalendarWidget* m_calendar = nullptr;
};

} // namespace tolvan
