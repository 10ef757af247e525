#include "store/CardStatus.h"

namespace tolvan {

const std::array<CardStatus, 4>& allCardStatuses() {
    static const std::array<CardStatus, 4> all{CardStatus::notStarted, CardStatus::inProgress, CardStatus::waiting,
                                               CardStatus::complete};
    return all;
}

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

std::optional<CardStatus> cardStatusFromStored(const QString& stored) {
    for (CardStatus value : allCardStatuses()) {
        if (storedValue(value) == stored)
            return value;
    }
    return std::nullopt;
}

} // namespace tolvan
