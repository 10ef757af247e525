/*
 * Matches stored status rows to task folders by the folder's identity on disk, and collects the
 * evidence needed before a new status is written. For a listing, rows become claims, each claimed
 * task gets one winner, and the winners' statuses are copied into the tasks. For a write,
 * gatherFacts checks the disk step by step and verdict, which reads nothing itself, turns the
 * facts into a go-ahead or the first refusal that applies. Both paths choose among rows with the
 * same claim rules, so a write updates a row by the rule a listing reads it. No state is kept
 * between calls.
 */
#include "card_detail/CardTaskStatuses.h"

#include "card_detail/CardTasks.h"
#include "folders/BookmarkData.h"
#include "folders/BookmarkError.h"
#include "folders/BookmarkResolver.h"
#include "folders/FileStatus.h"
#include "folders/FileUrl.h"
#include "folders/FolderEntry.h"
#include "folders/FolderIdentity.h"
#include "folders/SecurityScopedBookmark.h"

#include <QFile>

namespace tolvan {

namespace {

using Access = SecurityScopedBookmark::ScopedAccess;

// A bookmark of a folder resolved as statuses need it: a stale bookmark that cannot be made again fails, and so does
// one whose folder is no longer there (the resolver still names the last known place of a folder it cannot find).
std::optional<QUrl> resolve(const QByteArray& bytes) {
    try {
        BookmarkResolver::Resolved resolved = BookmarkResolver::resolve(bytes);
        if (resolved.location.stale && !resolved.bookmark.refreshedData)
            return std::nullopt;
        std::optional<FileStatus> status = resolved.location.status;
        if (!status) {
            FileStatus read;
            if (FileStatus::read(QFile::encodeName(resolved.location.path), FileStatus::Links::follow, read) == 0)
                status = read;
        }
        if (!status || !status->isDirectory())
            return std::nullopt;
        return resolved.bookmark.url;
    } catch (const BookmarkError&) {
        return std::nullopt;
    }
}

// The identity of the item at a URL, read while access to it is held.
std::optional<FolderIdentity> identityOf(const QUrl& url) {
    const Access access(url);
    return FolderIdentity::of(url);
}

struct IdentityAndBirth {
    std::optional<FolderIdentity> identity;
    std::optional<FileStatus::BirthTime> birthTime;
};

// The identity and birth time of a resolved folder, read together; both absent when they cannot be read.
IdentityAndBirth identityAndBirthOf(const QUrl& url) {
    const Access access(url);
    FileStatus status;
    if (!url.isLocalFile() ||
        FileStatus::read(QFile::encodeName(url.toLocalFile()), FileStatus::Links::follow, status) != 0)
        return {};
    return {FolderIdentity{status.inode, status.device}, status.birthTime};
}

// The birth time recorded inside the bookmark.
std::optional<FileStatus::BirthTime> recordedBirthTime(const QByteArray& bookmark) {
    const std::optional<BookmarkData::View> view = BookmarkData::parse(bookmark);
    return view ? view->birthTime : std::nullopt;
}

// Trailing slashes are cut first, or the name would come out empty: "/a/b/" gives "b". A path
// without a slash is returned whole, since lastIndexOf gives -1 and the name then starts at 0.
QString lastComponent(const QString& path) {
    QString trimmed = path;
    while (trimmed.size() > 1 && trimmed.endsWith(u'/'))
        trimmed.chop(1);
    return trimmed.mid(trimmed.lastIndexOf(u'/') + 1);
}

// Gives "/a" for "/a/b/", and "/" both for "/a" and for a path without a slash.
QUrl parentOf(const QUrl& url) {
    QString path = url.toLocalFile();
    while (path.size() > 1 && path.endsWith(u'/'))
        path.chop(1);
    const qsizetype slash = path.lastIndexOf(u'/');
    return fileUrl(slash <= 0 ? QStringLiteral("/") : path.left(slash));
}

// A folder as listed: its last path component as the name, marked as a directory.
FolderEntry entryFor(const QUrl& url) {
    return FolderEntry{url, lastComponent(url.toLocalFile()), true};
}

} // namespace

QList<CardTaskStatuses::Claim> CardTaskStatuses::claims(const QList<TaskStatusRecord>& rows,
                                                        const QList<CardTask>& tasks) {
    QList<Claim> result;
    if (rows.isEmpty() || tasks.isEmpty())
        return result;
    QList<std::optional<FolderIdentity>> taskIdentities;
    taskIdentities.reserve(tasks.size());
    // An identity that cannot be read is kept as an empty entry, so that positions in this list
    // match those in tasks.
    for (const CardTask& task : tasks)
        taskIdentities.append(identityOf(task.url));

    result.reserve(rows.size());
    for (const TaskStatusRecord& row : rows) {
        // A row whose bookmark does not resolve still yields a claim, one without a task index,
        // which winningClaims then passes over.
        Claim claim{row.id, row.status, std::nullopt, std::nullopt};
        std::optional<FileStatus::BirthTime> folderBirth;
        if (const std::optional<QUrl> folder = resolve(row.bookmark)) {
            const IdentityAndBirth read = identityAndBirthOf(*folder);
            folderBirth = read.birthTime;
            if (read.identity) {
                for (qsizetype i = 0; i < tasks.size(); ++i) {
                    if (taskIdentities[i] && FolderIdentity::sameFolder(*taskIdentities[i], *read.identity)) {
                        claim.taskIndex = i;
                        break;
                    }
                }
            }
        }
        const std::optional<FileStatus::BirthTime> recorded = recordedBirthTime(row.bookmark);
        if (recorded && folderBirth)
            claim.datesAgree = *recorded == *folderBirth;
        result.append(claim);
    }
    return result;
}

QHash<qsizetype, CardTaskStatuses::Claim> CardTaskStatuses::winningClaims(const QList<Claim>& claims) {
    QHash<qsizetype, Claim> winners;
    for (const Claim& claim : claims) {
        // Comparing the optional with false drops a claim only when both dates are known and
        // differ; with an unknown date the optional is empty, does not equal false, and the claim
        // stays in.
        if (!claim.taskIndex || claim.datesAgree == false)
            continue;
        const auto held = winners.find(*claim.taskIndex);
        if (held == winners.end())
            winners.insert(*claim.taskIndex, claim);
        else if (claim.rowID < held->rowID)
            *held = claim;
    }
    return winners;
}

QList<CardTask> CardTaskStatuses::applyStatuses(const QList<TaskStatusRecord>& rows, QList<CardTask> tasks) {
    const QHash<qsizetype, Claim> winners = winningClaims(claims(rows, tasks));
    for (auto it = winners.cbegin(); it != winners.cend(); ++it)
        tasks[it.key()].status = it->status;
    return tasks;
}

std::optional<QString> CardTaskStatuses::claimForTask(const QList<TaskStatusRecord>& rows, const CardTask& task) {
    const QHash<qsizetype, Claim> winners = winningClaims(claims(rows, {task}));
    const auto found = winners.constFind(0);
    if (found == winners.cend())
        return std::nullopt;
    return found->rowID;
}

// Each early return leaves the later fields at their first values, and verdict reads them in the
// same order to find the step that stopped. A new check therefore needs its place in both methods.
CardTaskStatuses::Facts CardTaskStatuses::gatherFacts(const CardTask& task, const QByteArray& cardBookmark,
                                                      const QList<TaskStatusRecord>& rows) {
    Facts facts;
    const std::optional<QUrl> cardFolder = resolve(cardBookmark);
    if (!cardFolder)
        return facts;
    facts.cardFolderResolves = true;
    // Held until the method returns, so the checks of the task folder below run while access to
    // the card's folder is open.
    const Access cardAccess(*cardFolder);

    if (!CardTasks::taskNumber(entryFor(task.url)))
        return facts;
    facts.listedFolderIsTask = true;

    QByteArray fresh;
    try {
        fresh = SecurityScopedBookmark::create(task.url);
    } catch (const BookmarkError&) {
        return facts;
    }
    // The bookmark is resolved straight back, and the containment and task checks below use the
    // folder it leads to, not the listed path, because the bookmark is what gets stored.
    const std::optional<QUrl> resolved = resolve(fresh);
    if (!resolved)
        return facts;
    facts.bookmark = fresh;

    const std::optional<FolderIdentity> parent = identityOf(parentOf(*resolved));
    const std::optional<FolderIdentity> card = identityOf(*cardFolder);
    if (!parent || !card)
        return facts;
    // The direct parent is compared by identity, so a folder two levels below the card's folder
    // counts as outside.
    if (!FolderIdentity::sameFolder(*parent, *card)) {
        facts.containment = Containment::outside;
        return facts;
    }
    facts.containment = Containment::inside;

    if (!CardTasks::taskNumber(entryFor(*resolved)))
        return facts;
    facts.resolvedFolderIsTask = true;

    // The fresh bookmark is tried as the only row, so its row id plays no part. It must lead back
    // to this task without a differing birth time, or a status stored with it would not be shown
    // for the task.
    const TaskStatusRecord probe{QString(), QString(), fresh, CardStatus::notStarted};
    if (!claimForTask({probe}, task))
        return facts;
    facts.readsBack = true;

    facts.speakingRow = claimForTask(rows, task);
    return facts;
}

// The first failed step decides. If no bookmark could be made, containment is still unknown and
// resolvedFolderIsTask still false, yet the answer is unconfirmed and not taskMissing, because the
// bookmark is tested earlier.
CardTaskStatuses::Verdict CardTaskStatuses::verdict(const Facts& facts) {
    if (!facts.cardFolderResolves)
        return Verdict::refused(Refusal::cardFolderUnreachable);
    if (!facts.listedFolderIsTask)
        return Verdict::refused(Refusal::taskMissing);
    if (!facts.bookmark)
        return Verdict::refused(Refusal::unconfirmed);
    if (facts.containment == Containment::outside)
        return Verdict::refused(Refusal::notInCard);
    if (facts.containment == Containment::unknown)
        return Verdict::refused(Refusal::unconfirmed);
    if (!facts.resolvedFolderIsTask)
        return Verdict::refused(Refusal::taskMissing);
    if (!facts.readsBack)
        return Verdict::refused(Refusal::unconfirmed);
    return Verdict::goAhead(*facts.bookmark, facts.speakingRow);
}

// Matches by path, not by identity, so a folder renamed since the last listing keeps the status it
// has in fresh, as does one that was not shown before.
QList<CardTask> CardTaskStatuses::keepingShownStatuses(const QList<CardTask>& shown, QList<CardTask> fresh) {
    QHash<QString, CardStatus> statuses;
    for (const CardTask& task : shown)
        statuses.insert(task.id(), task.status);
    for (CardTask& task : fresh) {
        const auto found = statuses.constFind(task.id());
        if (found != statuses.cend())
            task.status = *found;
    }
    return fresh;
}

QString taskStatusRefusalText(CardTaskStatuses::Refusal refusal) {
    using Refusal = CardTaskStatuses::Refusal;
    // Without a default case, a compiler that warns about unhandled enumerators can point out a
    // reason added later; a value outside the enumerators ends in the empty sentence below.
    switch (refusal) {
    case Refusal::cardFolderUnreachable:
        return QStringLiteral("Tolvan cannot reach this card's folder, so the status was not changed. Its disk may not "
                              "be connected, or the folder may have been deleted.");
    case Refusal::taskMissing:
        return QStringLiteral("Tolvan no longer finds a task at that folder, so its status was not changed. It may "
                              "have been renamed or moved, or have lost its BRIEFING.md. Select another card and come "
                              "back to see this card's tasks.");
    case Refusal::notInCard:
        return QStringLiteral("That task is not in this card's folder, so its status was not changed. Select another "
                              "card and come back to see this card's tasks.");
    case Refusal::unconfirmed:
        return QStringLiteral("Tolvan could not confirm which folder that task is, so its status was not changed.");
    }
    return {};
}

} // namespace tolvan
