#pragma once

#include "base/Calendar.h"
#include "store/Card.h"
#include "store/TimeSession.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace tolvan::test {

// An instant from ISO 8601 with an optional fraction ("2025-03-12T10:00:30.7Z").
QDateTime at(const char* iso);

// Monday weeks in Berlin (en_GB), the calendar most analytics tests use.
Calendar berlin();

// A session of a card; no end: running. Kept with the fraction of its dates (clipping takes fractional dates).
TimeSession session(const QString& cardID, const char* start, const char* end,
                    TimeSession::Source source = TimeSession::Source::manual,
                    std::optional<qint64> targetSeconds = std::nullopt, std::optional<Mood> mood = std::nullopt);
// A session of the given length from a start.
TimeSession sessionOf(const QString& cardID, const char* start, double seconds,
                      TimeSession::Source source = TimeSession::Source::manual,
                      std::optional<qint64> targetSeconds = std::nullopt, std::optional<Mood> mood = std::nullopt);

// A card with an id, a status changed at a date and an optional project.
Card card(const QString& id, CardStatus status = CardStatus::notStarted, const char* statusChangedAt = nullptr,
          std::optional<QString> projectID = std::nullopt);

} // namespace tolvan::test
