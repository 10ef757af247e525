#pragma once

#include "platform/Defaults.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>
#include <variant>

namespace tolvan {

// How often the user quits and relaunches the app: the times of the last 40 quits and of the last launch, kept in
// the defaults, the gaps between the quits and a verdict sentence on whether an update installed on restart reaches
// the user promptly. Holds no state of its own; every read goes to the defaults.
class LaunchCadence {
public:
    struct NotEnoughData {
        qint64 quitsNeeded;
        bool operator==(const NotEnoughData&) const = default;
    };
    struct Prompt {
        double medianHours;
        bool operator==(const Prompt&) const = default;
    };
    struct Usually {
        double medianHours;
        bool operator==(const Usually&) const = default;
    };
    struct LongerThanAWeek {
        double medianHours;
        bool operator==(const LongerThanAWeek&) const = default;
    };
    struct RunningLong {
        double hoursSinceLaunch;
        bool operator==(const RunningLong&) const = default;
    };
    using Verdict = std::variant<NotEnoughData, Prompt, Usually, LongerThanAWeek, RunningLong>;

    static constexpr int maximumQuits = 40;

    LaunchCadence(Defaults defaults, QString key = standardKey(), QString launchKey = standardLaunchKey());
    // Over the standard defaults with the app's keys.
    static LaunchCadence standard();

    static QString standardKey() { return QStringLiteral("tolvan.launchCadence.terminations"); }
    static QString standardLaunchKey() { return QStringLiteral("tolvan.launchCadence.lastLaunch"); }

    const Defaults& defaults() const { return m_defaults; }
    const QString& key() const { return m_key; }
    const QString& launchKey() const { return m_launchKey; }

    // The recorded quits, oldest first; empty when the stored value is missing or is not a list of numbers only.
    QList<QDateTime> terminations() const;
    // Appends the quit and keeps the last 40.
    void recordQuit(const QDateTime& at);
    std::optional<QDateTime> lastLaunch() const;
    void recordLaunch(const QDateTime& at);
    // The hours between neighbouring quits, in recorded order (a clock set back gives a negative gap).
    QList<double> gaps() const;
    std::optional<double> medianGap() const;
    Verdict verdict(const QDateTime& now) const;

    static QString verdictText(const Verdict& verdict);
    static QString hoursText(double hours);

private:
    Defaults m_defaults;
    QString m_key;
    QString m_launchKey;
};

} // namespace tolvan
