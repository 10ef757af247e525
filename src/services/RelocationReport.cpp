/*
 * Turns relocation outcomes into the English the user reads. One path gives a line per outcome:
 * the outcome's kind picks the symbol, tone and title, and refusals and failures take their title
 * from a table of fixed texts. The other path counts the outcomes by kind and builds one closing
 * sentence about the whole run. Nothing here keeps state, so the texts depend on the arguments
 * alone.
 */
#include "services/RelocationReport.h"

#include "folders/Paths.h"

namespace tolvan::RelocationReport {

namespace {

QString itemPhrase(qsizetype count) {
    return count == 1 ? u"1 item"_qs : QString::number(count) + u" items"_qs;
}

} // namespace

// The texts become line titles, so they carry no full stop. The switch has no default, which lets
// the compiler warn when a new refusal is added without a text; the empty string at the end is
// reached just for a value outside the enumerators.
QString refusalText(RelocationRefusal refusal) {
    switch (refusal) {
    case RelocationRefusal::unreadable:
        return u"Tolvan cannot read this file, so it did not touch it"_qs;
    case RelocationRefusal::systemOwned:
        return u"A system file, not a document \u2014 Tolvan does not move these"_qs;
    case RelocationRefusal::plainFolder:
        return u"Folders are not moved \u2014 only files and documents"_qs;
    case RelocationRefusal::application:
        return u"Applications are not moved"_qs;
    case RelocationRefusal::symbolicLink:
        return u"This is a symbolic link, not a file"_qs;
    case RelocationRefusal::finderAlias:
        return u"This is an alias, not the file itself"_qs;
    case RelocationRefusal::alreadyInsideDestination:
        return u"Already in this folder"_qs;
    case RelocationRefusal::nameCollisionInMoveMode:
        return u"A file with this name is already there"_qs;
    case RelocationRefusal::immutableSourceInMoveMode:
        return u"Locked, so it could not be moved to the Trash afterwards"_qs;
    case RelocationRefusal::notMaterialised:
        return u"Not all of it is on this computer yet"_qs;
    case RelocationRefusal::destinationUnreadable:
        return u"The destination folder could not be read"_qs;
    case RelocationRefusal::containmentUnknown:
        return u"Tolvan could not tell whether it is already in this folder"_qs;
    case RelocationRefusal::packageContainsImmutableDescendant:
        return u"Contains a locked item, so it could not be moved to the Trash afterwards"_qs;
    // Covers both ways a package gets this refusal: an item inside is not fully downloaded, or the
    // contents could not all be examined.
    case RelocationRefusal::packageContainsDatalessDescendant:
        return u"Contains something Tolvan could not read"_qs;
    case RelocationRefusal::unclassified:
        return u"Not a kind of file Tolvan moves"_qs;
    case RelocationRefusal::noFreeNameInCopyMode:
        return u"A file with this name is already there, and so is every numbered name up to 999"_qs;
    }
    return {};
}

// The stages before trashing can promise that the original is untouched, because the runner does
// nothing to remove the source until the copy has its final name. A stage added after that point
// must not reuse the phrase.
QString stageText(RelocationOutcome::Stage stage) {
    using Stage = RelocationOutcome::Stage;
    switch (stage) {
    case Stage::materialising:
        return u"Could not get it ready to copy \u2014 the original is untouched"_qs;
    case Stage::measuringSource:
        return u"Could not read it \u2014 the original is untouched"_qs;
    case Stage::copying:
        return u"The copy failed \u2014 the original is untouched"_qs;
    case Stage::verifying:
        return u"The copy did not match \u2014 the original is untouched"_qs;
    case Stage::claimingName:
        return u"A file with this name appeared first \u2014 the original is untouched"_qs;
    case Stage::trashing:
        return u"Copied, but the original could not be moved to the Trash"_qs;
    }
    return {};
}

// The result's kind decides which of its fields are read: a refusal has no destination name, for
// example, and a reason exists just for the two kinds that report an error. Titles have no full
// stop, while the details composed here for a moved item end with one.
Line line(const RelocationOutcome& outcome) {
    using Kind = RelocationOutcome::Result::Kind;
    const RelocationOutcome::Result& result = outcome.result;
    Line line;
    line.originalName = paths::lastComponent(outcome.source);
    line.originalPath = outcome.source.toLocalFile();
    switch (result.kind) {
    // A move also ends here when the source was replaced after it was copied: the runner then
    // leaves the source in place and reports a plain copy.
    case Kind::copied:
        line.symbolName = u"doc.on.doc"_qs;
        line.title = u"Copied as "_qs + result.destinationName;
        line.tone = Tone::done;
        break;
    case Kind::moved:
        line.symbolName = u"arrow.right.doc.on.clipboard"_qs;
        line.title = u"Moved as "_qs + result.destinationName;
        // The name in the Trash can differ from the original one, so it is shown when the system
        // reported it; otherwise the sentence does without.
        line.detail = result.trashedTo
                          ? u"The original is in the Trash as "_qs + paths::lastComponent(*result.trashedTo) + u'.'
                          : u"The original is in the Trash."_qs;
        line.tone = Tone::done;
        break;
    case Kind::refused:
        line.symbolName = u"minus.circle"_qs;
        line.title = refusalText(result.refusal);
        line.tone = Tone::attention;
        break;
    case Kind::failed:
        line.symbolName = u"xmark.circle"_qs;
        line.title = stageText(result.stage);
        line.detail = result.reason;
        line.tone = Tone::failed;
        break;
    // The copy is complete under its final name and the source is still there, so this gets the
    // attention tone and not the failed one.
    case Kind::copiedButNotTrashed:
        line.symbolName = u"exclamationmark.triangle"_qs;
        line.title =
            u"Copied as "_qs + result.destinationName + u", but the original could not be moved to the Trash"_qs;
        line.detail = u"It is now in both places. "_qs + result.reason;
        line.tone = Tone::attention;
        break;
    }
    return line;
}

QList<Line> lines(const QList<RelocationOutcome>& outcomes) {
    QList<Line> result;
    result.reserve(outcomes.size());
    for (const RelocationOutcome& outcome : outcomes)
        result.append(line(outcome));
    return result;
}

// Builds one of three sentences. With three items copied, one refused and one failed, and a card
// named Taxes, it gives "3 items sent to Taxes, 1 skipped, 1 failed."; with two refused and
// nothing else, "Nothing was sent to Taxes — 2 items could not be moved."
QString summary(const QList<RelocationOutcome>& outcomes, const QString& cardName) {
    using Kind = RelocationOutcome::Result::Kind;
    qsizetype sent = 0;
    qsizetype skipped = 0;
    qsizetype failed = 0;
    for (const RelocationOutcome& outcome : outcomes) {
        switch (outcome.result.kind) {
        case Kind::copied:
        case Kind::moved:
            ++sent;
            break;
        // An item copied but not trashed is counted with the refusals, the same pairing as the
        // attention tone that line() gives both.
        case Kind::refused:
        case Kind::copiedButNotTrashed:
            ++skipped;
            break;
        case Kind::failed:
            ++failed;
            break;
        }
    }
    const qsizetype total = outcomes.size();
    // Tested first, so the sentences below can rely on at least one item not being sent. An empty
    // list also ends here, as 0 equals 0, and reads "0 items sent to" the card.
    if (sent == total)
        return itemPhrase(total) + u" sent to "_qs + cardName + u'.';
    if (sent >= 1) {
        // The first part alone names the items and the card; the counts after it are bare numbers
        // and are left out when zero.
        QStringList parts{itemPhrase(sent) + u" sent to "_qs + cardName};
        if (skipped >= 1)
            parts.append(QString::number(skipped) + u" skipped"_qs);
        if (failed >= 1)
            parts.append(QString::number(failed) + u" failed"_qs);
        return parts.join(u", "_qs) + u'.';
    }
    return u"Nothing was sent to "_qs + cardName + u" \u2014 "_qs + itemPhrase(skipped + failed) +
           u" could not be moved."_qs;
}

} // namespace tolvan::RelocationReport
