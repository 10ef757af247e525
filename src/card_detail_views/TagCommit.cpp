/*
 * A name left empty by trimming adds nothing and closes the field; any other keeps it open.
 */
#include "card_detail_views/TagCommit.h"

#include "base/Text.h"

namespace tolvan {

TagCommit commitNewTag(const QString& typed) {
    const QString name = text::trimmedWhitespaceAndNewlines(typed);
    if (name.isEmpty())
        return {std::nullopt, false};
    return {name, true};
}

bool canAddTag(const QString& typed) {
    return !text::trimmedHorizontal(typed).isEmpty();
}

} // namespace tolvan
