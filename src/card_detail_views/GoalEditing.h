#pragma once

#include "store/Card.h"

#include <QString>

#include <optional>

namespace tolvan {

// The markdown editor's Save is available once the draft, trimmed of white space and line breaks at both ends,
// differs from the trimmed starting text.
bool markdownSaveEnabled(const QString& draft, const QString& originalTrimmed);

// The goal a saved draft stores: the draft trimmed at both ends, or none when nothing is left.
std::optional<QString> goalToStore(const QString& draft);

// The goal editor's title: "Goal — " and the card's shown name.
QString goalSheetTitle(const Card& card);

namespace GoalTexts {
inline const QString hint = QStringLiteral("What would finishing this mean?");
inline const QString subtitle = QStringLiteral("What finishing this would mean. Copied verbatim into the briefing, so "
                                               "markdown here reaches the agent as markdown.");
inline const QString placeholder =
    QStringLiteral("What would finishing this mean?\n\nConstraints, decisions already made, what to avoid.");
} // namespace GoalTexts

} // namespace tolvan
