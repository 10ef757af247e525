#pragma once

#include <QByteArrayView>
#include <QHashFunctions>
#include <QString>

#include <array>
#include <optional>

namespace tolvan {

// The board's columns, in board order. Stored as "not_started", "in_progress", "waiting", "complete" (also the
// Finder badge identifiers).
enum class CardStatus { notStarted, inProgress, waiting, complete };

// Every status in board order.
const std::array<CardStatus, 4>& allCardStatuses();
QString storedValue(CardStatus status);
// "Not Started", "In Progress", "Waiting on Others", "Complete".
QString title(CardStatus status);
// The symbol that stands for the status wherever it is drawn (menus, the task card, the file badges):
// "circle.dotted", "circle.lefthalf.filled", "hourglass", "checkmark.circle.fill".
QString statusSymbol(CardStatus status);
// Exact, case-sensitive match of a stored value; any other text gives nothing.
std::optional<CardStatus> cardStatusFromStored(const QString& stored);
// The same from the stored UTF-8.
std::optional<CardStatus> cardStatusFromStored(QByteArrayView stored);

inline size_t qHash(CardStatus status, size_t seed = 0) noexcept {
    return ::qHash(static_cast<int>(status), seed);
}

} // namespace tolvan
