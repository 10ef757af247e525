/*
 * Checks how a stored card is matched with its folder on disk, through its bookmark rather than
 * its stored path, ending as available, missing or unreachable. Most tests make the card while the
 * folder exists, then rename, delete, replace or block the folder, resolve the card and compare
 * the result with the row; needsRowUpdate tells whether the row must be written again. Others
 * cover resolving many cards at once and the pairing of access starts and stops, seen through a
 * backend set for the whole process. Two parameter tables at the end cover the row rule and the
 * trash rule.
 */
#include "folders/CardResolution.h"
#include "folders/BookmarkData.h"
#include "folders/FileSystemFaults.h"
#include "folders/FolderFixture.h"
#include "folders/SecurityScopedBookmark.h"
#include "folders/TrashLocations.h"

#include <gtest/gtest.h>

#include <QCoroFuture>
#include <QFileInfo>

#include <cerrno>
#include <thread>
#include <unistd.h>

namespace tolvan {
namespace {

using Availability = CardResolution::Availability;

class CardResolutionTest : public test::FolderFixture {
protected:
    // The backend is set through a static call and outlives the test that set it, so it is reset
    // here; otherwise a later test would go on reporting to an earlier one's recorder.
    void TearDown() override { SecurityScopedBookmark::setAccessBackend(nullptr); }

    // A card as the board would have stored it when the folder was added.
    Card cardFor(const QString& relative, const QString& id = QStringLiteral("CARD-1")) {
        Card card;
        card.id = id;
        // The bookmark is made from the folder itself, so cardFor has to run before a test moves
        // or deletes it. The path and name below are plain text and go stale with the first
        // rename.
        card.bookmark = SecurityScopedBookmark::create(url(relative));
        card.displayPath = path(relative);
        card.displayName = QFileInfo(path(relative)).fileName();
        return card;
    }

    // Depends on XDG_DATA_HOME being set for the test run; unset, the path would become
    // /Trash/files at the root of the file system. The folder is created on demand, since a rename
    // into it needs it to exist.
    QString homeTrashFiles() const {
        const QString files = qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/Trash/files");
        QDir().mkpath(files);
        return files;
    }
};

TEST_F(CardResolutionTest, aFolderInPlaceIsAvailableAndItsRowStaysAsItIs) {
    makeFolder(QStringLiteral("Plans"));
    const Card card = cardFor(QStringLiteral("Plans"));
    const CardResolution r = CardResolution::resolve(card);
    // The whole result is compared, so the two empty values at the end matter: no refreshed
    // bookmark and no failure text.
    EXPECT_EQ(r, (CardResolution{card.id, url(QStringLiteral("Plans")), Availability::available,
                                 QStringLiteral("Plans"), path(QStringLiteral("Plans")), std::nullopt, std::nullopt}));
    EXPECT_FALSE(CardResolution::needsRowUpdate(card, r));
}

TEST_F(CardResolutionTest, aRenamedFolderIsAvailableUnderItsNewNameWithARefreshedBookmark) {
    makeFolder(QStringLiteral("work/Plans"));
    Card card = cardFor(QStringLiteral("work/Plans"));
    move(QStringLiteral("work/Plans"), QStringLiteral("work/Plans 2027"));

    const CardResolution r = CardResolution::resolve(card);
    EXPECT_EQ(r.availability, Availability::available);
    EXPECT_EQ(r.locationURL, url(QStringLiteral("work/Plans 2027")));
    EXPECT_EQ(r.displayName, QStringLiteral("Plans 2027"));
    EXPECT_EQ(r.displayPath, path(QStringLiteral("work/Plans 2027")));
    EXPECT_FALSE(r.failure);
    // The rename made the stored bookmark stale, so a new one comes with the result. It is
    // asserted, not just expected, because it is dereferenced below.
    ASSERT_TRUE(r.refreshedBookmark);
    EXPECT_TRUE(CardResolution::needsRowUpdate(card, r));

    // The board stores what it was given; the next resolution has nothing to change.
    card.bookmark = *r.refreshedBookmark;
    card.displayName = r.displayName;
    card.displayPath = r.displayPath;
    const CardResolution next = CardResolution::resolve(card);
    EXPECT_FALSE(next.refreshedBookmark);
    EXPECT_FALSE(CardResolution::needsRowUpdate(card, next));
}

// The stored path and name are what resolution finds in the usual case; whatever they hold, the result carries
// the folder's actual path and name.
TEST_F(CardResolutionTest, theResultNamesTheFolderWhereverTheStoredPathAndNamePoint) {
    // The second name has a letter outside ASCII, which gives the decomposed and Latin-1 cases
    // below something to change; for the first name they yield the same text.
    for (const QString& name : {QStringLiteral("Plans 2027"), QStringLiteral("Pl\u00E4ne 2027")}) {
        const QString folder = QStringLiteral("work/") + name;
        makeFolder(folder);
        const QString actualPath = path(folder);
        struct Case {
            const char* label;
            QString storedPath;
            QString storedName;
        };
        // The stored texts range from exact to useless. For "Plans 2027", for example, one letter
        // changed gives "Plans 2028" and the end of the name gives "ns 2027".
        const Case cases[] = {
            {"as stored", actualPath, name},
            {"nothing stored", QString(), QString()},
            {"an older path", path(QStringLiteral("work/Plans")), QStringLiteral("Plans")},
            {"a path one letter longer", actualPath + u'x', name + u'x'},
            {"a path one letter shorter", actualPath.chopped(1), name.chopped(1)},
            {"one letter changed", actualPath.chopped(1) + u'8', name.chopped(1) + u'8'},
            {"the decomposed spelling", actualPath.normalized(QString::NormalizationForm_D),
             name.normalized(QString::NormalizationForm_D)},
            {"the end of the name", actualPath, name.mid(3)},
            {"the name with its folder", actualPath, QStringLiteral("work/") + name},
            {"another letter case", actualPath.toUpper(), name.toUpper()},
            {"the bytes read as Latin-1", QString::fromLatin1(actualPath.toUtf8()), QString::fromLatin1(name.toUtf8())},
        };
        for (const Case& c : cases) {
            // The bookmark is fresh in every case and only the stored path and name are wrong, so
            // a wrong result could come from nowhere but those texts.
            Card card = cardFor(folder);
            card.displayPath = c.storedPath;
            card.displayName = c.storedName;
            const CardResolution r = CardResolution::resolve(card);
            EXPECT_EQ(r.availability, Availability::available) << c.label << " " << name.toStdString();
            EXPECT_EQ(r.displayPath, actualPath) << c.label << " " << name.toStdString();
            EXPECT_EQ(r.displayName, name) << c.label << " " << name.toStdString();
            EXPECT_EQ(r.locationURL, url(folder)) << c.label << " " << name.toStdString();
            // The expected answer is worked out from the texts, not listed with the case. The
            // decomposed "Pläne 2027" holds an extra combining mark and differs as a QString, so
            // the row needs an update although both spellings look alike.
            EXPECT_EQ(CardResolution::needsRowUpdate(card, r), c.storedPath != actualPath || c.storedName != name)
                << c.label << " " << name.toStdString();
        }
    }
}

TEST_F(CardResolutionTest, aFolderMovedToTheTrashReadsAsInTheTrash) {
    makeFolder(QStringLiteral("Plans"));
    const Card card = cardFor(QStringLiteral("Plans"));
    // The target lies outside the fixture's relative paths, so the rename is made directly. It
    // works only within one file system; across two it fails and the assertion stops the test.
    ASSERT_EQ(std::rename(QFile::encodeName(path(QStringLiteral("Plans"))).constData(),
                          QFile::encodeName(homeTrashFiles() + QStringLiteral("/Plans")).constData()),
              0);
    const CardResolution r = CardResolution::resolve(card);
    EXPECT_EQ(r.availability, Availability::missing);
    EXPECT_EQ(r.failure, QStringLiteral("This folder is in the Trash."));
    // The folder still exists, but no location is handed out for it. Name and path stay as stored,
    // so the row goes on telling where the folder was and not where in the trash it lies.
    EXPECT_FALSE(r.locationURL);
    EXPECT_EQ(r.displayName, card.displayName);
    EXPECT_EQ(r.displayPath, card.displayPath);
    EXPECT_TRUE(r.refreshedBookmark); // it moved, so the bookmark was stale
    EXPECT_TRUE(CardResolution::needsRowUpdate(card, r));
}

TEST_F(CardResolutionTest, aFolderInsideADotTrashFolderIsInTheTrash) {
    makeFolder(QStringLiteral("Plans"));
    makeFolder(QStringLiteral(".Trash"));
    const Card card = cardFor(QStringLiteral("Plans"));
    // This trash folder lies inside the fixture, away from the home trash, so it has to be
    // recognised by the .Trash part of its path.
    move(QStringLiteral("Plans"), QStringLiteral(".Trash/Plans"));
    const CardResolution r = CardResolution::resolve(card);
    EXPECT_EQ(r.failure, QStringLiteral("This folder is in the Trash."));
    EXPECT_TRUE(r.refreshedBookmark);
}

TEST_F(CardResolutionTest, aTrashNameInAnotherLetterCaseIsNotTheTrash) {
    // Here the folder is made in .trash from the start, so the spelling of that one path part
    // decides the outcome.
    makeFolder(QStringLiteral(".trash/Plans"));
    const CardResolution r = CardResolution::resolve(cardFor(QStringLiteral(".trash/Plans")));
    EXPECT_EQ(r.availability, Availability::available);
}

TEST_F(CardResolutionTest, aFolderReplacedByAFileIsUnreachable) {
    makeFolder(QStringLiteral("Plans"));
    Card card = cardFor(QStringLiteral("Plans"));
    remove(QStringLiteral("Plans"));
    // A file in the folder's place gives unreachable and keeps the URL, unlike a different folder
    // with the same name, which makes the card missing.
    writeFile(QStringLiteral("Plans"));
    const CardResolution r = CardResolution::resolve(card);
    EXPECT_EQ(r, (CardResolution{card.id, url(QStringLiteral("Plans")), Availability::unreachable,
                                 QStringLiteral("Plans"), path(QStringLiteral("Plans")), std::nullopt,
                                 QStringLiteral("A file is at this path, not a folder.")}));
    // Name, path and bookmark are unchanged, and unreachable agrees with a row not marked missing,
    // so there is nothing to write.
    EXPECT_FALSE(CardResolution::needsRowUpdate(card, r));
    card.isMissing = true; // an unreachable folder counts as not missing
    EXPECT_TRUE(CardResolution::needsRowUpdate(card, r));
}

TEST_F(CardResolutionTest, aDeletedFolderIsMissing) {
    makeFolder(QStringLiteral("Plans"));
    const Card card = cardFor(QStringLiteral("Plans"));
    remove(QStringLiteral("Plans"));
    const CardResolution r = CardResolution::resolve(card);
    EXPECT_EQ(r.availability, Availability::missing);
    EXPECT_EQ(r.failure, QStringLiteral("The folder is no longer at this location."));
    EXPECT_FALSE(r.locationURL);
    EXPECT_EQ(r.displayPath, card.displayPath);
    // The name and path are still those of the row, so the missing flag alone calls for the
    // update.
    EXPECT_TRUE(CardResolution::needsRowUpdate(card, r));
}

TEST_F(CardResolutionTest, aNewFolderWithTheOldNameIsNotTakenForTheCardsFolder) {
    makeFolder(QStringLiteral("Plans"));
    writeFile(QStringLiteral("Plans/secret.md"));
    const Card card = cardFor(QStringLiteral("Plans"));
    remove(QStringLiteral("Plans"));
    // The path exists again with the same name, so a check of the path alone would accept this
    // folder. The bookmark tells that it is not the original, and the card must not be attached to
    // it.
    makeFolder(QStringLiteral("Plans"));
    const CardResolution r = CardResolution::resolve(card);
    EXPECT_EQ(r.availability, Availability::missing);
    EXPECT_FALSE(r.locationURL);
    EXPECT_EQ(r.failure, QStringLiteral("Could not resolve a bookmark: The original folder can no longer be found, "
                                        "and a different folder now has its name."));
}

TEST_F(CardResolutionTest, aFolderOnAVolumeThatIsNotMountedIsMissingWithTheStoredNames) {
    makeFolder(QStringLiteral("media/Backup/Plans"));
    Card card = cardFor(QStringLiteral("media/Backup/Plans"));
    // Rewrites the bookmark to name media/Backup as the root of its volume. That is an ordinary
    // folder with nothing mounted on it, which stands for a drive that has been taken out.
    // Decoding cannot come back empty here, as the bookmark was just created.
    BookmarkData data = *BookmarkData::decode(card.bookmark);
    data.volumeRoot = QFile::encodeName(path(QStringLiteral("media/Backup")));
    card.bookmark = data.encode();
    // Differs from the folder's real name on purpose, so the result shows that the name was taken
    // from the row.
    card.displayName = QStringLiteral("Plans (as stored)");
    // With nothing left at the path, the result has to tell a volume that is not mounted from a
    // folder that was deleted.
    remove(QStringLiteral("media/Backup/Plans"));
    const CardResolution r = CardResolution::resolve(card);
    EXPECT_EQ(r, (CardResolution{card.id, std::nullopt, Availability::missing, QStringLiteral("Plans (as stored)"),
                                 card.displayPath, std::nullopt,
                                 QStringLiteral("Could not resolve a bookmark: The volume that holds the item is not "
                                                "mounted.")}));
}

TEST_F(CardResolutionTest, aMalformedBookmarkIsMissingWithTheResolutionSentence) {
    Card card;
    card.id = QStringLiteral("CARD-9");
    card.bookmark = QByteArray("edited by hand");
    card.displayName = QStringLiteral("Plans");
    card.displayPath = QStringLiteral("/somewhere/Plans");
    // The row is already marked missing, so a bookmark that still cannot be read changes nothing
    // and needsRowUpdate stays false. Otherwise such a card would be written again on each
    // resolution.
    card.isMissing = true;
    const CardResolution r = CardResolution::resolve(card);
    EXPECT_EQ(r.availability, Availability::missing);
    EXPECT_EQ(r.failure,
              QStringLiteral("Could not resolve a bookmark: The bookmark data isn’t in the correct format."));
    EXPECT_EQ(r.displayName, card.displayName);
    EXPECT_EQ(r.displayPath, card.displayPath);
    EXPECT_FALSE(CardResolution::needsRowUpdate(card, r));
}

TEST_F(CardResolutionTest, aFolderWithoutReadPermissionIsUnreachable) {
    makeFolder(QStringLiteral("Plans"));
    const Card card = cardFor(QStringLiteral("Plans"));
    const QByteArray blocked = QFile::encodeName(path(QStringLiteral("Plans")));
    for (const int code : {EACCES, EPERM}) {
        // The function gives the error code for the one blocked path and 0, meaning no fault, for
        // the rest. Taking away the permission bits would not serve, because a process run as root
        // can read the folder anyway.
        ScopedFileSystemFault fault([blocked, code](const QByteArray& p) { return p == blocked ? code : 0; });
        const CardResolution r = CardResolution::resolve(card);
        EXPECT_EQ(r.availability, Availability::unreachable);
        // Unlike a missing folder, one that cannot be read keeps its location, since the folder
        // was found.
        EXPECT_EQ(r.locationURL, url(QStringLiteral("Plans")));
        EXPECT_EQ(r.failure, QStringLiteral("Tolvan does not currently have permission to read this folder."));
    }
}

TEST_F(CardResolutionTest, resolveAllKeepsTheLaterOfTwoCardsWithOneId) {
    makeFolder(QStringLiteral("One"));
    makeFolder(QStringLiteral("Two"));
    makeFolder(QStringLiteral("Three"));
    // Three cards share two ids. The map is keyed by card id and filled in list order, so Three
    // replaces One under A and two entries remain.
    const QList<Card> cards{cardFor(QStringLiteral("One"), QStringLiteral("A")),
                            cardFor(QStringLiteral("Two"), QStringLiteral("B")),
                            cardFor(QStringLiteral("Three"), QStringLiteral("A"))};
    const CardResolution::Map map = CardResolution::resolveAll(cards);
    ASSERT_EQ(map.size(), 2);
    EXPECT_EQ(map.value(QStringLiteral("A")).displayName, QStringLiteral("Three"));
    EXPECT_EQ(map.value(QStringLiteral("B")).displayName, QStringLiteral("Two"));
}

TEST_F(CardResolutionTest, resolveAllInBackgroundRunsOffTheCallingThread) {
    makeFolder(QStringLiteral("One"));
    const std::vector<Card> cards{cardFor(QStringLiteral("One"), QStringLiteral("A"))};
    // Resolving a card starts access to its folder, so the thread seen in startAccessing is the
    // thread that does the resolving.
    struct ThreadRecorder final : SecurityScopedBookmark::AccessBackend {
        bool startAccessing(const QUrl&) override {
            thread = std::this_thread::get_id();
            return true;
        }
        void stopAccessing(const QUrl&) override {}
        std::thread::id thread;
    };
    auto recorder = std::make_shared<ThreadRecorder>();
    SecurityScopedBookmark::setAccessBackend(recorder);
    // The coroutine reads cards through the captures of this temporary lambda. The lambda lives
    // until the end of the full expression, which includes the wait; keeping the task in a
    // variable and awaiting it later would leave the coroutine with a destroyed closure.
    const CardResolution::Map map = test::await([&]() -> QCoro::Task<CardResolution::Map> {
        co_return co_await CardResolution::resolveAllInBackground(cards);
    }());
    EXPECT_EQ(map.value(QStringLiteral("A")).availability, Availability::available);
    EXPECT_NE(recorder->thread, std::this_thread::get_id());
}

TEST_F(CardResolutionTest, everyGrantedAccessIsGivenBackAndRefusedAccessIsNot) {
    struct Counter final : SecurityScopedBookmark::AccessBackend {
        explicit Counter(bool g)
            : grant(g) {}
        bool startAccessing(const QUrl&) override {
            ++starts;
            return grant;
        }
        void stopAccessing(const QUrl&) override { ++stops; }
        bool grant;
        int starts = 0;
        int stops = 0;
    };
    makeFolder(QStringLiteral("Kept"));
    makeFolder(QStringLiteral("Renamed"));
    makeFolder(QStringLiteral("Deleted"));
    const QList<Card> cards{cardFor(QStringLiteral("Kept"), QStringLiteral("A")),
                            cardFor(QStringLiteral("Renamed"), QStringLiteral("B")),
                            cardFor(QStringLiteral("Deleted"), QStringLiteral("C"))};
    // The cards were made above while the three folders existed, so one bookmark is now good, one
    // is stale and one leads nowhere.
    move(QStringLiteral("Renamed"), QStringLiteral("Renamed 2"));
    remove(QStringLiteral("Deleted"));

    for (const bool grant : {true, false}) {
        // A new counter for each pass starts both counts at zero. The cards are not updated
        // between passes, so the renamed folder is refreshed again in the second one.
        auto counter = std::make_shared<Counter>(grant);
        SecurityScopedBookmark::setAccessBackend(counter);
        const auto map = CardResolution::resolveAll(cards);
        // Refused access does not stop the resolution: the renamed folder is found in both passes.
        EXPECT_EQ(map.value(QStringLiteral("B")).availability, Availability::available);
        EXPECT_EQ(counter->starts, 4); // one per card, and one more for the refresh of the renamed folder
        // A stop is owed only for a start that returned true. With access granted the 4 starts
        // need 4 stops; with access refused a stop would give back something that was never held.
        EXPECT_EQ(counter->stops, grant ? 4 : 0);
    }
}

// One row of the table for needsRowUpdate. The first field becomes part of the test's name, so it
// has to be unique and made of letters, digits or underscores; name_ and path_ are what the
// resolution found.
struct RowCase {
    const char* name;
    bool cardMissing;
    Availability availability;
    const char* name_;
    const char* path_;
    bool refreshed;
    bool expected;
};

class NeedsRowUpdateTest : public ::testing::TestWithParam<RowCase> {};

TEST_P(NeedsRowUpdateTest, comparesFlagNamePathAndBookmark) {
    const RowCase& c = GetParam();
    // The card is the same in every case, Plans at /work/Plans, apart from its missing flag. Both
    // sides are filled in by hand, so the rule is tested without folders or bookmarks.
    Card card;
    card.id = QStringLiteral("A");
    card.displayName = QStringLiteral("Plans");
    card.displayPath = QStringLiteral("/work/Plans");
    card.isMissing = c.cardMissing;
    CardResolution r;
    r.cardID = card.id;
    r.availability = c.availability;
    r.displayName = QString::fromUtf8(c.name_);
    r.displayPath = QString::fromUtf8(c.path_);
    // The bookmark's presence is what counts: with flag, name and path all equal, a refreshed
    // bookmark alone still calls for an update, or the row would keep its stale one.
    if (c.refreshed)
        r.refreshedBookmark = QByteArray("new");
    EXPECT_EQ(CardResolution::needsRowUpdate(card, r), c.expected);
}

// Unreachable compares as not missing. A row with the flag unset therefore stays as it is, while a
// row marked missing must have the flag taken back.
INSTANTIATE_TEST_SUITE_P(
    Rows, NeedsRowUpdateTest,
    ::testing::Values(
        RowCase{"unchanged", false, Availability::available, "Plans", "/work/Plans", false, false},
        RowCase{"nowMissing", false, Availability::missing, "Plans", "/work/Plans", false, true},
        RowCase{"stillMissing", true, Availability::missing, "Plans", "/work/Plans", false, false},
        RowCase{"foundAgain", true, Availability::available, "Plans", "/work/Plans", false, true},
        RowCase{"unreachableIsNotMissing", false, Availability::unreachable, "Plans", "/work/Plans", false, false},
        RowCase{"unreachableOnAMissingRow", true, Availability::unreachable, "Plans", "/work/Plans", false, true},
        RowCase{"renamed", false, Availability::available, "Plans 2", "/work/Plans 2", false, true},
        RowCase{"moved", false, Availability::available, "Plans", "/home/Plans", false, true},
        RowCase{"refreshedOnly", false, Availability::available, "Plans", "/work/Plans", true, true}),
    [](const auto& info) { return std::string(info.param.name); });

struct TrashCase {
    const char* path;
    bool inTrash;
};

class TrashRuleTest : public ::testing::TestWithParam<TrashCase> {};

TEST_P(TrashRuleTest, tellsTrashedLocations) {
    // The first argument is the home trash folder and the second the user number, which decides
    // whose .Trash-<number> folders count: .Trash-1000 does here and .Trash-1001 does not.
    const TrashLocations trash(QStringLiteral("/home/ada/.local/share/Trash"), 1000);
    EXPECT_EQ(trash.contains(QString::fromUtf8(GetParam().path)), GetParam().inTrash) << GetParam().path;
}

// Path parts are matched whole and by letter case, so Trashcan, .Trash2 and .TRASHES are ordinary
// folders. A plain Trash counts only as the home trash given above, not as /home/ada/Trash. The
// trash folder itself counts as well as what lies in it, as /T/.Trash shows. The near misses, such
// as Tras and "Plans T", end partway into a trash name.
INSTANTIATE_TEST_SUITE_P(
    Paths, TrashRuleTest,
    ::testing::Values(TrashCase{"/home/ada/work/Plans", false}, TrashCase{"/Volumes/USB/.Trashes/501/Plans", true},
                      TrashCase{"/home/ada/.Trash/Plans", true}, TrashCase{"/media/usb/.Trash/1000/files/Plans", true},
                      TrashCase{"/home/ada/.local/share/Trash/files/Plans", true},
                      TrashCase{"/home/ada/.local/share/Trash", true},
                      TrashCase{"/home/ada/.local/share/Trashcan/Plans", false},
                      TrashCase{"/media/usb/.Trash-1000/files/Plans", true},
                      TrashCase{"/media/usb/.Trash-1001/files/Plans", false},
                      TrashCase{"/home/ada/.trash/Plans", false}, TrashCase{"/home/ada/.TRASHES/Plans", false},
                      TrashCase{"/home/ada/Trash/Plans", false}, TrashCase{"/home/ada/.Trash2/Plans", false},
                      TrashCase{"/home/ada/Tasks/Tra/.Trash/Plans", true}, TrashCase{"/home/ada/Tasks/Tras", false},
                      TrashCase{"/home/ada/Plans T", false}, TrashCase{"/T/.Trash", true},
                      TrashCase{"/home/ada/Tasks/.Trash-1000", true}));

} // namespace
} // namespace tolvan
