#pragma once

#include "base/Text.h"
#include "shell/AppModel.h"
#include "store/CardRepository.h"
#include "store/TimeSessionRepository.h"
#include "support/TestEnvironment.h"

#include <QDateTime>
#include <QList>
#include <QString>

namespace tolvan::test {

// An In Progress card of the name, its folder under /cards.
inline Card cardNamed(const QString& name) {
    const QDateTime made = QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC);
    return Card(text::newIdentifier(), QByteArray("bookmark"), QStringLiteral("/cards/") + name, name,
                CardStatus::inProgress, Priority::today, std::nullopt, std::nullopt, 1.0, false, made, made);
}

// Such a card written straight into the store of the app's graph.
inline Card insertCard(AppModel& app, const QString& name) {
    const Card card = cardNamed(name);
    awaitOrThrow(app.graph()->database().run([card](SQLiteConnection& c) { CardRepository::insertCard(c, card); }));
    return card;
}

// Every session the store of the app's graph holds.
inline QList<TimeSession> storedSessions(AppModel& app) {
    return awaitOrThrow(
        app.graph()->database().run([](SQLiteConnection& c) { return TimeSessionRepository::allSessions(c); }));
}

} // namespace tolvan::test
