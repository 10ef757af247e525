/*
 * Trims goal drafts for comparing and storing; markdownSaveEnabled trims only the draft, so
 * originalTrimmed has to arrive trimmed or Save is enabled without an edit.
 */
#include "card_detail_views/GoalEditing.h"

namespace tolvan {

bool markdownSaveEnabled(const QString& draft, const QString& originalTrimmed) {
    return draft.trimmed() != originalTrimmed;
}

std::optional<QString> goalToStore(const QString& draft) {
    QString trimmed = draft.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    return trimmed;
}

QString goalSheetTitle(const Card& card) {
    return QStringLiteral("Goal \u2014 ") + card.name();
}

} // namespace tolvan
