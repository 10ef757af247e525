#pragma once

#include <QString>

#include <optional>

namespace tolvan {

// What committing the typed tag name does: the name to add (trimmed of blanks and line breaks), if any, and whether
// the field stays open. The field is emptied either way.
struct TagCommit {
    std::optional<QString> add;
    bool staysOpen = false;
    bool operator==(const TagCommit&) const = default;
};
TagCommit commitNewTag(const QString& typed);

// Whether "Add" is enabled: the typed name holds more than blanks (spaces and tabs; line breaks count as text).
bool canAddTag(const QString& typed);

} // namespace tolvan
