#pragma once

#include "card_detail_views/SessionsSectionRules.h"
#include "card_detail_views/ui/PaneDisclosure.h"
#include "store/Card.h"

#include <QMessageBox>
#include <QPointer>
#include <QSet>
#include <QWidget>

#include <optional>

class QPushButton;

namespace tolvan {

class BoardModel;
class CardDetailModel;
class Clock;
class MotionPreference;
class SessionTimeList;
class SessionsContent;
class SheetPresenter;
class TimerButton;

// The running clock beside the timer button: the elapsed time of the card's focus session in the secondary label
// colour. It is as wide as the longest clock of less than 100 hours, so a new second repaints this one widget and
// never lays out the row again.
class RunningClock : public QWidget {
    Q_OBJECT
public:
    explicit RunningClock(QWidget* parent = nullptr);

    const QString& text() const { return m_text; }
    void setText(const QString& text);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_text;
};

// The card detail pane's Time pane: the collapsible pane "Time" with the card's tracked time as its summary. Open,
// it shows the split between focus and on-desktop time, the timer button with the running clock beside it while
// focus runs on the card, "Add Time", and the card's sessions as one painted list (focus sessions one per row,
// on-desktop visits gathered per day). It presents the session editor for an add or an edit and asks before a
// session is deleted; every change goes through the card detail model.
class SessionsSection : public QWidget {
    Q_OBJECT
public:
    using ActiveSheet = SessionSheet;

    SessionsSection(CardDetailModel& detail, BoardModel& board, Card card, PaneDisclosure::Binding expanded,
                    MotionPreference* motion, Clock& clock, QWidget* parent = nullptr);
    ~SessionsSection() override;

    const Card& card() const { return m_card; }
    // The card shown (again, after a board change); another card's id folds every day.
    void setCard(Card card);

    PaneDisclosure* disclosure() const { return m_disclosure; }
    // While the pane is open: its split line (null without one), timer button, running clock, "Add Time", list (null
    // without sessions) and the text shown instead of it.
    QWidget* splitLine() const;
    TimerButton* timerButton() const;
    RunningClock* runningClock() const;
    QPushButton* addButton() const;
    SessionTimeList* list() const;
    QWidget* emptyText() const;

    // The view state.
    const std::optional<ActiveSheet>& activeSheet() const { return m_activeSheet; }
    const std::optional<TimeSession>& pendingDeletion() const { return m_pendingDeletion; }
    const QSet<QString>& openDays() const { return m_openDays; }
    QDialog* editorSheet() const;
    QMessageBox* confirmation() const { return m_confirmation; }

    // "Add Time".
    void addTime();
    // A double click or "Edit…": nothing for a running session.
    void requestEdit(const TimeSession& session);
    // "Delete…": asks first.
    void requestDeletion(const TimeSession& session);
    // A day row's click: unfolds a folded day, folds an open one.
    void toggleDay(const QString& dayID);

    // The row menu of a session or visit (the caller owns it).
    QMenu* makeRowMenu(const TimeSession& session, QWidget* parent);

private:
    QWidget* makeContent(QWidget* parent);
    void showClock(SessionsContent& content);
    void fill(SessionsContent& content);
    void showSummary();
    void redraw();
    void showSheet(const ActiveSheet& sheet);
    void save(const ActiveSheet& sheet, QDialog* editor, QDateTime start, QDateTime end, std::optional<Mood> mood);
    void confirmDeletion();

    QPointer<CardDetailModel> m_detail;
    QPointer<BoardModel> m_board;
    Card m_card;
    Clock& m_clock;
    PaneDisclosure* m_disclosure = nullptr;
    SheetPresenter* m_sheet = nullptr;
    QPointer<QMessageBox> m_confirmation;
    std::optional<ActiveSheet> m_activeSheet;
    std::optional<TimeSession> m_pendingDeletion;
    QSet<QString> m_openDays;
};

} // namespace tolvan
