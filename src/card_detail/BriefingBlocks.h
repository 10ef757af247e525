#pragma once

#include "store/Card.h"

#include <QString>
#include <QStringList>

#include <optional>

// The fixed blocks of text that the card briefing and the task briefing share, and the folder block that opens both.
// `CardBriefing` is a namespace to which each briefing adds its own builder.
namespace tolvan::CardBriefing {

// "## Where your output goes" and its rules (9 lines).
const QStringList& outputRules();
// "## Tasks": how work is split into numbered task folders (17 lines); the card briefing only.
const QStringList& taskRules();
// How to work inside one task's folder (5 lines), following the task rules directly.
const QStringList& taskWorkRules();
// When a task may be added (1 line); the card briefing only.
const QStringList& addTaskRule();
// "## Working file": the working file and its checkbox steps, ending with a fenced example (21 lines).
const QStringList& workingFileRules();

// The folder block: "**Folder:** `<path>`" with the given path, or with the card's last known path and a line
// saying it could not be reached when no path is given; then "**Folder name:** <display name>" when the card has a
// title of its own.
QStringList folderBlock(const Card& card, const std::optional<QString>& folderPath);

} // namespace tolvan::CardBriefing
