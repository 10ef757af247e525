/*
 * Turns a question into a coroutine that waits on a stored completion, and computes the offered
 * length and the prompt's position. ask() keeps one copy of the completion in m_pending and awaits
 * the other; answer() finishes the stored copy, which releases the caller. When a newer question
 * replaces an older one, asking stays true and no signal is emitted.
 */
#include "timing/FocusBudgetPrompt.h"

#include "timing/FocusSettings.h"

#include <algorithm>
#include <cstdlib>

namespace tolvan {

FocusBudgetPrompt::FocusBudgetPrompt(QObject* parent)
    : QObject(parent) {}

FocusBudgetPrompt::~FocusBudgetPrompt() = default;

QCoro::Task<std::optional<qint64>> FocusBudgetPrompt::ask() {
    // The older caller is answered none; the panel stays as it is, still asking.
    if (m_pending) {
        Completion<std::optional<qint64>> older = std::move(*m_pending);
        m_pending.reset();
        older.finish(std::nullopt);
    }
    Completion<std::optional<qint64>> pending(this);
    m_pending = pending;
    setAsking(true);
    co_return co_await pending;
}

void FocusBudgetPrompt::answer(std::optional<qint64> seconds) {
    if (!m_pending)
        return;
    // Taken out before the signal, so a slot that calls ask() at once stores a fresh question and
    // this answer still reaches the old caller.
    Completion<std::optional<qint64>> pending = std::move(*m_pending);
    m_pending.reset();
    setAsking(false);
    pending.finish(seconds);
}

void FocusBudgetPrompt::setAsking(bool asking) {
    if (m_isAsking == asking)
        return;
    m_isAsking = asking;
    emit isAskingChanged();
}

const QList<qint64>& FocusBudgetPrompt::choices() {
    return FocusSettings::standardLengths();
}

qint64 FocusBudgetPrompt::nearestChoice(qint64 seconds) {
    const QList<qint64>& all = choices();
    qint64 best = all.first();
    // The strict comparison keeps the earlier choice on a tie: 450 is 150 from both 300 and 600
    // and yields 300.
    for (qint64 choice : all)
        if (std::llabs(choice - seconds) < std::llabs(best - seconds))
            best = choice;
    return best;
}

QRectF FocusBudgetPrompt::frameNearPointer(const QList<Screen>& screens, const QSizeF& size, const QPointF& pointer) {
    const double w = size.width();
    const double h = size.height();
    double x = pointer.x() - w / 2;
    double y = pointer.y() + 8;
    if (screens.isEmpty())
        return {x, y, w, h};
    const auto holdsPointer = [&](const Screen& screen) {
        const QRectF& f = screen.frame;
        return pointer.x() >= f.left() && pointer.x() < f.right() && pointer.y() >= f.top() && pointer.y() < f.bottom();
    };
    const auto found = std::find_if(screens.begin(), screens.end(), holdsPointer);
    const QRectF area = (found != screens.end() ? *found : screens.first()).available;
    // With the area's bottom at 1000, height 200 and pointer y 900, 908 + 200 passes 996, so y
    // becomes 692.
    if (y + h > area.bottom() - 4)
        y = pointer.y() - 8 - h;
    x = std::max(x, area.left() + 4);
    // Applied last, so the right margin wins when the prompt is wider than the area.
    x = std::min(x, area.right() - w - 4);
    // The top edge wins over the bottom one, so the prompt's first line is never off screen.
    y = std::min(y, area.bottom() - h - 4);
    y = std::max(y, area.top() + 4);
    return {x, y, w, h};
}

} // namespace tolvan
