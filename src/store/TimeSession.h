#pragma once

#include "store/Mood.h"

#include <QByteArrayView>
#include <QDateTime>
#include <QHashFunctions>
#include <QString>

#include <optional>

namespace tolvan {

// A span of recorded time on a card (row of `time_sessions`); open while it has no end. Dates are kept floored to
// whole seconds.
struct TimeSession {
    // How the session was recorded: by the focus timer or by hand ("manual"), or as on-desktop time ("auto").
    enum class Source { manual, automatic };

    // An end chosen for a session but not written yet.
    struct PendingEnd {
        QString sessionID;
        QDateTime end;
        bool operator==(const PendingEnd&) const = default;
    };

    QString id;
    QString cardID;
    QDateTime startedAt;
    std::optional<QDateTime> endedAt;
    Source source = Source::manual;
    double confidence = 1.0;
    std::optional<QString> note;
    std::optional<qint64> targetSeconds;
    std::optional<Mood> mood;

    TimeSession() = default;
    // Every field in column order; the dates are floored to whole seconds.
    TimeSession(QString id, QString cardID, const QDateTime& startedAt, const std::optional<QDateTime>& endedAt,
                Source source, double confidence = 1.0, std::optional<QString> note = std::nullopt,
                std::optional<qint64> targetSeconds = std::nullopt, std::optional<Mood> mood = std::nullopt);

    bool isOpen() const { return !endedAt.has_value(); }
    // Stores a new end floored to a whole second (nothing stays nothing).
    void setEndedAt(const std::optional<QDateTime>& end);

    bool operator==(const TimeSession&) const = default;
};

// "manual" or "auto".
QString storedValue(TimeSession::Source source);
// Exact match of a stored value.
std::optional<TimeSession::Source> sessionSourceFromStored(const QString& stored);
// The same from the stored UTF-8.
std::optional<TimeSession::Source> sessionSourceFromStored(QByteArrayView stored);

inline size_t qHash(TimeSession::Source source, size_t seed = 0) noexcept {
    return ::qHash(static_cast<int>(source), seed);
}

} // namespace tolvan
