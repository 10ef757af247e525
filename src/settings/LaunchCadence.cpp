/*
 * Keeps quit and launch times in the defaults and turns them into advice. Stored quits become gaps
 * in hours, the gaps a median, the median a verdict, and the verdict a sentence. Times are stored
 * as seconds since the epoch with a fraction, and two helpers here convert in both directions.
 * Recording a quit reads the whole list, changes it and writes it back.
 */
#include "settings/LaunchCadence.h"

#include <QVariantList>

#include <algorithm>
#include <cmath>
#include <limits>

namespace tolvan {

namespace {

double secondsOf(const QDateTime& time) {
    return static_cast<double>(time.toMSecsSinceEpoch()) / 1000.0;
}

// Rounding rather than truncating keeps a product that lands just below a whole millisecond from
// slipping to the one before.
QDateTime timeOf(double seconds) {
    return QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(std::llround(seconds * 1000.0)), Qt::UTC);
}

// Rounds halves away from zero; a value too large for a whole number (only a damaged defaults value gives one)
// is shown at the largest one.
qint64 roundedWhole(double value) {
    // NaN compares false with 0, so it ends at the maximum together with positive infinity.
    if (!std::isfinite(value))
        return value < 0 ? std::numeric_limits<qint64>::min() : std::numeric_limits<qint64>::max();
    const double r = std::round(value);
    // The bounds lie just inside the 64-bit range (about 9.22e18), because casting a double
    // outside that range is undefined.
    if (r >= 9.2e18)
        return std::numeric_limits<qint64>::max();
    if (r <= -9.2e18)
        return std::numeric_limits<qint64>::min();
    return static_cast<qint64>(r);
}

} // namespace

LaunchCadence::LaunchCadence(Defaults defaults, QString key, QString launchKey)
    : m_defaults(std::move(defaults))
    , m_key(std::move(key))
    , m_launchKey(std::move(launchKey)) {}

LaunchCadence LaunchCadence::standard() {
    return LaunchCadence(Defaults::standard());
}

QList<QDateTime> LaunchCadence::terminations() const {
    const std::optional<QVariantList> stored = m_defaults.arrayValue(m_key);
    if (!stored)
        return {};
    QList<QDateTime> times;
    times.reserve(stored->size());
    for (const QVariant& element : *stored) {
        const int type = element.typeId();
        if (type != QMetaType::Double && type != QMetaType::LongLong && type != QMetaType::Int)
            return {}; // one bad element discards the whole list
        times.append(timeOf(element.toDouble()));
    }
    return times;
}

// A stored list that terminations() rejects counts as empty here, so the next quit replaces it
// with a list of one.
void LaunchCadence::recordQuit(const QDateTime& at) {
    QList<QDateTime> times = terminations();
    times.append(at);
    // A loop, not a single removal, so that a stored list far over the limit is also cut to the
    // newest 40.
    while (times.size() > maximumQuits)
        times.removeFirst();
    QVariantList stored;
    stored.reserve(times.size());
    for (const QDateTime& time : times)
        stored.append(secondsOf(time));
    m_defaults.set(m_key, stored);
}

std::optional<QDateTime> LaunchCadence::lastLaunch() const {
    const std::optional<double> seconds = m_defaults.doubleValue(m_launchKey);
    if (!seconds)
        return std::nullopt;
    return timeOf(*seconds);
}

void LaunchCadence::recordLaunch(const QDateTime& at) {
    m_defaults.setDouble(m_launchKey, secondsOf(at));
}

QList<double> LaunchCadence::gaps() const {
    const QList<QDateTime> times = terminations();
    QList<double> hours;
    // Starting at 1 gives one gap fewer than there are quits, and none for an empty list or a
    // single quit.
    for (qsizetype i = 1; i < times.size(); ++i)
        hours.append(static_cast<double>(times[i - 1].msecsTo(times[i])) / 3'600'000.0);
    return hours;
}

std::optional<double> LaunchCadence::medianGap() const {
    QList<double> hours = gaps();
    if (hours.isEmpty())
        return std::nullopt;
    // Sorts a local copy, so the recorded order is untouched. Gaps of 10, 40, 20 and 30 hours sort
    // to 10, 20, 30, 40 and give (20 + 30) / 2 = 25; with five gaps the one at index 2 is taken.
    std::sort(hours.begin(), hours.end());
    const qsizetype n = hours.size();
    if (n % 2 == 1)
        return hours[n / 2];
    return (hours[n / 2 - 1] + hours[n / 2]) / 2.0;
}

LaunchCadence::Verdict LaunchCadence::verdict(const QDateTime& now) const {
    const QList<double> hours = gaps();
    // Five gaps take six quits. From then on the median alone decides and the last launch is no
    // longer looked at.
    if (hours.size() >= 5) {
        // Dereferenced without a test because the list just counted is not empty.
        const double m = *medianGap();
        if (m < 48)
            return Prompt{m};
        if (m < 168)
            return Usually{m};
        return LongerThanAWeek{m};
    }
    if (const std::optional<QDateTime> launch = lastLaunch()) {
        const double since = static_cast<double>(launch->msecsTo(now)) / 3'600'000.0;
        if (since >= 168)
            return RunningLong{since};
    }
    // Fewer than five gaps means at most five quits, so the number is from 1 to 6: two recorded
    // quits leave four needed.
    return NotEnoughData{6 - static_cast<qint64>(terminations().size())};
}

QString LaunchCadence::hoursText(double hours) {
    // The unit is chosen before rounding: 47.6 gives "48 hours", 60 is 2.5 days and gives "3
    // days", and 400 is about 2.4 weeks and gives "2 weeks".
    if (hours < 48)
        return QString::number(roundedWhole(hours)) + QStringLiteral(" hours");
    if (hours < 336)
        return QString::number(roundedWhole(hours / 24)) + QStringLiteral(" days");
    return QString::number(roundedWhole(hours / 168)) + QStringLiteral(" weeks");
}

QString LaunchCadence::verdictText(const Verdict& verdict) {
    struct Text {
        QString operator()(const NotEnoughData& v) const {
            return QStringLiteral("Not enough data yet \u2014 ") + QString::number(v.quitsNeeded) +
                   QStringLiteral(" more quit") + (v.quitsNeeded == 1 ? QString() : QStringLiteral("s")) +
                   QStringLiteral(" needed.");
        }
        QString operator()(const Prompt& v) const {
            return QStringLiteral("Quit about every ") + hoursText(v.medianHours) +
                   QStringLiteral(". Installing on restart reaches you promptly.");
        }
        QString operator()(const Usually& v) const {
            return QStringLiteral("Quit about every ") + hoursText(v.medianHours) +
                   QStringLiteral(". Installing on restart usually reaches you, but not always within a week.");
        }
        QString operator()(const LongerThanAWeek& v) const {
            return QStringLiteral("Quit about every ") + hoursText(v.medianHours) +
                   QStringLiteral(" \u2014 longer than a week. An update waiting for a restart would often not "
                                  "arrive, so it has to be reachable without one.");
        }
        QString operator()(const RunningLong& v) const {
            return QStringLiteral("Running ") + hoursText(v.hoursSinceLaunch) +
                   QStringLiteral(" without a quit. An update waiting for a restart would still be waiting, so it "
                                  "has to be reachable without one.");
        }
    };
    // Each alternative has its own overload, so a new verdict type without one does not compile.
    return std::visit(Text{}, verdict);
}

} // namespace tolvan
