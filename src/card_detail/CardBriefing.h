#pragma once

#include "folders/FolderEntry.h"
#include "store/Card.h"
#include "store/ChecklistItem.h"
#include "store/Link.h"
#include "store/Project.h"
#include "store/Tag.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QTimeZone>

#include <optional>
#include <variant>

// The card briefing: the markdown text a card is copied as, for an agent to work from.
namespace tolvan::CardBriefing {

// What the board gathered about the card.
struct Input {
    Card card;
    // The folder's current path; none when the folder could not be reached.
    std::optional<QString> folderPath;
    std::optional<Project> project;
    QList<Tag> tags;
    QList<ChecklistItem> keyFiles;
    // Empty when they could not be read.
    QList<Link> links;
    // The folder's top-level entries.
    QList<FolderEntry> contents;
    // The folder could not be listed.
    bool contentsUnavailable = false;

    bool operator==(const Input&) const = default;
};

// The fields written into the briefing's folder block and heading that must hold no unsafe character, in the order
// they are tested: the card's folder name, the folder path written (the given path, else the last known one), and
// the shown name when it is a title of the card's own.
enum class UnsafeCardField { cardFolderName, folderPath, title };

// The briefing, or the first field that holds an unsafe character (then nothing may be copied).
using Outcome = std::variant<QString, UnsafeCardField>;

// The briefing of the card, its lines joined by line feeds with none after the last. Dates are written, and days
// counted, in the system's current time zone. Reads neither the file system nor the database.
Outcome markdown(const Input& input, const QDateTime& now);
// The same in the given time zone.
Outcome markdown(const Input& input, const QDateTime& now, const QTimeZone& zone);

// The sentence shown on the board when a card briefing was refused for the field.
QString unsafeCardFieldText(UnsafeCardField field);

// A name listed in a briefing (folder entry, key file, tag, project, link label) with every unsafe character
// (also one that becomes unsafe under NFKD) replaced by U+FFFD, so it cannot break the line it is written on.
QString listedName(const QString& name);

// The relative day text of the due part: "today", "in 3d" or "3d overdue", from the whole days that the calendar
// of the zone counts from now (truncated to the second) to the deadline, truncated toward zero.
QString relativeDayText(const QDateTime& deadline, const QDateTime& now, const QTimeZone& zone);

} // namespace tolvan::CardBriefing
