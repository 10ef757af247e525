// Adding folders as cards: the insertion of new card rows, the matching of folders against the tracked cards and
// the notices about added cards that the view hides or that are archived.
#include "board/BoardModel.h"

#include "base/DescribedError.h"
#include "base/InBackground.h"
#include "base/RequestGuard.h"
#include "base/Settled.h"
#include "base/Text.h"
#include "folders/FolderIdentity.h"
#include "folders/Paths.h"
#include "folders/SecurityScopedBookmark.h"
#include "store/CardRepository.h"
#include "store/Database.h"
#include "timing/TimerModel.h"

#include <QCoreApplication>

#include <algorithm>

namespace tolvan {

namespace {

// FolderIdentity as a hash key under its one comparison rule (an absent volume only equals an absent volume).
struct IdentityKey {
    std::uint64_t file = 0;
    // Kept apart from the number so that an absent volume, stored as 0, stays unequal to a real
    // volume numbered 0.
    bool hasVolume = false;
    std::uint64_t volume = 0;

    explicit IdentityKey(const FolderIdentity& identity)
        : file(identity.file)
        , hasVolume(identity.volume.has_value())
        , volume(identity.volume.value_or(0)) {}
    bool operator==(const IdentityKey&) const = default;
};

// Hashes the same three fields that the equality compares, so equal keys have equal hashes, as
// QHash requires. A field added to the key belongs in both.
size_t qHash(const IdentityKey& key, size_t seed = 0) noexcept {
    return qHashMulti(seed, key.file, key.hasVolume, key.volume);
}

// Paths compare with canonically equivalent forms equal.
QString pathKey(const QString& path) {
    // An "é" stored as one code point and one stored as "e" plus a combining accent both become
    // the single code point, so the two spellings give the same key. Letter case is left as it is.
    return path.normalized(QString::NormalizationForm_C);
}

QString refusedLocationText() {
    return QStringLiteral("This is not the full path of a folder on this computer.");
}

} // namespace

// The cards of one picture keyed for matching: by the identity of every available folder (read off the main
// thread, once per add) and by the recorded path of every card that has lost its folder. The first card in stored
// order wins each key.
class BoardModel::FolderMatcher {
public:
    // Takes the cards and resolutions by value, so a build on another thread works on its own
    // copies and not on the model's picture.
    static FolderMatcher build(QList<Card> cards, CardResolution::Map resolutions) {
        FolderMatcher matcher;
        for (const Card& card : cards) {
            const auto found = resolutions.constFind(card.id);
            const bool hasResolution = found != resolutions.cend();
            if (hasResolution && found->availability == CardResolution::Availability::available && found->locationURL) {
                // Held for the rest of this block, so the identity is read while the access is
                // open.
                const SecurityScopedBookmark::ScopedAccess access(*found->locationURL);
                const std::optional<FolderIdentity> identity = FolderIdentity::of(*found->locationURL);
                // A folder whose identity can't be read gets no entry here, and an identity
                // already present keeps its earlier card.
                if (identity && !matcher.m_byIdentity.contains(IdentityKey(*identity)))
                    matcher.m_byIdentity.insert(IdentityKey(*identity), card);
            }
            // A card with no resolution at all counts as stranded only through its own missing
            // flag. One marked missing whose folder is nevertheless available can land in both
            // maps.
            const bool stranded =
                card.isMissing || (hasResolution && found->availability == CardResolution::Availability::unreachable);
            if (stranded && !matcher.m_strandedByPath.contains(pathKey(card.displayPath)))
                matcher.m_strandedByPath.insert(pathKey(card.displayPath), card);
        }
        return matcher;
    }

    // Identity is tried before path, so a folder that was moved or renamed still finds its card.
    // The path decides only when the identity is absent or unknown, and then only among stranded
    // cards: a card with an available folder is not matched by path alone.
    Match classify(const QUrl& folder, const std::optional<FolderIdentity>& identity) const {
        if (identity) {
            const auto found = m_byIdentity.constFind(IdentityKey(*identity));
            if (found != m_byIdentity.cend())
                return Match{Match::Kind::alreadyTracked, *found};
        }
        const auto stranded = m_strandedByPath.constFind(pathKey(folder.path(QUrl::FullyDecoded)));
        if (stranded != m_strandedByPath.cend())
            return Match{Match::Kind::strandedCardAtSamePath, *stranded};
        return Match{};
    }

private:
    QHash<IdentityKey, Card> m_byIdentity;
    QHash<QString, Card> m_strandedByPath;
};

namespace {

std::optional<FolderIdentity> identityOf(const QUrl& folder) {
    const SecurityScopedBookmark::ScopedAccess access(folder);
    return FolderIdentity::of(folder);
}

} // namespace

// Made on first use and then shared, so all adds queue at the same gate.
std::shared_ptr<AsyncGate> BoardModel::addGate() {
    if (!m_addGate) {
        QObject* app = QCoreApplication::instance();
        m_addGate = std::make_shared<AsyncGate>(app ? app : this);
    }
    return m_addGate;
}

// Builds the card and returns the id of the row as stored. The parameters are taken by value
// because they must outlive the suspension, and nothing after the co_await touches the model. A
// failed write comes out as an exception, which addOneFolder settles into a result.
QCoro::Task<QString> BoardModel::insertNewCard(QUrl folder, QByteArray bookmark) {
    const QString path = paths::withoutTrailingSlashes(folder.path(QUrl::FullyDecoded));
    const QDateTime createdAt = m_timer.now();
    const QDateTime statusChangedAt = m_timer.now();
    const Card card(text::newIdentifier(), std::move(bookmark), path, paths::lastComponent(path),
                    CardStatus::notStarted, Priority::later, std::nullopt, std::nullopt, 0, false, createdAt,
                    statusChangedAt);
    // The bottom key is taken in the same job as the insert: two adds at once never share a key.
    const std::shared_ptr<Database> database = m_services.database;
    auto inserting = database->write(&CardRepository::appendCard, card);
    const Card stored = co_await std::move(inserting);
    co_return stored.id;
}

// Looks only at cards the current picture knows and the filter rejects. Ids missing from the
// picture are skipped, so this has to run after the reload that brings in new cards.
std::optional<QString> BoardModel::addedCardsNotice(const QStringList& cardIDs) const {
    QList<const Card*> hidden;
    for (const QString& id : cardIDs) {
        const Card* card = m_picture.card(id);
        if (card && !m_filter.matches(*card, m_picture.tagIDsByCard().value(id)))
            hidden.append(card);
    }
    if (hidden.isEmpty())
        return std::nullopt;
    const bool one = hidden.size() == 1;
    const QString subject = one ? text::quotedName(hidden.front()->name()) + QStringLiteral(" was added")
                                : QString::number(hidden.size()) + QStringLiteral(" folders were added");
    const QString pronoun = one ? QStringLiteral("it") : QStringLiteral("them");
    const QSet<Priority>& priorities = m_filter.priorities;
    // Priority is named as the reason only if a priority filter is set and not one hidden card has
    // a priority in it. If two cards are hidden and one has a listed priority, something else
    // hides that one, so the general wording is used for both.
    const bool priorityExplains =
        !priorities.isEmpty() && std::none_of(hidden.cbegin(), hidden.cend(),
                                              [&](const Card* card) { return priorities.contains(card->priority); });
    if (!priorityExplains)
        return subject + QStringLiteral(", but the current filter hides ") + pronoun + u'.';
    QStringList titles;
    for (const Card* card : hidden) {
        // Each priority is named once: three hidden cards with two priorities between them give
        // two titles, sorted so that the wording doesn't depend on the order of the folders.
        const QString name = title(card->priority);
        if (!titles.contains(name))
            titles.append(name);
    }
    std::sort(titles.begin(), titles.end());
    return subject + QStringLiteral(" as ") + titles.join(QStringLiteral(" and ")) +
           QStringLiteral(", which this view hides.");
}

// Builds a whole matcher for one folder on the calling thread, reading the identity of every
// available folder on the way. A run over several folders builds one in the background and reuses
// it.
BoardModel::Match BoardModel::match(const QUrl& folder) const {
    const FolderMatcher matcher = FolderMatcher::build(m_picture.cards(), m_picture.resolutions());
    return matcher.classify(folder, identityOf(folder));
}

// The single-folder case comes first because "That folder" is clear only when one was given. With
// three folders of which one is archived, the text counts instead: "1 folder belongs to an
// archived card."
std::optional<QString> BoardModel::archivedAddNotice(qsizetype archivedCount, qsizetype folderCount) {
    if (archivedCount < 1)
        return std::nullopt;
    if (folderCount == 1)
        return QStringLiteral("That folder belongs to an archived card. It is under Archived.");
    if (archivedCount == 1)
        return QStringLiteral("1 folder belongs to an archived card. It is under Archived.");
    return QString::number(archivedCount) +
           QStringLiteral(" folders belong to archived cards. They are under Archived.");
}

QCoro::Task<> BoardModel::addFolders(QList<QUrl> folders) {
    // One add at a time: a drop and an add from the file manager must not both find the same folder untracked.
    const std::shared_ptr<AsyncGate> gate = addGate();
    const RequestGuard guard(this);
    // The lease lives until this coroutine ends, so the next add starts only after this one has
    // reloaded and shown its notices. The local pointer keeps the gate alive meanwhile.
    const AsyncGate::Lease turn = co_await gate->acquire();
    if (!guard)
        co_return;
    auto adding = addFoldersInTurn(std::move(folders));
    co_await std::move(adding);
}

// What one run of added folders came to: the card each reached folder is, in the order of the folders, the
// failures, and whether anything was written.
struct BoardModel::AddRun {
    // Card ids, not folders: a folder given twice puts the same id here twice.
    QStringList reached;
    QStringList failures;
    // Stays false when each folder was already tracked or failed, and the reload is then skipped.
    bool wrote = false;
    // Folders made cards by this run, so that one given twice becomes one card.
    QHash<IdentityKey, QString> insertedHere;
};

QCoro::Task<> BoardModel::addFoldersInTurn(QList<QUrl> folders) {
    const RequestGuard guard(this);
    showNotice(std::nullopt);
    if (folders.isEmpty())
        co_return;

    // A snapshot from before the first insert. It is not updated during the run, which is why
    // insertedHere has to be asked as well.
    auto building = inBackground(&FolderMatcher::build, m_picture.cards(), m_picture.resolutions());
    const FolderMatcher matcher = co_await std::move(building);
    if (!guard)
        co_return;

    AddRun run;
    for (const QUrl& given : folders) {
        // Awaited one by one: each folder must see what the previous ones inserted, and the
        // matcher and the run are passed by reference from this coroutine's frame.
        auto adding = addOneFolder(given, matcher, run);
        co_await std::move(adding);
        if (!guard)
            co_return;
    }
    // The steps below look the ids up in the picture, which has the new cards only after this
    // reload.
    if (run.wrote) {
        auto reloading = reload();
        co_await std::move(reloading);
        if (!guard)
            co_return;
    }
    // After the reload, which would otherwise clear it.
    showAddFailures(run.failures);
    const QStringList visible = selectAddedCards(run.reached);
    noticeAddedCards(run.reached, visible, folders.size());
}

// Ends in one of three ways: an id in reached, a line in failures, or nothing if the guard no
// longer holds. A failure is recorded and not thrown, so the remaining folders still get their
// turn.
QCoro::Task<> BoardModel::addOneFolder(QUrl given, const FolderMatcher& matcher, AddRun& run) {
    const RequestGuard guard(this);
    const std::optional<QUrl> folder = checkedLocation(given);
    if (!folder) {
        run.failures.append(given.toDisplayString(QUrl::PreferLocalFile) + QStringLiteral(": ") +
                            refusedLocationText());
        co_return;
    }
    const QString name = paths::lastComponent(*folder);
    const std::optional<FolderIdentity> identity = identityOf(*folder);
    if (identity) {
        // Checked before the matcher, which can't know a card made earlier in this run. The second
        // mention of a folder reuses the first one's id and writes nothing.
        if (const auto made = run.insertedHere.constFind(IdentityKey(*identity)); made != run.insertedHere.cend()) {
            run.reached.append(*made);
            co_return;
        }
    }
    const Match match = matcher.classify(*folder, identity);
    if (match.kind == Match::Kind::alreadyTracked) {
        run.reached.append(match.card->id);
        co_return;
    }
    QByteArray bookmark;
    try {
        // Made only once the folder is known to need a write. An already tracked folder has
        // returned by now.
        bookmark = SecurityScopedBookmark::create(*folder);
    } catch (...) {
        run.failures.append(name + QStringLiteral(": ") + describeError(std::current_exception()));
        co_return;
    }
    if (match.kind == Match::Kind::strandedCardAtSamePath) {
        const std::shared_ptr<Database> database = m_services.database;
        // The existing card is pointed at the folder under its old id, so no second card appears
        // for the same path.
        auto relocating = settle(database->write(&CardRepository::relocateCard, match.card->id, *folder, bookmark));
        const auto relocated = co_await std::move(relocating);
        if (!guard)
            co_return;
        if (!relocated) {
            run.failures.append(name + QStringLiteral(": ") + relocated.errorText());
            co_return;
        }
        run.reached.append(match.card->id);
        run.wrote = true;
        co_return;
    }
    auto inserting = settle(insertNewCard(*folder, bookmark));
    const auto inserted = co_await std::move(inserting);
    if (!guard)
        co_return;
    if (!inserted) {
        run.failures.append(name + QStringLiteral(": ") + inserted.errorText());
        co_return;
    }
    run.reached.append(*inserted);
    if (identity)
        run.insertedHere.insert(IdentityKey(*identity), *inserted);
    run.wrote = true;
}

// A single failure is shown as its own line, while three give a heading with the count and then
// one line each. With none, the error message is left alone.
void BoardModel::showAddFailures(const QStringList& failures) {
    if (failures.size() == 1)
        setErrorMessage(failures.front());
    else if (failures.size() > 1)
        setErrorMessage(QString::number(failures.size()) + QStringLiteral(" folders could not be added:\n") +
                        failures.join(u'\n'));
}

QStringList BoardModel::selectAddedCards(const QStringList& reached) {
    QStringList visible;
    for (const QString& id : reached) {
        const Card* card = m_picture.card(id);
        // An id the picture doesn't have counts as visible, so only cards known to be archived are
        // left out.
        if (!card || !card->isArchived())
            visible.append(id);
    }
    if (!visible.isEmpty()) {
        // The first card that isn't archived gets selected, so the archived mode is left for the
        // board first. If all the added folders belong to archived cards, mode and selection stay
        // unchanged.
        if (m_mode == BoardMode::archived)
            setMode(BoardMode::board);
        setSelectedCardID(visible.front());
    }
    return visible;
}

void BoardModel::noticeAddedCards(const QStringList& reached, const QStringList& visible, qsizetype folderCount) {
    QStringList parts;
    if (const auto hidden = addedCardsNotice(visible))
        parts.append(*hidden);
    // The difference is the number of archived entries: 3 reached and 2 visible give 1. As the
    // filter notice is asked only about the visible ones, no card is reported in both sentences.
    if (const auto archived = archivedAddNotice(reached.size() - visible.size(), folderCount))
        parts.append(*archived);
    if (!parts.isEmpty())
        showNotice(parts.join(u' '));
}

} // namespace tolvan
