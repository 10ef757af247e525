/*
 * Loads the focus target and the card-name flag once, then serves them from memory. Both setters
 * update the member and signal before they store, and a target passes through the same clamp
 * whether loaded or set.
 */
#include "timing/FocusSettings.h"

#include "base/Observable.h"

#include <algorithm>

namespace tolvan {

FocusSettings::FocusSettings(Defaults defaults, QObject* parent)
    : QObject(parent)
    , m_defaults(std::move(defaults)) {
    // A value of another type (a text, a double) reads as absent, and so as the default.
    if (const auto stored = m_defaults.integerValue(targetSecondsKey))
        m_targetSeconds = clampedTarget(*stored);
    m_showsCardNameInFocusPanel = m_defaults.boolValue(showsCardNameKey).value_or(true);
}

qint64 FocusSettings::clampedTarget(qint64 seconds) {
    // 30 becomes 60 and 20000 becomes 14400.
    return std::clamp(seconds, minimumTargetSeconds, maximumTargetSeconds);
}

void FocusSettings::setTargetSeconds(qint64 seconds) {
    updateProperty(this, m_targetSeconds, clampedTarget(seconds), &FocusSettings::targetSecondsChanged);
    // Stores the clamped member, not the argument, so a request for 30 is written as 60.
    m_defaults.setInteger(targetSecondsKey, m_targetSeconds);
}

void FocusSettings::persistShowsCardNames(bool shows) {
    updateProperty(this, m_showsCardNameInFocusPanel, shows, &FocusSettings::showsCardNameInFocusPanelChanged);
    m_defaults.setBool(showsCardNameKey, m_showsCardNameInFocusPanel);
}

const QList<qint64>& FocusSettings::standardLengths() {
    static const QList<qint64> lengths = [] {
        QList<qint64> list;
        for (qint64 seconds = 300; seconds <= 3600; seconds += 300)
            list.append(seconds);
        return list;
    }();
    return lengths;
}

QList<qint64> FocusSettings::lengthChoices() const {
    QList<qint64> choices = standardLengths();
    // A target of 1500 leaves the twelve standard lengths as they are; 1000 is added and sorted
    // between 900 and 1200.
    if (!choices.contains(m_targetSeconds)) {
        choices.append(m_targetSeconds);
        std::sort(choices.begin(), choices.end());
    }
    return choices;
}

} // namespace tolvan
