#pragma once

#include "card_detail/CardTaskStatuses.h"
#include "store/Card.h"

#include <QString>

#include <variant>

// The briefing that hands one task of a card to an agent: the card's folder, the one task folder, the card's goal
// and the working rules, with the rule to do this task and no other in place of the rules for planning and adding
// tasks. `CardBriefing` is a namespace to which each briefing adds its own builder.
namespace tolvan::CardBriefing {

struct TaskInput {
    Card card;
    QString folderPath;     // the card folder's current path
    QString taskFolderName; // the task folder's name as listed
};

// The input field that holds an unsafe character, in the order the fields are tested.
enum class UnsafeField { taskFolderName, cardFolderName, folderPath, title };

// The markdown text (lines joined by line feeds, none after the last), or the first field that holds a backtick, a
// line break, a control character, a direction mark or an invisible character, also after NFKD.
std::variant<QString, UnsafeField> taskMarkdown(const TaskInput& input);

} // namespace tolvan::CardBriefing

namespace tolvan {

// The sentence shown when a task briefing is not copied for that reason.
QString briefingRefusalText(CardTaskStatuses::Refusal refusal);
// The sentence shown when that field holds an unsafe character.
QString briefingHazardText(CardBriefing::UnsafeField field);

} // namespace tolvan
