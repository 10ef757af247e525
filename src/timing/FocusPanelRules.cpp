/*
 * Derives the panel's texts and window placement from a timer, a session or plain rectangles,
 * keeping no state of its own. contentOf() is the entry for the texts: it reads the timer's
 * presentation and fills either the running face or the rating lines, depending on the stage. The
 * frame functions are separate: savedFrame() and saveFrame() share one text format, and
 * reachableFrame() checks a frame against the screens.
 */
#include "timing/FocusPanelRules.h"

#include "base/ClockText.h"
#include "base/Text.h"
#include "base/DurationText.h"
#include "timing/TimerModel.h"

#include <QStringList>

#include <algorithm>
#include <cmath>

namespace tolvan::FocusPanelRules {

namespace {
// Seconds with their fraction; an end before the start, as after a clock change, counts as 0.
double lengthOf(const TimeSession& session, const QDateTime& end) {
    return std::max<double>(0, static_cast<double>(session.startedAt.msecsTo(end)) / 1000.0);
}
} // namespace

std::optional<QString> nameLine(bool showsCardNames, const std::optional<QString>& cardName) {
    if (!showsCardNames || !cardName)
        return std::nullopt;
    QString trimmed = text::trimmedWhitespaceAndNewlines(*cardName);
    if (trimmed.isEmpty())
        return std::nullopt;
    return trimmed;
}

RunningFace runningFace(const TimeSession& session, std::optional<double> remaining, double elapsed) {
    RunningFace face;
    // Exactly 0 remaining already counts as over. At -90 the clock shows 90 seconds, the time
    // beyond the target; without a remaining value it shows the elapsed time.
    face.overTarget = remaining && *remaining <= 0;
    face.clock = clockText(remaining ? std::abs(*remaining) : elapsed);
    const std::optional<qint64> target = session.targetSeconds;
    // A target below 1 second reads as none, the same limit outcomeText() applies.
    if (target && *target >= 1) {
        const QString length = durationText(static_cast<double>(*target));
        face.targetLine =
            face.overTarget ? QStringLiteral("Over the %1 target").arg(length) : QStringLiteral("of %1").arg(length);
    } else {
        face.targetLine = QStringLiteral("No target");
    }
    return face;
}

QString ratingHeadline(const TimeSession& session, const QDateTime& now) {
    const double length = lengthOf(session, session.endedAt.value_or(now));
    return QStringLiteral("Logged %1 — how was it?").arg(durationText(length));
}

QString outcomeText(const TimeSession& session) {
    // The length is compared unrounded: 1499.9 seconds against a target of 1500 is "Ended early".
    // A session without an end or a target is never "Completed".
    const bool completed = session.endedAt && session.targetSeconds && *session.targetSeconds >= 1 &&
                           lengthOf(session, *session.endedAt) >= static_cast<double>(*session.targetSeconds);
    return completed ? QStringLiteral("Completed") : QStringLiteral("Ended early");
}

bool acceptsInput(const std::optional<QDateTime>& ratingRaisedAt, const QDateTime& now,
                  std::chrono::milliseconds doubleClickInterval) {
    if (!ratingRaisedAt)
        return true;
    const qint64 since = ratingRaisedAt->msecsTo(now);
    // With an interval of 500 ms, a click at 499 is refused and one at 500 accepted. A negative
    // value means the clock was set back; accepting it keeps the panel from ignoring clicks until
    // the clock catches up.
    return since < 0 || since >= doubleClickInterval.count();
}

Content contentOf(const TimerModel& timer) {
    Content content;
    const FocusPresentation& presentation = timer.presentation();
    content.stage = presentation.stage();
    content.errorMessage = timer.errorMessage();
    // Stage and error message are set before this return, so an error is still reported when there
    // is no session to show.
    if (presentation.isHidden() || !presentation.session())
        return content;
    const TimeSession& session = *presentation.session();
    content.sessionID = session.id;
    content.nameLine = nameLine(timer.focus().showsCardNameInFocusPanel(), timer.displayedCardName());
    if (content.stage == FocusPresentation::Stage::running) {
        content.running = runningFace(session, timer.remaining(), timer.elapsed());
    } else {
        content.headline = ratingHeadline(session, timer.now());
        content.outcome = outcomeText(session);
    }
    return content;
}

bool floats(FocusPresentation::Stage stage) {
    return stage == FocusPresentation::Stage::rating;
}

bool ordersFront(FocusPresentation::Stage stage, bool isVisible) {
    return stage == FocusPresentation::Stage::rating || !isVisible;
}

// Each area is tested by itself: a strip showing 60 on each of two screens fails, though 120 is
// visible in all. Any visible height above zero is enough, and a frame narrower than 80 is always
// centred.
QRectF reachableFrame(const QRectF& frame, const QList<QRectF>& visibleAreas) {
    if (visibleAreas.isEmpty())
        return frame;
    const QRectF strip(frame.x(), frame.y(), frame.width(), titleStripHeight);
    for (const QRectF& area : visibleAreas) {
        const QRectF shown = area.intersected(strip);
        if (!shown.isEmpty() && shown.width() >= minimumVisibleStrip)
            return frame;
    }
    const QRectF& first = visibleAreas.first();
    return {first.center().x() - frame.width() / 2, first.center().y() - frame.height() / 2, frame.width(),
            frame.height()};
}

std::optional<QRectF> savedFrame(const Defaults& defaults) {
    const std::optional<QString> text = defaults.stringValue(frameKey);
    if (!text)
        return std::nullopt;
    const QStringList parts = text->split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (parts.size() != 4)
        return std::nullopt;
    double values[4] = {};
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        values[i] = parts[i].toDouble(&ok);
        if (!ok || !std::isfinite(values[i]))
            return std::nullopt;
    }
    if (values[2] <= 0 || values[3] <= 0)
        return std::nullopt;
    return QRectF(values[0], values[1], values[2], values[3]);
}

void saveFrame(Defaults& defaults, const QRectF& frame) {
    defaults.setString(
        frameKey, QStringLiteral("%1 %2 %3 %4").arg(frame.x()).arg(frame.y()).arg(frame.width()).arg(frame.height()));
}

} // namespace tolvan::FocusPanelRules
