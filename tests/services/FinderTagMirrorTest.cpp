/*
 * Checks that a card's status appears as one tag in its folder's tag attribute while the user's
 * own tags stay as they were, using real folders, real extended attributes and a migrated test
 * database. A tagging test adds cards, which fills the database and the map of resolutions
 * together, then runs the mirror through setEnabled(), reconcile() or writeTag(). It then compares
 * two places that can drift apart: the folder's attribute and the card's finder_tag record. The
 * helpers that plant and read attributes call the system directly, so forced faults and call
 * counts concern the mirror's own calls only.
 */
#include "services/FinderTagMirror.h"

#include "folders/FileSystemFaults.h"
#include "folders/SecurityScopedBookmark.h"
#include "services/FinderTagError.h"
#include "store/CardRepository.h"
#include "support/DatabaseFixture.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QUuid>

#include <cerrno>
#include <sys/stat.h>
#include <sys/xattr.h>

namespace tolvan {
namespace {

using namespace Qt::StringLiterals;

// The expected texts are spelled out here rather than taken from tagFor(), so a change to the
// mirror's wording makes these tests fail.
const QString waitingTag = u"Tolvan: Waiting"_s;
const QString completeTag = u"Tolvan: Complete"_s;
const QString inProgressTag = u"Tolvan: In Progress"_s;

// The raw value of a folder's tag attribute; nothing when it is absent.
std::optional<QByteArray> attribute(const QString& path) {
    const QByteArray native = QFile::encodeName(path);
    // A null buffer of size 0 asks for the length only. A negative result becomes nullopt, while a
    // present but empty value comes back as an empty array, a difference the switch-off test
    // depends on.
    const ssize_t size = ::getxattr(native.constData(), FinderTagMirror::attributeName(), nullptr, 0);
    if (size < 0)
        return std::nullopt;
    QByteArray value(size, '\0');
    ::getxattr(native.constData(), FinderTagMirror::attributeName(), value.data(), value.size());
    return value;
}

// Creates the attribute or replaces its whole value, as flags 0 allow both. The length is passed
// along, so a value with a NUL inside arrives complete. The assertion ends only this helper, not
// the calling test.
void setAttribute(const QString& path, const QByteArray& value) {
    const QByteArray native = QFile::encodeName(path);
    ASSERT_EQ(::setxattr(native.constData(), FinderTagMirror::attributeName(), value.constData(), value.size(), 0), 0);
}

// Setting an extended attribute moves a folder's change time but not its modification time, so an
// unchanged st_ctim is the sign that nothing was written, not even the same value again.
timespec changeTime(const QString& path) {
    struct stat st {};
    ::stat(QFile::encodeName(path).constData(), &st);
    return st.st_ctim;
}

// Counts the attribute calls of the tag layer (every call asks the fault seam first), forcing none.
struct AttributeCallCounter {
    int calls = 0;
    // The lambda holds this object's address, so a counter has to stay where it was created.
    // Returning 0 lets the real call go ahead.
    ScopedFileSystemFault fault{[this](const QByteArray&) {
        ++calls;
        return 0;
    }};
};

class FinderTagMirrorTest : public testing::Test {
protected:
    // Prepares the database, then the container, then the mirror, which is handed both when it is
    // constructed. On a file system without user attributes the skip returns early and the test
    // body does not run.
    void SetUp() override {
        database = test::makeMigratedDatabase(notifier);
        const QString probe = test::makeTempDirectory(u"probe"_s);
        if (::setxattr(QFile::encodeName(probe).constData(), "user.tolvan.probe", "1", 1, 0) != 0)
            GTEST_SKIP() << "the test file system keeps no user attributes: " << std::strerror(errno);
        // The shared settings are in the config folder, one suite per identifier: one of this test's own.
        container.identifier =
            u"K8TQ2MW5RD.group.io.quorvast.Tolvan.tests."_s + QUuid::createUuid().toString(QUuid::Id128);
        container.url = QUrl::fromLocalFile(test::makeTempDirectory(u"container"_s));
        makeMirror();
    }

    // Waits for the job before returning, so the next line of a test already sees its effect.
    template <typename F> auto onDatabase(F job) { return test::awaitOrThrow(database->run(std::move(job))); }
    void execute(const QString& sql) {
        onDatabase([sql](SQLiteConnection& c) { c.execute(sql); });
    }
    int notices() { return counter.count(); }

    void makeMirror() {
        // Without the reset the old mirror would still exist while make_shared builds the new one.
        // Tests call this a second time to stand for a new launch that reads the stored switches
        // again.
        mirror.reset();
        mirror = std::make_shared<FinderTagMirror>(TolvanServices{container, database, notifier, MigrationOutcome{}});
    }

    // A stored card whose folder exists, and its resolution as available.
    Card addCard(const QString& name, CardStatus status, std::optional<QString> finderTag = std::nullopt) {
        const QString path = QDir(test::makeTempDirectory(u"folders"_s)).filePath(name);
        QDir().mkpath(path);
        const QUrl url = QUrl::fromLocalFile(path);
        // The argument cards.size() + 1.0 gives 1.0 to the first card, 2.0 to the second and so
        // on, so cards are stored with rising values in the order a test adds them.
        Card card(name.toUpper(), SecurityScopedBookmark::create(url), path, name, status, Priority::later,
                  std::nullopt, std::nullopt, cards.size() + 1.0, false, QDateTime::currentDateTimeUtc(),
                  QDateTime::currentDateTimeUtc(), std::nullopt, std::move(finderTag));
        test::awaitOrThrow(database->run(&CardRepository::insertCard, card));
        CardResolution resolution;
        resolution.cardID = card.id;
        resolution.locationURL = url;
        resolution.availability = CardResolution::Availability::available;
        resolution.displayName = name;
        resolution.displayPath = path;
        // Tests edit this entry afterwards to make a folder count as missing or unresolved without
        // touching the disk.
        resolutions.insert(card.id, resolution);
        cards.append(card);
        return card;
    }

    // Asks the database because the Card a test holds keeps the finder_tag it was built with. NULL
    // in the column comes back as nullopt.
    std::optional<QString> storedTag(const Card& card) {
        return onDatabase([id = card.id](SQLiteConnection& c) {
            return c.scalarText(u"SELECT finder_tag FROM cards WHERE id = ?"_s, {SQLiteValue::text(id)});
        });
    }

    // The cards as stored now (their finder_tag current).
    QList<Card> storedCards() { return test::awaitOrThrow(database->run(&CardRepository::cards)); }

    // Hands over freshly read cards, so the run starts from the current status and record. The
    // tests expect true where a stored tag changes and false where none does, even if a folder was
    // rewritten.
    bool reconcile(bool force = false) { return test::await(mirror->reconcile(storedCards(), resolutions, force)); }
    // Switches and runs the mirror in one step. Tests that need the switch changed before a
    // separate run call the mirror's setIsEnabled() instead.
    void setEnabled(bool enabled) { test::await(mirror->setEnabled(enabled, storedCards(), resolutions)); }

    // The order of these members matters: counter is built from notifier, and destruction goes
    // backwards, so the fixture lets go of the mirror before the database and the notifier.
    DatabaseChangeNotifier notifier = test::uniqueNotifier();
    test::NoticeCounter counter{notifier};
    std::shared_ptr<Database> database;
    AppGroupContainer container;
    std::shared_ptr<FinderTagMirror> mirror;
    QList<Card> cards;
    CardResolution::Map resolutions;
};

// The folder starts without the attribute, yet switching off leaves it present with length 0. A
// check for nullopt would therefore fail here.
TEST_F(FinderTagMirrorTest, switchingOnTagsAFolderWithoutTagsAndSwitchingOffLeavesAnEmptyValue) {
    const Card card = addCard(u"Plans"_s, CardStatus::inProgress);
    setEnabled(true);
    EXPECT_TRUE(mirror->isEnabled());
    EXPECT_EQ(attribute(card.displayPath), inProgressTag.toUtf8());
    EXPECT_EQ(storedTag(card), inProgressTag);
    EXPECT_EQ(mirror->lastError(), std::nullopt);

    setEnabled(false);
    EXPECT_EQ(attribute(card.displayPath), QByteArray()); // present, length 0
    EXPECT_EQ(storedTag(card), std::nullopt);

    // The switch is kept in the App Group suite for the next launch.
    makeMirror();
    // The new mirror has the same container identifier, so it can learn that the switch is off
    // only from the stored setting.
    EXPECT_FALSE(mirror->isEnabled());
    ASSERT_TRUE(mirror->settings());
    EXPECT_EQ(mirror->settings()->defaults.boolValue(u"mirrorStatusToFinderTags"_s), false);
}

TEST_F(FinderTagMirrorTest, offWithoutForceDoesNothingAndKeepsTheLastError) {
    const Card card = addCard(u"Plans"_s, CardStatus::waiting, waitingTag);
    setAttribute(card.displayPath, waitingTag.toUtf8());
    // An error planted by hand shows that the run returns before it would clear or rebuild the
    // message.
    mirror->setLastError(u"Some folders could not be tagged:\nOld: failure"_s);
    AttributeCallCounter counter;
    EXPECT_FALSE(reconcile(false));
    EXPECT_EQ(counter.calls, 0);
    EXPECT_EQ(storedTag(card), waitingTag);
    EXPECT_EQ(mirror->lastError(), u"Some folders could not be tagged:\nOld: failure"_s);
}

TEST_F(FinderTagMirrorTest, aReconcileWithNothingToDoReadsEachFolderButWritesNone) {
    const Card plans = addCard(u"Plans"_s, CardStatus::inProgress);
    const Card notes = addCard(u"Notes"_s, CardStatus::complete);
    setEnabled(true);
    // Taken after setEnabled(), whose own write moves the change time. Only the second run is
    // measured.
    const timespec before = changeTime(plans.displayPath);
    AttributeCallCounter counter;
    EXPECT_FALSE(reconcile(false));
    EXPECT_EQ(counter.calls, 4); // per folder the size and the value, no write
    EXPECT_EQ(changeTime(plans.displayPath).tv_nsec, before.tv_nsec);
    EXPECT_EQ(attribute(notes.displayPath), completeTag.toUtf8());
}

TEST_F(FinderTagMirrorTest, aTagPutThereByHandIsAdoptedWithoutRewritingTheFolder) {
    const Card card = addCard(u"Plans"_s, CardStatus::complete);
    setAttribute(card.displayPath, "Tolvan: Complete");
    const timespec before = changeTime(card.displayPath);
    // Turns the switch on without a run, so the reconcile() below is the one that finds the tag
    // and reports the record as changed.
    mirror->setIsEnabled(true);
    EXPECT_TRUE(reconcile());
    const timespec after = changeTime(card.displayPath);
    EXPECT_EQ(after.tv_sec, before.tv_sec);
    EXPECT_EQ(after.tv_nsec, before.tv_nsec);
    EXPECT_EQ(storedTag(card), completeTag);
}

// The record still says In Progress while the folder has lost the tag, so comparing status and
// record alone would miss it. The run has to read the folder, and it returns false because the
// record was already right.
TEST_F(FinderTagMirrorTest, aTagRemovedByHandIsPutBackByTheNextRunWithoutAChangedRecord) {
    const Card card = addCard(u"Plans"_s, CardStatus::inProgress);
    setEnabled(true);
    setAttribute(card.displayPath, "Mine");
    EXPECT_FALSE(reconcile());
    EXPECT_EQ(attribute(card.displayPath), "Mine,Tolvan: In Progress");
}

// Removal cannot rely on the record, because a run may stop after writing the folder and before
// storing the record. In the first case the folder holds Complete while record and status both say
// Waiting; Complete must go all the same, and the user's "Mine" keeps its trailer "\n3".
TEST_F(FinderTagMirrorTest, eachRunLeavesExactlyTheCardsOneTagWhateverItsRecordSaysAfterAStoppedRun) {
    struct Case {
        const char* name;
        bool mirroring;
        CardStatus status;
        std::optional<QString> record; // finder_tag as a run stopped between folder and record left it
        QByteArray folder;
        QByteArray expected;
    };
    const Case cases[] = {
        {"the folder took the new tag, the record kept the old one, the status went back", true, CardStatus::waiting,
         waitingTag, "Mine\n3,Tolvan: Complete", "Mine\n3,Tolvan: Waiting"},
        {"the folder took a tag the record never heard of", true, CardStatus::complete, std::nullopt,
         "Tolvan: Waiting,Mine", "Mine,Tolvan: Complete"},
        {"two tags of the mirror left in the folder", true, CardStatus::complete, waitingTag,
         "Mine,Tolvan: Waiting,Tolvan: Complete\n2,Tolvan: Complete", "Mine,Tolvan: Complete\n2"},
        {"switched off with a tag the record never heard of", false, CardStatus::inProgress, std::nullopt,
         "Mine,Tolvan: In Progress", "Mine"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The first 20 characters of the case names differ, which gives each case its own card and
        // folder name. Keep that so when adding a case.
        const Card card = addCard(QString::fromLatin1(c.name).left(20), c.status, c.record);
        setAttribute(card.displayPath, c.folder);
        mirror->setIsEnabled(c.mirroring);
        // The force flag is needed for the last case: with mirroring off, a run without it does
        // nothing and the leftover tag would stay.
        reconcile(true);
        EXPECT_EQ(attribute(card.displayPath), c.expected);
        EXPECT_EQ(storedTag(card),
                  c.mirroring ? std::optional<QString>(FinderTagMirror::tagFor(c.status)) : std::nullopt);
        EXPECT_EQ(mirror->lastError(), std::nullopt);
        // The card stays in the database, but without a resolution later runs skip it, so each
        // case works on its own folder alone.
        resolutions.remove(card.id);
    }
}

// A record is not proof that the mirror owns a tag. With "red" recorded, the run still keeps
// "red,green" and appends Tolvan: Not Started. Both writeTag() calls then name a user's tag as the
// old one, and neither may remove it.
TEST_F(FinderTagMirrorTest, aRecordNamingOneOfTheUsersTagsNeverTakesThatTagAway) {
    const Card card = addCard(u"Plans"_s, CardStatus::notStarted, u"red"_s);
    setAttribute(card.displayPath, "red,green");
    mirror->setIsEnabled(true);
    EXPECT_TRUE(reconcile());
    EXPECT_EQ(attribute(card.displayPath), "red,green,Tolvan: Not Started");
    // Removing the card's tag with the user's name as its record removes the mirror's tag only.
    test::await(mirror->writeTag(std::nullopt, u"red"_s, QUrl::fromLocalFile(card.displayPath)));
    EXPECT_EQ(attribute(card.displayPath), "red,green");
    test::await(mirror->writeTag(std::nullopt, u"green"_s, QUrl::fromLocalFile(card.displayPath)));
    EXPECT_EQ(attribute(card.displayPath), "red,green");
}

// The bytes EF BB BF are U+FEFF in UTF-8. A decoder that drops a leading mark would silently
// rename the user's first tag when the value is written back.
TEST_F(FinderTagMirrorTest, aFirstTagStartingWithAByteOrderMarkKeepsIt) {
    const Card card = addCard(u"Plans"_s, CardStatus::waiting);
    // The literal is split because a hex escape takes as many hex digits as follow, and the "f" of
    // "first" would be read as part of \xBF.
    const QByteArray marked = QByteArray("\xEF\xBB\xBF") + "first,second";
    setAttribute(card.displayPath, marked);
    setEnabled(true);
    EXPECT_EQ(attribute(card.displayPath), marked + ",Tolvan: Waiting");
    EXPECT_EQ(FinderTagMirror::readTags(card.displayPath), (QStringList{u"\uFEFFfirst"_s, u"second"_s, waitingTag}));
}

TEST_F(FinderTagMirrorTest, theUsersEntriesKeepTheirTrailersAndPlacesAcrossStatusChanges) {
    const Card card = addCard(u"Plans"_s, CardStatus::waiting);
    setAttribute(card.displayPath, "Urgent\n6,Home");
    setEnabled(true);
    EXPECT_EQ(attribute(card.displayPath), "Urgent\n6,Home,Tolvan: Waiting");
    EXPECT_EQ(storedTag(card), waitingTag);

    // Changes the status behind the mirror's back, leaving finder_tag at Waiting, so the next run
    // has a tag to replace.
    execute(u"UPDATE cards SET status = 'complete'"_s);
    EXPECT_TRUE(reconcile());
    EXPECT_EQ(attribute(card.displayPath), "Urgent\n6,Home,Tolvan: Complete");
    EXPECT_EQ(storedTag(card), completeTag);
}

// The failing cards are the first and the third, so the tag stored for the second shows that one
// failure does not end the run. The message has a heading and then one line per failed card.
TEST_F(FinderTagMirrorTest, unreadableTagsAreLeftAloneAndEachFailureIsALineInCardOrder) {
    const Card plans = addCard(u"Plans"_s, CardStatus::inProgress);
    const Card fine = addCard(u"Fine"_s, CardStatus::inProgress);
    const Card notes = addCard(u"Notes"_s, CardStatus::inProgress);
    // The bytes FF and FE never occur in valid UTF-8, so this value cannot be decoded and written
    // back unchanged.
    const QByteArray invalid("Mine,\xff\xfe");
    setAttribute(plans.displayPath, invalid);
    // The length 10 counts the NUL between the two words. Without it the array would end at "Mine"
    // and be perfectly readable.
    setAttribute(notes.displayPath, QByteArray("Mine\0Other", 10));
    const QString unreadable =
        u"the folder's file tags could not be read, so they were left alone rather than overwritten"_s;

    setEnabled(true);
    EXPECT_EQ(mirror->lastError(),
              u"Some folders could not be tagged:\nPlans: "_s + unreadable + u"\nNotes: "_s + unreadable);
    EXPECT_EQ(attribute(plans.displayPath), invalid);
    EXPECT_EQ(storedTag(plans), std::nullopt);
    EXPECT_EQ(storedTag(fine), inProgressTag);

    setAttribute(plans.displayPath, "Mine");
    // An empty value counts as no tags, so the result below has no leading comma.
    setAttribute(notes.displayPath, "");
    QSignalSpy changes(mirror.get(), &FinderTagMirror::lastErrorChanged);
    EXPECT_TRUE(reconcile());
    EXPECT_EQ(mirror->lastError(), std::nullopt);
    // Two failure lines vanish in one run, but the message as a whole changes once, hence one
    // signal.
    EXPECT_EQ(changes.count(), 1);
    EXPECT_EQ(attribute(plans.displayPath), "Mine,Tolvan: In Progress");
    EXPECT_EQ(attribute(notes.displayPath), "Tolvan: In Progress");
}

TEST_F(FinderTagMirrorTest, aFailedBookkeepingWriteIsALineAndTheNextRunFindsTheTagInPlace) {
    const Card card = addCard(u"Plans"_s, CardStatus::inProgress);
    // The trigger aborts any update that sets finder_tag, so the folder can be written while the
    // record cannot.
    execute(u"CREATE TRIGGER refuse BEFORE UPDATE OF finder_tag ON cards BEGIN SELECT RAISE(ABORT, 'refused'); END"_s);
    setEnabled(true);
    ASSERT_TRUE(mirror->lastError());
    EXPECT_TRUE(mirror->lastError()->startsWith(u"Some folders could not be tagged:\nPlans: SQLite error "_s))
        << mirror->lastError()->toStdString();
    EXPECT_EQ(attribute(card.displayPath), inProgressTag.toUtf8()); // the folder keeps its new tag
    EXPECT_EQ(storedTag(card), std::nullopt);

    execute(u"DROP TRIGGER refuse"_s);
    // The folder already has the right tag, so this run only has the record to catch up on, and it
    // returns true for that.
    EXPECT_TRUE(reconcile());
    EXPECT_EQ(storedTag(card), inProgressTag);
    EXPECT_EQ(attribute(card.displayPath), inProgressTag.toUtf8());
}

TEST_F(FinderTagMirrorTest, switchingOffWhileAnEnablingRunStoresItsBookkeepingLeavesNoTag) {
    const Card first = addCard(u"Plans"_s, CardStatus::inProgress);
    const Card second = addCard(u"Notes"_s, CardStatus::waiting);
    const QList<Card> handed = storedCards(); // both without a stored tag
    // Neither task is awaited until both have been started, which makes the two runs overlap. The
    // list handed to the second still shows no stored tags, so it cannot learn from it what the
    // first run has written.
    auto enabling = mirror->setEnabled(true, handed, resolutions);
    // The enabling run is suspended at its bookkeeping now; the switch goes off with the cards as handed then.
    auto disabling = mirror->setEnabled(false, handed, resolutions);
    test::await(std::move(enabling));
    test::await(std::move(disabling));
    EXPECT_FALSE(mirror->isEnabled());
    for (const Card& card : {first, second}) {
        EXPECT_EQ(attribute(card.displayPath), QByteArray()) << card.displayName.toStdString();
        EXPECT_EQ(storedTag(card), std::nullopt) << card.displayName.toStdString();
    }
}

TEST_F(FinderTagMirrorTest, missingFoldersAndCardsWithoutAResolutionAreSkippedSilently) {
    const Card missing = addCard(u"Gone"_s, CardStatus::inProgress);
    // The folder does exist on disk, so the absent attribute below shows that the mirror goes by
    // the resolution.
    resolutions[missing.id].availability = CardResolution::Availability::missing;
    const Card unresolved = addCard(u"Unknown"_s, CardStatus::inProgress);
    resolutions.remove(unresolved.id);
    setEnabled(true);
    EXPECT_EQ(mirror->lastError(), std::nullopt);
    EXPECT_EQ(attribute(missing.displayPath), std::nullopt);
    EXPECT_EQ(storedTag(unresolved), std::nullopt);
}

// A line feed divides a tag's name from its trailer, so "Tolvan\nX" would read back as the name
// "Tolvan" with the trailer "X". The refusal has to come before the first attribute call, hence
// the count of 0.
TEST_F(FinderTagMirrorTest, writeTagRefusesALineFeedBeforeTouchingTheFolder) {
    const Card card = addCard(u"Plans"_s, CardStatus::inProgress);
    AttributeCallCounter counter;
    try {
        test::await(mirror->writeTag(u"Tolvan\nX"_s, std::nullopt, QUrl::fromLocalFile(card.displayPath)));
        ADD_FAILURE() << "a tag with a line feed was written";
    } catch (const FinderTagError& error) {
        EXPECT_EQ(error.kind(), FinderTagError::Kind::tagContainsNewline);
        EXPECT_EQ(error.description(), u"a file tag may not contain a newline: \"Tolvan\\nX\""_s);
    }
    EXPECT_EQ(counter.calls, 0);
}

// Both Waiting entries go, with or without a trailer, and the wanted tag is added last. "Tolvan:
// Later" shares the prefix but stays as a user's tag, and the two equal "Mine" entries are not
// merged.
TEST_F(FinderTagMirrorTest, writeTagLeavesOnlyTheWantedTagOfTheMirrorsFormBesideEveryUserTag) {
    const Card card = addCard(u"Plans"_s, CardStatus::complete);
    setAttribute(card.displayPath, "Tolvan: Waiting\n4,Tolvan: Waiting,Mine,Tolvan: Later,Mine");
    test::await(mirror->writeTag(completeTag, waitingTag, QUrl::fromLocalFile(card.displayPath)));
    EXPECT_EQ(attribute(card.displayPath), "Mine,Tolvan: Later,Mine,Tolvan: Complete");
    test::await(mirror->writeTag(std::nullopt, completeTag, QUrl::fromLocalFile(card.displayPath)));
    EXPECT_EQ(attribute(card.displayPath), "Mine,Tolvan: Later,Mine");
}

TEST_F(FinderTagMirrorTest, attributeFailuresCarryTheirErrnoAndAChangingValueIsReadAgain) {
    const Card card = addCard(u"Plans"_s, CardStatus::inProgress);
    setAttribute(card.displayPath, "Mine");
    struct Case {
        const char* name;
        std::function<int(int call)> fault; // errno for the nth attribute call (1-based), 0 for the real call
        QString expected;                   // the error text, or the written value when it starts with "="
    };
    // A plain run makes call 1 for the size, 2 for the value and 3 for the write. A failed read
    // starts again with the size: with ERANGE on calls 2 and 4, calls 5 and 6 succeed and the
    // write follows. When all even calls fail, no read succeeds and the folder is left alone.
    // ENODATA on call 2 must also lead to a new read, or "Mine" would be lost.
    const Case cases[] = {
        {"no user attributes", [](int) { return EOPNOTSUPP; },
         u"getxattr failed: Operation not supported (errno 95)"_s},
        {"the write refused", [](int call) { return call == 3 ? ENOSPC : 0; },
         u"setxattr failed: No space left on device (errno 28)"_s},
        {"changed twice, read the third time", [](int call) { return call == 2 || call == 4 ? ERANGE : 0; },
         u"=Mine,Tolvan: In Progress"_s},
        {"changed three times", [](int call) { return call % 2 == 0 ? ERANGE : 0; },
         u"the folder's file tags could not be read, so they were left alone rather than overwritten"_s},
        {"removed between size and read", [](int call) { return call == 2 ? ENODATA : 0; },
         u"=Mine,Tolvan: In Progress"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Cases that succeed leave a longer value behind, so each one starts again from "Mine".
        setAttribute(card.displayPath, "Mine");
        int call = 0;
        std::optional<QString> failure;
        {
            // Counts with a pre-increment, so the first call is number 1. The fault lasts until
            // the end of this block.
            const ScopedFileSystemFault fault([&](const QByteArray&) { return c.fault(++call); });
            try {
                FinderTagMirror::replaceTag(inProgressTag, std::nullopt, QUrl::fromLocalFile(card.displayPath));
            } catch (const FinderTagError& error) {
                failure = error.description();
            }
        }
        if (c.expected.startsWith(u'=')) {
            EXPECT_EQ(failure, std::nullopt);
            EXPECT_EQ(attribute(card.displayPath), c.expected.mid(1).toUtf8());
        } else {
            EXPECT_EQ(failure, c.expected);
            EXPECT_EQ(attribute(card.displayPath), "Mine");
        }
    }
}

// Follows the path of an edit: entries are cut down to names, the names are edited, and the result
// is matched back so that trailers survive. "A\n1" and "A\n2" become A, A; adding B gives A, A, B;
// each A then takes its own entry in turn, and B, which has none, stays bare.
TEST(FinderTagEditing, namesAreEditedAndMatchedBackToTheirEntries) {
    struct Case {
        const char* name;
        QStringList entries;
        std::optional<QString> wanted;
        QStringList expected;
    };
    // The look-alikes differ from a mirror tag by letter case, a missing space, or a space before
    // or after; only an exact name counts. In the last case the first entry's name is "Tolvan:
    // Waiting\nB", so it stays, while the second is cut to plain Tolvan: Complete and goes.
    const Case cases[] = {
        {"a new tag goes last, bare", {u"Home\n6"_s}, waitingTag, {u"Home\n6"_s, waitingTag}},
        {"a wanted tag already there stays once, in its place, with its trailer",
         {waitingTag + u"\n2"_s, u"Mine"_s, waitingTag},
         waitingTag,
         {waitingTag + u"\n2"_s, u"Mine"_s}},
        {"every other tag of the mirror goes",
         {waitingTag + u"\n4"_s, inProgressTag, u"Mine"_s, u"Tolvan: Not Started"_s},
         completeTag,
         {u"Mine"_s, completeTag}},
        {"user tags that only look alike stay",
         {u"Tolvan: waiting"_s, u"Tolvan:Complete"_s, u" Tolvan: Complete"_s, u"Tolvan: Complete "_s},
         std::nullopt,
         {u"Tolvan: waiting"_s, u"Tolvan:Complete"_s, u" Tolvan: Complete"_s, u"Tolvan: Complete "_s}},
        {"duplicates are matched one to one", {u"A\n1"_s, u"A\n2"_s}, u"B"_s, {u"A\n1"_s, u"A\n2"_s, u"B"_s}},
        {"the name is what comes before the last line feed",
         {u"Tolvan: Waiting\nB\n3"_s, completeTag + u"\n3"_s},
         std::nullopt,
         {u"Tolvan: Waiting\nB\n3"_s}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QStringList names;
        for (const QString& entry : c.entries)
            names.append(FinderTagMirror::nameOf(entry));
        const QStringList edited = FinderTagMirror::editNames(names, c.wanted);
        EXPECT_EQ(FinderTagMirror::entriesForNames(edited, c.entries), c.expected);
    }
}

TEST_F(FinderTagMirrorTest, theBadgeSwitchIsStoredAndPublishedOnEveryAssignment) {
    ASSERT_TRUE(mirror->showsBadgesInFinder());
    QSignalSpy changes(mirror.get(), &FinderTagMirror::showsBadgesInFinderChanged);
    // SQLite's total_changes() counts the rows changed through a connection. The same number at
    // the end shows that the switch is not kept in the database.
    const qint64 writesBefore =
        onDatabase([](SQLiteConnection& c) { return *c.scalarInt(u"SELECT total_changes()"_s); });
    const int noticesBefore = notices();

    // The value is already true, so no change signal is expected, but the notice is posted and the
    // setting stored all the same.
    mirror->setShowsBadgesInFinder(true);
    // The wait comes before the exact count, so a notice that arrives after the setter has
    // returned is included.
    EXPECT_TRUE(counter.waitFor(noticesBefore + 1));
    EXPECT_EQ(notices(), noticesBefore + 1);
    EXPECT_EQ(changes.count(), 0);
    EXPECT_EQ(mirror->settings()->defaults.boolValue(u"showBadgesInFinder"_s), true);

    mirror->setShowsBadgesInFinder(false);
    EXPECT_TRUE(counter.waitFor(noticesBefore + 2));
    EXPECT_EQ(changes.count(), 1);
    EXPECT_EQ(mirror->settings()->defaults.boolValue(u"showBadgesInFinder"_s), false);
    EXPECT_EQ(onDatabase([](SQLiteConnection& c) { return *c.scalarInt(u"SELECT total_changes()"_s); }), writesBefore);

    makeMirror();
    EXPECT_FALSE(mirror->showsBadgesInFinder());
}

// Without a suite there is nowhere to keep a switch, so the defaults apply: mirroring off, badges
// on. Assigning the badge switch must still post its notice.
TEST_F(FinderTagMirrorTest, withoutASuiteMirroringStartsOffAndBadgesCountAsOn) {
    container.identifier = u"$(TEAM).group"_s; // names no suite
    makeMirror();
    EXPECT_FALSE(mirror->settings());
    EXPECT_FALSE(mirror->isEnabled());
    EXPECT_TRUE(mirror->showsBadgesInFinder());
    const int before = notices();
    mirror->setShowsBadgesInFinder(true); // still posted
    EXPECT_TRUE(counter.waitFor(before + 1));
}

TEST(FinderTagErrorTexts, eachCaseDescribesItself) {
    EXPECT_EQ(FinderTagError::pathUnrepresentable(QUrl(u"https://a.example/x y"_s)).description(),
              u"could not form a filesystem path for /x y"_s);
    EXPECT_EQ(FinderTagError::readFailed(EOPNOTSUPP).description(),
              u"getxattr failed: Operation not supported (errno 95)"_s);
    EXPECT_EQ(FinderTagError::writeFailed(EACCES).description(), u"setxattr failed: Permission denied (errno 13)"_s);
    EXPECT_EQ(FinderTagError::quotedLiteral(u"a\"b\\c\td\u0001"_s), u"\"a\\\"b\\\\c\\td\\u{1}\""_s);
}

} // namespace
} // namespace tolvan
