/*
 * Translates card statuses to and from their stored texts and supplies the titles and symbol names
 * for display. The switches map a status outwards, and the two cardStatusFromStored overloads map
 * a stored text back, giving nothing for an unknown one. The stored texts are spelled out
 * separately in storedValue, storedTexts and the byte overload, so a new or renamed status has to
 * be changed in all of them.
 */
#include "store/CardStatus.h"

#include "store/RawText.h"

namespace tolvan {

const std::array<CardStatus, 4>& allCardStatuses() {
    static const std::array<CardStatus, 4> all{CardStatus::notStarted, CardStatus::inProgress, CardStatus::waiting,
                                               CardStatus::complete};
    return all;
}

// These texts are what the database holds, and the SQL in CardRepository compares with 'complete'
// literally; changing one would orphan existing rows.
QString storedValue(CardStatus status) {
    switch (status) {
    case CardStatus::notStarted:
        return QStringLiteral("not_started");
    case CardStatus::inProgress:
        return QStringLiteral("in_progress");
    case CardStatus::waiting:
        return QStringLiteral("waiting");
    case CardStatus::complete:
        return QStringLiteral("complete");
    }
    // Reached only for a value outside the enumeration, which gives a null string.
    return {};
}

QString title(CardStatus status) {
    switch (status) {
    case CardStatus::notStarted:
        return QStringLiteral("Not Started");
    case CardStatus::inProgress:
        return QStringLiteral("In Progress");
    case CardStatus::waiting:
        return QStringLiteral("Waiting on Others");
    case CardStatus::complete:
        return QStringLiteral("Complete");
    }
    return {};
}

QString statusSymbol(CardStatus status) {
    switch (status) {
    case CardStatus::notStarted:
        return QStringLiteral("circle.dotted");
    case CardStatus::inProgress:
        return QStringLiteral("circle.lefthalf.filled");
    case CardStatus::waiting:
        return QStringLiteral("hourglass");
    case CardStatus::complete:
        return QStringLiteral("checkmark.circle.fill");
    }
    return QString();
}

namespace {
// The stored values in the order of allCardStatuses().
constexpr std::array<QLatin1StringView, 4> storedTexts{QLatin1StringView("not_started"),
                                                       QLatin1StringView("in_progress"), QLatin1StringView("waiting"),
                                                       QLatin1StringView("complete")};
} // namespace

std::optional<CardStatus> cardStatusFromStored(const QString& stored) {
    for (std::size_t i = 0; i < storedTexts.size(); ++i) {
        // The index links both arrays: "waiting" is found at 2, and allCardStatuses()[2] is
        // CardStatus::waiting.
        if (stored == storedTexts[i])
            return allCardStatuses()[i];
    }
    return std::nullopt;
}

// Compares the bytes directly, so reading a row needs no QString for its status.
std::optional<CardStatus> cardStatusFromStored(QByteArrayView stored) {
    if (isLiteral(stored, "not_started"))
        return CardStatus::notStarted;
    if (isLiteral(stored, "in_progress"))
        return CardStatus::inProgress;
    if (isLiteral(stored, "waiting"))
        return CardStatus::waiting;
    if (isLiteral(stored, "complete"))
        return CardStatus::complete;
    return std::nullopt;
}

} // namespace tolvan
