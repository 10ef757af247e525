#pragma once

#include "base/Completion.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <optional>

namespace tolvan {

// The question "how long should this focus be?" as an asynchronous call: ask() suspends its caller until a view
// answers (a length in seconds, or none for cancelled). One caller waits at a time; a newer question answers the
// older one with none. Main thread only.
class FocusBudgetPrompt final : public QObject {
    Q_OBJECT

public:
    explicit FocusBudgetPrompt(QObject* parent = nullptr);
    ~FocusBudgetPrompt() override;

    // Observed: a caller is waiting for an answer.
    bool isAsking() const { return m_isAsking; }

    // The picked length in seconds, or none. The caller is resumed on a later turn, after isAsking was cleared.
    QCoro::Task<std::optional<qint64>> ask();
    // Answers the waiting caller; ignored when nobody waits.
    void answer(std::optional<qint64> seconds);

    // The lengths offered: the standard focus lengths, 300 to 3600 seconds in steps of 300.
    static const QList<qint64>& choices();
    // The offered length nearest to the seconds; of two equally near the smaller.
    static qint64 nearestChoice(qint64 seconds);

    // One screen: its whole area and the part windows may use.
    struct Screen {
        QRectF frame;
        QRectF available;
    };
    // Where the prompt of that size opens for the pointer (y grows downwards): centred under the pointer with its
    // top 8 below it, above the pointer when it would reach into the screen's bottom margin, and kept 4 inside the
    // available area of the pointer's screen (the first screen when none holds the pointer). With no screens the
    // frame is not clamped.
    static QRectF frameNearPointer(const QList<Screen>& screens, const QSizeF& size, const QPointF& pointer);

signals:
    void isAskingChanged();

private:
    void setAsking(bool asking);

    bool m_isAsking = false;
    std::optional<Completion<std::optional<qint64>>> m_pending;
};

} // namespace tolvan
