#pragma once

#include "store/Card.h"

#include <QCoroTask>
#include <QPushButton>

#include <functional>

namespace tolvan {

class TimerModel;

// A card's one-click focus control: "Start Timer" while no focus runs on the card, "Stop Timer" while one does;
// disabled on an archived card. Starting goes through the board (its length question and start rules apply);
// stopping goes to the timer.
class TimerButton final : public QPushButton {
    Q_OBJECT

public:
    // Starts focus on a card the way the board does it (the board model's start without a desktop trip).
    using StartFocus = std::function<QCoro::Task<>(Card)>;

    // The timer must outlive the button.
    TimerButton(Card card, TimerModel& timer, StartFocus startFocus, QWidget* parent = nullptr);

    const Card& card() const { return m_card; }
    void setCard(Card card);

    // The click: decided when the task runs, by whether focus runs on the card then.
    void toggle();

protected:
    void changeEvent(QEvent* event) override;

private:
    void refresh();
    void showSymbol();

    Card m_card;
    TimerModel& m_timer;
    StartFocus m_startFocus;
    QString m_symbol;
};

} // namespace tolvan
