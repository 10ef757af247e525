#pragma once

#include <QString>

#include <optional>

namespace tolvan {

// A web or mail address kept with cards: one row of `links`, attached to cards through `card_links`.
struct Link {
    QString id;
    QString label;
    QString url;
    std::optional<QString> notes;

    bool operator==(const Link&) const = default;

    // The most notes a link may hold, in Unicode scalar values (the measure of SQLite's length()).
    static constexpr qsizetype maximumNotesLength = 2000;
    // Whether the notes fit the table's limit; the link editor refuses longer notes before saving.
    static bool notesWithinLimit(const QString& notes);
};

} // namespace tolvan
