/*
 * Keeps the list of card-to-desktop bindings in memory and mirrors it to the defaults as JSON. The
 * constructor decodes the stored data once, lookups then read only the list in memory, and bind,
 * unbind and unbindCards alter that list before save writes it out whole. Dates pass through
 * referenceSeconds on the way out and dateFromReferenceSeconds on the way in, so the two must stay
 * inverse to each other.
 */
#include "desktops/WorkspaceBindings.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

#include <cmath>

namespace tolvan {

namespace {

// 2001-01-01 00:00:00 UTC in milliseconds since 1970.
constexpr qint64 referenceEpochMSecs = 978'307'200'000;
// Dates QDateTime holds comfortably; stored values outside are not dates.
constexpr double largestReferenceSeconds = 1e14;

std::optional<WorkspaceBinding> bindingFrom(const QJsonValue& element) {
    if (!element.isObject())
        return std::nullopt;
    const QJsonObject object = element.toObject();
    const QJsonValue cardID = object.value(u"cardID");
    const QJsonValue spaceUUID = object.value(u"spaceUUID");
    const QJsonValue boundAt = object.value(u"boundAt");
    if (!cardID.isString() || !spaceUUID.isString() || !boundAt.isDouble())
        return std::nullopt;
    const std::optional<QDateTime> date = WorkspaceBinding::dateFromReferenceSeconds(boundAt.toDouble());
    if (!date)
        return std::nullopt;
    return WorkspaceBinding{cardID.toString(), spaceUUID.toString(), *date};
}

} // namespace

double WorkspaceBinding::referenceSeconds(const QDateTime& date) {
    // Dates before 2001 come out negative: the start of 1970 gives -978307200.
    return static_cast<double>(date.toMSecsSinceEpoch() - referenceEpochMSecs) / 1000.0;
}

std::optional<QDateTime> WorkspaceBinding::dateFromReferenceSeconds(double seconds) {
    // NaN compares false with everything, so it needs the finite test. The limit also protects the
    // conversion below: 1e14 seconds is 1e17 milliseconds, which fits in a qint64.
    if (!std::isfinite(seconds) || std::fabs(seconds) > largestReferenceSeconds)
        return std::nullopt;
    // Rounds to the nearest millisecond instead of cutting off, so 2.0006 seconds becomes 2001 ms
    // and small floating-point errors do not shift a date that was saved.
    const auto msecs = static_cast<qint64>(std::llround(seconds * 1000.0));
    return QDateTime::fromMSecsSinceEpoch(referenceEpochMSecs + msecs, Qt::UTC);
}

WorkspaceBindings::WorkspaceBindings(Defaults defaults)
    : m_defaults(std::move(defaults)) {
    // Without stored data the list stays empty.
    if (const std::optional<QByteArray> stored = m_defaults.dataValue(defaultsKey))
        m_all = decode(*stored);
}

QByteArray WorkspaceBindings::encode(const QList<WorkspaceBinding>& bindings) {
    QJsonArray array;
    for (const WorkspaceBinding& binding : bindings) {
        QJsonObject object;
        object[u"cardID"] = binding.cardID;
        object[u"spaceUUID"] = binding.spaceUUID;
        object[u"boundAt"] = WorkspaceBinding::referenceSeconds(binding.boundAt);
        array.append(object);
    }
    return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

QList<WorkspaceBinding> WorkspaceBindings::decode(const QByteArray& data) {
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(data, &error);
    if (error.error != QJsonParseError::NoError || !document.isArray())
        return {};
    // One damaged element costs only that binding: the rest stay, and so survive the next save.
    QList<WorkspaceBinding> out;
    for (const QJsonValue& element : document.array()) {
        if (auto binding = bindingFrom(element))
            out.append(std::move(*binding));
    }
    return out;
}

std::optional<QString> WorkspaceBindings::cardBoundToSpace(const QString& spaceUUID) const {
    // The first match wins, which matters only for a stored list that names a desktop twice.
    for (const WorkspaceBinding& binding : m_all) {
        if (binding.spaceUUID == spaceUUID)
            return binding.cardID;
    }
    return std::nullopt;
}

QList<WorkspaceBinding> WorkspaceBindings::bind(const QString& cardID, const QString& spaceUUID,
                                                const QDateTime& boundAt) {
    QList<WorkspaceBinding> displaced;
    QList<WorkspaceBinding> kept;
    // Sorts the old list three ways: another card on this desktop is displaced, another card
    // elsewhere is kept, and the card's own earlier binding goes to neither list. With A on 1, B
    // on 2 and C on 3, binding A to 2 displaces B and leaves C on 3 followed by A on 2.
    for (const WorkspaceBinding& binding : m_all) {
        if (binding.cardID != cardID && binding.spaceUUID == spaceUUID)
            displaced.append(binding);
        if (binding.cardID != cardID && binding.spaceUUID != spaceUUID)
            kept.append(binding);
    }
    kept.append(WorkspaceBinding{cardID, spaceUUID, boundAt});
    // The new list must be in place before save, which encodes m_all.
    m_all = std::move(kept);
    save();
    return displaced;
}

bool WorkspaceBindings::unbind(const QString& cardID) {
    // Removes every entry for the card, so duplicates from a stored list go together.
    const qsizetype removed = m_all.removeIf([&](const WorkspaceBinding& binding) { return binding.cardID == cardID; });
    if (removed == 0)
        return false;
    save();
    return true;
}

void WorkspaceBindings::unbindCards(const QSet<QString>& cardIDs) {
    // Without this test an empty set would match no binding and the whole list would be erased.
    if (cardIDs.isEmpty())
        return;
    const qsizetype removed =
        m_all.removeIf([&](const WorkspaceBinding& binding) { return !cardIDs.contains(binding.cardID); });
    if (removed > 0)
        save();
}

void WorkspaceBindings::save() {
    m_defaults.setData(defaultsKey, encode(m_all));
}

} // namespace tolvan
