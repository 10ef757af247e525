#pragma once

#include "store/TimeSession.h"

#include <QDateTime>

#include <optional>

namespace tolvan::test {

// The sessions of the Time pane's tests, placed around one noon on card "C".
inline const QDateTime noon = QDateTime::fromString(QStringLiteral("2026-06-09T12:00:00Z"), Qt::ISODate);

inline TimeSession sessionOf(const QString& id, qint64 fromNoon, std::optional<qint64> length,
                             TimeSession::Source source = TimeSession::Source::manual,
                             std::optional<qint64> target = std::nullopt) {
    const QDateTime start = noon.addSecs(fromNoon);
    return TimeSession(id, QStringLiteral("C"), start, length ? std::optional(start.addSecs(*length)) : std::nullopt,
                       source, 1.0, std::nullopt, target);
}

} // namespace tolvan::test
