/*
 * Copies a link into an editable draft and judges its notes. Absent notes become empty text in of,
 * and savedNotes turns empty text back into absent, so a link without notes still has none after
 * an unrelated edit.
 */
#include "card_detail_views/LinkDraft.h"

#include <QList>
#include <QUuid>

namespace tolvan {

LinkDraft LinkDraft::fresh() {
    LinkDraft draft;
    draft.id = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    return draft;
}

LinkDraft LinkDraft::of(const Link& link) {
    // The values follow the member order of LinkDraft; swapping label and url would still compile.
    return LinkDraft{link.id, link, link.label, link.url, link.notes.value_or(QString())};
}

std::optional<QString> LinkDraft::savedNotes() const {
    if (notes.isEmpty())
        return std::nullopt;
    return notes;
}

namespace LinkEditorRules {

qsizetype notesLength(const QString& notes) {
    // Converting to UCS-4 counts an emoji above U+FFFF as 1, where size() would count its two
    // surrogates.
    return notes.toUcs4().size();
}

bool isOverLimit(const QString& notes) {
    return !Link::notesWithinLimit(notes);
}

QString counterText(const QString& notes) {
    QString text =
        QString::number(notesLength(notes)) + QStringLiteral(" / ") + QString::number(Link::maximumNotesLength);
    if (isOverLimit(notes))
        text += QStringLiteral(" \u2014 too long to save");
    return text;
}

QString title(const LinkDraft& draft) {
    return draft.existing ? QStringLiteral("Edit Link") : QStringLiteral("New Link");
}

} // namespace LinkEditorRules

} // namespace tolvan
