/*
 * Shows whether focus runs on one card and toggles it. A new card or a change of the open session
 * leads to refresh(), which takes label, help, symbol and enabled state from TimerButtonState; a
 * click posts a task that stops the timer or calls the start function.
 */
#include "timing/ui/TimerButton.h"

#include "base/PostedTask.h"
#include "platform/symbols/SymbolImage.h"
#include "timing/TimerButtonState.h"
#include "timing/TimerModel.h"

#include <QEvent>
#include <QPointer>

namespace tolvan {

TimerButton::TimerButton(Card card, TimerModel& timer, StartFocus startFocus, QWidget* parent)
    : QPushButton(parent)
    , m_card(std::move(card))
    , m_timer(timer)
    , m_startFocus(std::move(startFocus)) {
    setObjectName(QStringLiteral("timerButton"));
    connect(this, &QPushButton::clicked, this, &TimerButton::toggle);
    connect(&m_timer, &TimerModel::openSessionChanged, this, &TimerButton::refresh);
    refresh();
}

void TimerButton::setCard(Card card) {
    m_card = std::move(card);
    refresh();
}

void TimerButton::refresh() {
    const TimerButtonState state = TimerButtonState::of(m_card.isArchived(), m_timer.isRunning(m_card));
    m_symbol = state.symbol;
    setText(state.label);
    setToolTip(state.help);
    setEnabled(state.enabled);
    // Must follow setEnabled(), whose state picks the icon's colour. changeEvent() alone wouldn't
    // do: if only the symbol changes, no such event comes.
    showSymbol();
}

void TimerButton::showSymbol() {
    // Drawn in the button's own text colour, so it reads in the light and the dark look, enabled or not.
    const QPalette::ColorGroup group = isEnabled() ? QPalette::Active : QPalette::Disabled;
    setIcon(symbolIcon(m_symbol, palette().color(group, QPalette::ButtonText)));
}

void TimerButton::changeEvent(QEvent* event) {
    QPushButton::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::EnabledChange)
        showSymbol();
}

void TimerButton::toggle() {
    QPointer<TimerModel> timer(&m_timer);
    // Copies for the task, since setCard() may give the button another card before it runs.
    const Card card = m_card;
    const StartFocus start = m_startFocus;
    postTask(this, [timer, card, start]() -> QCoro::Task<> {
        if (!timer)
            co_return;
        if (timer->isRunning(card)) {
            co_await timer->stop();
        } else if (start) {
            // Skipped when no start function was given, as calling an empty std::function throws.
            co_await start(card);
        }
    });
}

} // namespace tolvan
