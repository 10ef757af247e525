#pragma once

#include "store/Link.h"

#include <QString>

#include <optional>

namespace tolvan {

// The link being edited in the link editor: its identity (a fresh UUID text for a new link, else the link's id),
// the link it edits (none for a new one), and the name, address and notes as typed (empty notes when there are
// none).
struct LinkDraft {
    QString id;
    std::optional<Link> existing;
    QString label;
    QString url;
    QString notes;

    bool operator==(const LinkDraft&) const = default;

    // A new link's draft under a fresh upper-case UUID, and an existing link's draft.
    static LinkDraft fresh();
    static LinkDraft of(const Link& link);

    // The notes to store: none for empty text, otherwise as typed (the store trims them).
    std::optional<QString> savedNotes() const;
};

// The link editor's rules, counted in Unicode scalar values like the store's limit.
namespace LinkEditorRules {
qsizetype notesLength(const QString& notes);
bool isOverLimit(const QString& notes);
// "n / 2000", and " — too long to save" when over the limit.
QString counterText(const QString& notes);
// "New Link" or "Edit Link".
QString title(const LinkDraft& draft);
} // namespace LinkEditorRules

} // namespace tolvan
