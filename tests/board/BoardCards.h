/*
 * Builds Card values for tests from an ID and a chain of setters. card() starts a maker whose
 * name, path and bookmark derive from the ID, the setters change that one maker in place, and the
 * conversion at the end copies the finished card out.
 */
#pragma once

// Cards for tests of the board's queries, made in a line: card("a").status(waiting).priority(now).
#include "store/Card.h"

#include <QDateTime>
#include <QString>

namespace tolvan::test {

class CardMaker {
public:
    explicit CardMaker(const QString& id) {
        m_card.id = id;
        m_card.bookmark = QByteArray("bookmark of ") + id.toUtf8();
        m_card.displayName = id;
        m_card.displayPath = QStringLiteral("/cards/") + id;
        // A fixed time instead of the current one, so that results ordered or filtered by time are
        // the same on each run.
        m_card.createdAt = QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC);
        m_card.statusChangedAt = m_card.createdAt;
    }
    CardMaker& status(CardStatus status) { return m_card.status = status, *this; }
    CardMaker& priority(Priority priority) { return m_card.priority = priority, *this; }
    CardMaker& project(const QString& projectID) { return m_card.projectID = projectID, *this; }
    CardMaker& sortOrder(double order) { return m_card.sortOrder = order, *this; }
    CardMaker& deadline(const QDateTime& deadline) { return m_card.deadline = deadline, *this; }
    CardMaker& title(const QString& title) { return m_card.title = title, *this; }
    CardMaker& named(const QString& name, const QString& path) {
        m_card.displayName = name;
        m_card.displayPath = path;
        return *this;
    }
    CardMaker& statusChangedAt(qint64 seconds) {
        m_card.statusChangedAt = QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC);
        return *this;
    }
    // Archived cards are complete.
    CardMaker& archived(qint64 atSeconds = 1'700'100'000) {
        // Replaces a status set earlier in the chain, so a status() call must not follow. The
        // default archive time lies 100,000 seconds after createdAt.
        m_card.status = CardStatus::complete;
        m_card.archivedAt = QDateTime::fromSecsSinceEpoch(atSeconds, Qt::UTC);
        return *this;
    }
    // Implicit, so a maker can stand wherever a Card is expected. It returns a copy, so later
    // setters do not change cards already taken.
    operator Card() const { return m_card; }

private:
    Card m_card;
};

inline CardMaker card(const QString& id) {
    return CardMaker(id);
}

} // namespace tolvan::test
