/*
 * Loads the board's view settings once in the constructor, then keeps the members and the stored
 * defaults in step through the setters. Each setter updates its member first and then writes the
 * key, even when the value is unchanged. Visible statuses are stored inverted, as the hidden ones,
 * so a status not named in the stored array is shown.
 */
#include "board/BoardViewSettings.h"

#include <QVariantList>

#include <algorithm>
#include <optional>

namespace tolvan {

namespace {

// The texts of a stored array, or nothing when the key is absent or holds anything but an array of texts.
std::optional<QStringList> storedTexts(const Defaults& defaults, const QString& key) {
    const std::optional<QVariantList> array = defaults.arrayValue(key);
    if (!array)
        return std::nullopt;
    QStringList texts;
    texts.reserve(array->size());
    for (const QVariant& element : *array) {
        // One element of another type rejects the whole array. The type is checked first because
        // QVariant::toString would turn a number into text.
        if (element.typeId() != QMetaType::QString)
            return std::nullopt;
        texts.push_back(element.toString());
    }
    return texts;
}

// QSet iteration order can differ between equal sets, so the texts are sorted before they are
// wrapped as variants.
template <typename Value> QVariantList sortedStoredValues(const QSet<Value>& values) {
    QStringList texts;
    for (Value value : values)
        texts.push_back(storedValue(value));
    std::sort(texts.begin(), texts.end());
    QVariantList array;
    for (const QString& text : texts)
        array.push_back(text);
    return array;
}

QSet<CardStatus> everyStatus() {
    const auto& statuses = allCardStatuses();
    return QSet<CardStatus>(statuses.begin(), statuses.end());
}

} // namespace

BoardViewSettings::BoardViewSettings(Defaults defaults)
    : m_defaults(std::move(defaults)) {
    if (const auto texts = storedTexts(m_defaults, prioritiesKey)) {
        for (const QString& text : *texts) {
            if (const auto priority = priorityFromStored(text))
                m_priorities.insert(*priority);
        }
    }
    m_visibleStatuses = everyStatus();
    if (const auto texts = storedTexts(m_defaults, hiddenStatusesKey)) {
        for (const QString& text : *texts) {
            if (const auto status = cardStatusFromStored(text))
                m_visibleStatuses.remove(*status);
        }
        // A stored array that names every status would leave no column to show, so it counts as
        // hiding none.
        if (m_visibleStatuses.isEmpty())
            m_visibleStatuses = everyStatus();
    }
    m_sortByPriority = m_defaults.boolValue(sortByPriorityKey).value_or(false);
    m_groupByProject = m_defaults.boolValue(groupByProjectKey).value_or(false);
}

void BoardViewSettings::setPriorities(QSet<Priority> priorities) {
    m_priorities = std::move(priorities);
    m_defaults.set(prioritiesKey, sortedStoredValues(m_priorities));
}

void BoardViewSettings::setVisibleStatuses(QSet<CardStatus> statuses) {
    m_visibleStatuses = statuses.isEmpty() ? everyStatus() : std::move(statuses);
    // Computed from the member, after the empty case is settled: if only complete is visible, the
    // other three statuses are written.
    QSet<CardStatus> hidden = everyStatus();
    hidden.subtract(m_visibleStatuses);
    m_defaults.set(hiddenStatusesKey, sortedStoredValues(hidden));
}

void BoardViewSettings::setSortByPriority(bool sort) {
    m_sortByPriority = sort;
    m_defaults.setBool(sortByPriorityKey, sort);
}

void BoardViewSettings::setGroupByProject(bool group) {
    m_groupByProject = group;
    m_defaults.setBool(groupByProjectKey, group);
}

} // namespace tolvan
