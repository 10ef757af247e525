#pragma once

#include "board_views/FilterChips.h"
#include "store/CardStatus.h"
#include "store/Priority.h"

#include <QList>
#include <QString>

#include <optional>

namespace tolvan {

// The symbols the Filter menu puts before each priority (the card menu's Priority submenu shows them too; a status's
// is statusSymbol()).
QString prioritySymbol(Priority priority);

// One line of the Filter menu, from top to bottom: a section heading, a separator, or an item. Items that are
// checkable show a check mark while on; choosing one turns it off or on.
struct FilterMenuEntry {
    enum class Kind { section, separator, item };
    enum class Action { none, chooseProject, togglePriority, toggleSort, toggleTag, toggleStatus, manageTaxonomy };

    Kind kind = Kind::item;
    QString title;
    // The symbol before the title; empty: none.
    QString symbol;
    // A tag's colour text: the symbol is drawn in its swatch colour.
    std::optional<QString> symbolColorHex;
    bool checkable = false;
    bool checked = false;
    // Project choices are one exclusive group.
    bool exclusive = false;
    Action action = Action::none;
    ProjectFilter project;
    std::optional<Priority> priority;
    QString tagID;
    std::optional<CardStatus> status;
    bool operator==(const FilterMenuEntry&) const = default;
};

// The menu's content: the Project section, then (outside the archived mode) the Priority section with "Sort columns
// by priority", the Tags section ("No tags yet" without tags), then (outside the archived mode) the Columns
// section, and "Manage Projects & Tags…", separated as the menu shows them.
QList<FilterMenuEntry> filterMenuEntries(const FilterInputs& inputs);

// What choosing the entry changes on the board: a toggle flips its state. Turning off the last visible status
// changes nothing (one column always stays); "Manage Projects & Tags…" and plain lines change no filter (none).
std::optional<FilterChange> choosing(const FilterMenuEntry& entry, const FilterInputs& inputs);

// The menu's accessibility value for the number of active filters: "3 active", or "None active".
QString filterMenuAccessibleValue(qsizetype activeCount);

} // namespace tolvan
