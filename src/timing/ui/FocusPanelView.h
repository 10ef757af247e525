#pragma once

#include "base/CancelToken.h"
#include "store/Mood.h"
#include "timing/FocusPanelRules.h"

#include <QPointer>
#include <QWidget>

#include <optional>

class QStackedLayout;

namespace tolvan {

class PanelError;
class RatingStage;
class RunningStage;
class TimerModel;

// The focus panel's content: the stage the timer presents and the timer's error under it. Follows the timer's
// observed values and sends every click back to the timer.
class FocusPanelView final : public QWidget {
    Q_OBJECT

public:
    // The timer must outlive the view.
    explicit FocusPanelView(TimerModel& timer, QWidget* parent = nullptr);
    ~FocusPanelView() override;

    const FocusPanelRules::Content& content() const { return m_content; }

    // Puts the keyboard on the rating stage (when it shows), as the panel takes the keyboard.
    void focusRating();

    // The actions of the stages, as their buttons call them.
    void stop();
    void pick(Mood mood);
    void skip();

private:
    void refresh();
    bool acceptsInput() const;
    void restartDismissal();

    TimerModel& m_timer;
    FocusPanelRules::Content m_content;
    QStackedLayout* m_stages;
    QWidget* m_empty;
    RunningStage* m_running;
    RatingStage* m_rating;
    PanelError* m_error;
    // The rating stage's own dismissal, keyed by the session it waits for.
    std::optional<CancelToken> m_dismissal;
    QString m_dismissalSessionID;
};

} // namespace tolvan
