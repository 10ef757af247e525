/*
 * Builds a card's briefing as markdown, or names the field that prevents it. The folder name, path
 * and title are tested first, because a reader must be able to rely on them exactly; a failure
 * there ends the work before any line is written. After that the sections are appended to one list
 * of lines and joined at the end. Names in lists have unsafe characters replaced, while link
 * addresses have them percent-encoded. Sections without data are left out, except the goal and the
 * folder contents, which state that they are empty.
 */
#include "card_detail/CardBriefing.h"

#include "base/Text.h"
#include "card_detail/BriefingBlocks.h"
#include "card_detail/BriefingHazards.h"

#include <QStringList>

#include <unicode/gregocal.h>
#include <unicode/timezone.h>

#include <cmath>
#include <memory>

namespace tolvan {

namespace {

// More entries than this are counted but not listed.
constexpr qsizetype listedEntryLimit = 40;

const QString& factSeparator() {
    static const QString separator = QStringLiteral(" \u00B7 ");
    return separator;
}

// The date is that of the given zone: a deadline at 23:30 UTC on 1 May reads as 2 May in a zone
// two hours ahead.
QString dueText(const QDateTime& deadline, const QDateTime& now, const QTimeZone& zone) {
    return QStringLiteral("**Due:** ") + deadline.toTimeZone(zone).toString(QStringLiteral("yyyy-MM-dd")) +
           QStringLiteral(" (") + CardBriefing::relativeDayText(deadline, now, zone) + u')';
}

QString factsLine(const CardBriefing::Input& input, const QDateTime& now, const QTimeZone& zone) {
    const Card& card = input.card;
    // Status and priority are always present; deadline, project and tags add a part only when set,
    // so the separator never stands beside an empty part.
    QStringList parts{QStringLiteral("**Status:** ") + title(card.status),
                      QStringLiteral("**Priority:** ") + title(card.priority)};
    if (card.deadline)
        parts.append(dueText(*card.deadline, now, zone));
    if (input.project)
        parts.append(QStringLiteral("**Project:** ") + CardBriefing::listedName(input.project->name));
    if (!input.tags.isEmpty()) {
        QStringList names;
        names.reserve(input.tags.size());
        for (const Tag& tag : input.tags)
            names.append(CardBriefing::listedName(tag.name));
        parts.append(QStringLiteral("**Tags:** ") + names.join(QStringLiteral(", ")));
    }
    return parts.join(factSeparator());
}

void appendGoal(QStringList& lines, const Card& card) {
    lines.append(QStringLiteral("## Goal"));
    // A missing goal and one of only whitespace are treated alike and give the placeholder. A real
    // goal may span several lines and goes in as one entry.
    const QString goal = text::trimmedWhitespaceAndNewlines(card.goal.value_or(QString()));
    lines.append(goal.isEmpty()
                     ? QStringLiteral("_Not set. Ask what finishing this means before planning tasks or assuming it._")
                     : goal);
    lines.append(QString());
}

void appendKeyFiles(QStringList& lines, const QList<ChecklistItem>& keyFiles) {
    if (keyFiles.isEmpty())
        return;
    lines.append(QStringLiteral("## Key files"));
    lines.append(QStringLiteral("_Picked out by hand as the ones that matter here._"));
    for (const ChecklistItem& item : keyFiles) {
        QString line = QStringLiteral("- ") + CardBriefing::listedName(item.displayName);
        if (item.isMissing)
            line += QStringLiteral("  _(missing)_");
        lines.append(line);
    }
    lines.append(QString());
}

void appendLinks(QStringList& lines, const QList<Link>& links) {
    if (links.isEmpty())
        return;
    lines.append(QStringLiteral("## Links"));
    lines.append(QString());
    for (const Link& link : links) {
        // The label is cleaned by replacement but the address by encoding, since a replaced
        // character would make it a different address.
        lines.append(QStringLiteral("- **") + CardBriefing::listedName(link.label) + QStringLiteral("** \u2014 ") +
                     CardBriefing::briefingAddress(link.url));
        const QString notes = text::trimmedWhitespaceAndNewlines(link.notes.value_or(QString()));
        if (notes.isEmpty())
            continue;
        // Every kind of line break starts a new indented line, so no line of the notes escapes the link's item.
        for (const QString& piece : text::splitLines(notes))
            lines.append(QStringLiteral("  ") + piece);
    }
    lines.append(QString());
}

// Adds no blank line at its end, unlike the sections before it; the caller adds it, which covers
// the early returns too.
void appendContents(QStringList& lines, const CardBriefing::Input& input) {
    lines.append(QStringLiteral("## Folder contents"));
    // Has to be tested before emptiness, or an unreadable folder with no entries would be reported
    // as empty.
    if (input.contentsUnavailable) {
        lines.append(QStringLiteral("_Tolvan could not read the folder. Look for yourself._"));
        return;
    }
    if (input.contents.isEmpty()) {
        lines.append(QStringLiteral("_Empty._"));
        return;
    }
    qsizetype folders = 0;
    for (const FolderEntry& entry : input.contents)
        folders += entry.isDirectory ? 1 : 0;
    const qsizetype files = input.contents.size() - folders;
    lines.append(QStringLiteral("%1 file(s), %2 folder(s), top level only.").arg(files).arg(folders));
    // The totals above cover all entries, the list only the first 40. With 45 entries, 5 of them
    // folders, the text says 40 files and 5 folders, lists 40 names and ends with "and 5 more";
    // with exactly 40 there is no closing line.
    for (qsizetype i = 0; i < input.contents.size() && i < listedEntryLimit; ++i) {
        const FolderEntry& entry = input.contents.at(i);
        lines.append(QStringLiteral("- ") + CardBriefing::listedName(entry.name) +
                     (entry.isDirectory ? QStringLiteral("/") : QString()));
    }
    if (input.contents.size() > listedEntryLimit)
        lines.append(
            QStringLiteral("- _\u2026 and %1 more, not listed._").arg(input.contents.size() - listedEntryLimit));
}

// The order decides which field is reported when several fail: a card whose folder name and path
// are both unsafe is reported by its folder name. The path tested is the one folderBlock will
// print.
std::optional<CardBriefing::UnsafeCardField> firstUnsafeField(const CardBriefing::Input& input) {
    const Card& card = input.card;
    if (CardBriefing::isUnsafeField(card.displayName))
        return CardBriefing::UnsafeCardField::cardFolderName;
    if (CardBriefing::isUnsafeField(input.folderPath.value_or(card.displayPath)))
        return CardBriefing::UnsafeCardField::folderPath;
    // A blank title shows the display name, which has passed above.
    if (CardBriefing::isUnsafeField(card.name()))
        return CardBriefing::UnsafeCardField::title;
    return std::nullopt;
}

} // namespace

QString CardBriefing::relativeDayText(const QDateTime& deadline, const QDateTime& now, const QTimeZone& zone) {
    // The largest whole second not after now.
    const qint64 nowSeconds = static_cast<qint64>(std::floor(static_cast<double>(now.toMSecsSinceEpoch()) / 1000.0));
    UErrorCode status = U_ZERO_ERROR;
    const QByteArray zoneID = zone.isValid() ? zone.id() : QByteArray("UTC");
    // The calendar takes ownership of the time zone object, so it is not deleted here.
    icu::GregorianCalendar calendar(icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(zoneID.constData())),
                                    status);
    int32_t days = 0;
    if (U_SUCCESS(status)) {
        calendar.setTime(static_cast<UDate>(nowSeconds) * 1000.0, status);
        const int32_t difference =
            calendar.fieldDifference(static_cast<UDate>(deadline.toMSecsSinceEpoch()), UCAL_DATE, status);
        if (U_SUCCESS(status))
            days = difference;
    }
    if (days < 0)
        return QStringLiteral("%1d overdue").arg(-static_cast<qint64>(days));
    if (days > 0)
        return QStringLiteral("in %1d").arg(days);
    return QStringLiteral("today");
}

QString CardBriefing::listedName(const QString& name) {
    QString result;
    result.reserve(name.size());
    for (qsizetype i = 0; i < name.size(); ++i) {
        qsizetype length = 1;
        if (name.at(i).isHighSurrogate() && i + 1 < name.size() && name.at(i + 1).isLowSurrogate())
            length = 2;
        const QStringView scalar = QStringView(name).mid(i, length);
        // An unsafe scalar becomes one U+FFFD, even when it takes two units, so the reader sees
        // that something stood there.
        if (isUnsafeField(scalar))
            result.append(QChar(0xFFFD));
        else
            result.append(scalar);
        // The loop adds the remaining 1, so a pair advances i by 2.
        i += length - 1;
    }
    return result;
}

QString CardBriefing::unsafeCardFieldText(UnsafeCardField field) {
    const QString middle = QStringLiteral(" holds a backtick, a line break, a control character, a hidden direction "
                                          "mark or an invisible character, so no briefing was copied. ");
    switch (field) {
    case UnsafeCardField::cardFolderName:
        return QStringLiteral("This card's folder name") + middle +
               QStringLiteral("Rename the card's folder in the file manager, then copy again.");
    case UnsafeCardField::folderPath:
        return QStringLiteral("The path to this card's folder") + middle +
               QStringLiteral(
                   "One of the folders on that path has it in its name. Rename that folder in the file manager, "
                   "then copy again.");
    case UnsafeCardField::title:
        return QStringLiteral("This card's title") + middle +
               QStringLiteral("Take it out of the title, or type the title again if you cannot see it, then copy "
                              "again.");
    }
    // Reached only by a value outside the cases above; a new field needs its own case, or its
    // message would be empty.
    return QString();
}

CardBriefing::Outcome CardBriefing::markdown(const Input& input, const QDateTime& now) {
    return markdown(input, now, QTimeZone::systemTimeZone());
}

CardBriefing::Outcome CardBriefing::markdown(const Input& input, const QDateTime& now, const QTimeZone& zone) {
    // The outcome then carries the field, which unsafeCardFieldText turns into a message.
    if (const auto unsafe = firstUnsafeField(input))
        return *unsafe;
    const Card& card = input.card;
    QStringList lines;
    lines.append(QStringLiteral("# ") + card.name());
    lines.append(QString());
    // No blank line follows, so the facts line stands directly under the folder lines.
    lines.append(folderBlock(card, input.folderPath));
    lines.append(factsLine(input, now, zone));
    lines.append(QString());
    appendGoal(lines, card);
    lines.append(outputRules());
    lines.append(QString());
    // These three blocks are appended without blank lines between them so that their bullets form
    // one list.
    lines.append(taskRules());
    lines.append(taskWorkRules());
    lines.append(addTaskRule());
    lines.append(QString());
    appendKeyFiles(lines, input.keyFiles);
    appendLinks(lines, input.links);
    appendContents(lines, input);
    lines.append(QString());
    lines.append(workingFileRules());
    // Joining puts breaks between lines only, so the text ends without a newline.
    return lines.join(u'\n');
}

} // namespace tolvan
