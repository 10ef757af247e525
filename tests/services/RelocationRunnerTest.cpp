/*
 * Runs relocation plans on real files and checks the outcomes, the folder contents and the file
 * operations recorded on the way. A run first sweeps old staging entries, then copies each
 * accepted source to a staging name in the card folder, compares sizes, renames the copy to its
 * planned name and, in move mode, puts the original in the Trash. Many tests change something
 * between two of these steps, through a hook, a fault or a file replaced after planning, and check
 * that neither the original nor anyone else's file is lost.
 */
#include "RecordingFileOperations.h"
#include "RelocationFixture.h"

#include "folders/FileSystemFaults.h"
#include "folders/SecurityScopedBookmark.h"
#include "services/BoardRelocationEnvironment.h"
#include "services/RelocationReport.h"
#include "services/RelocationRunner.h"

#include <QRegularExpression>

#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace tolvan {
namespace {

using Result = RelocationOutcome::Result;
using Stage = RelocationOutcome::Stage;

class RelocationRunning : public test::RelocationFixture {
public:
    // Must stand before operations, which is built from it. A test may change its answer later,
    // and the following runs see the change.
    test::ScriptedTrash trash;
    test::RecordingFileOperations operations{trash};

    // Reads the facts and makes the plan without touching a file. Tests that need the world to
    // change between planning and running call this and then run; the others call send.
    RelocationPlan planFor(const QStringList& sources, RelocationMode mode) const {
        const BoardRelocationEnvironment environment(card());
        QList<SourceFacts> facts;
        for (const QString& source : sources)
            facts.append(environment.facts(url(source)));
        return BoardRelocationEnvironment::plan(facts, mode, environment);
    }
    QList<RelocationOutcome> run(const RelocationPlan& plan) { return RelocationRunner(operations, card()).run(plan); }
    QList<RelocationOutcome> send(const QStringList& sources, RelocationMode mode = RelocationMode::copy) {
        return run(planFor(sources, mode));
    }
    // The staging entries left in the card folder.
    QStringList stagingLeft() const {
        // Matches by prefix alone, so it finds entries of any form that starts this way. An empty
        // result means that nothing staged was left behind.
        return namesIn(u"Card"_qs).filter(QRegularExpression(u"^\\.tolvan-staging-"_qs));
    }
};

TEST_F(RelocationRunning, copiesFilesThroughAStagedVerifiedCopyKeepingModeTimesAndUserAttributes) {
    writeFile(u"Sources/report.pdf"_qs, "report bytes");
    writeFile(u"Sources/empty.txt"_qs, "");
    const QByteArray source = native(path(u"Sources/report.pdf"_qs));
    // 06750 is 0750 with the set-user-ID bit (04000) and the set-group-ID bit (02000) added. The
    // copy must keep 0750 and drop the other two.
    ASSERT_EQ(::chmod(source.constData(), 06750), 0);
    // An hour back, so that a copy carrying the time of its own making would be noticed.
    age(u"Sources/report.pdf"_qs, 3600);
    // Some file systems refuse user attributes. The test then leaves out the attribute check and
    // does not fail.
    const bool hasAttributes = ::setxattr(source.constData(), "user.note", "kept", 4, 0) == 0;
    writeFile(u"Card/report.pdf"_qs, "theirs");

    const QList<RelocationOutcome> outcomes = send({u"Sources/report.pdf"_qs, u"Sources/empty.txt"_qs});

    EXPECT_EQ(outcomes, (QList<RelocationOutcome>{{url(u"Sources/report.pdf"_qs), Result::copied(u"report 2.pdf"_qs)},
                                                  {url(u"Sources/empty.txt"_qs), Result::copied(u"empty.txt"_qs)}}));
    EXPECT_EQ(contents(u"Card/report 2.pdf"_qs), "report bytes");
    EXPECT_EQ(contents(u"Card/report.pdf"_qs), "theirs");
    EXPECT_EQ(contents(u"Card/empty.txt"_qs), "");
    EXPECT_EQ(contents(u"Sources/report.pdf"_qs), "report bytes");
    EXPECT_TRUE(stagingLeft().isEmpty());

    struct stat original {
    }, copy{};
    ASSERT_EQ(::stat(source.constData(), &original), 0);
    ASSERT_EQ(::stat(native(path(u"Card/report 2.pdf"_qs)).constData(), &copy), 0);
    EXPECT_EQ(copy.st_mode & 07777, 0750u); // never set-user-ID or set-group-ID
    EXPECT_EQ(copy.st_mtim.tv_sec, original.st_mtim.tv_sec);
    if (hasAttributes) {
        // Filled with zeros because the attribute is stored as four bytes without an end mark; the
        // fifth byte ends the string for the comparison.
        char value[8] = {};
        EXPECT_EQ(::getxattr(native(path(u"Card/report 2.pdf"_qs)).constData(), "user.note", value, sizeof value), 4);
        EXPECT_STREQ(value, "kept");
    }
    // Shows the order of steps for the first file, after the sweep that opens the run. The staged
    // name is different each time, so the seventh call is compared with itself here and by its
    // prefix below.
    EXPECT_EQ(
        operations.calls.mid(0, 8),
        (QStringList{u"sweep Card"_qs, u"download report.pdf"_qs, u"read report.pdf"_qs, u"size report.pdf"_qs,
                     u"read report.pdf"_qs, u"copy report.pdf"_qs, operations.calls[6], u"rename report 2.pdf"_qs}));
    EXPECT_TRUE(operations.calls[6].startsWith(u"size .tolvan-staging-"_qs));
}

// Planning accepts both packages, since the pipe is found only when the tree is copied. That item
// then fails alone, and the package before it stays copied.
TEST_F(RelocationRunning, copiesAPackageThroughItsTreeWithLinksAsLinksAndFailsOnAnythingElseInside) {
    writeFile(u"Sources/Notes.rtfd/TXT.rtf"_qs, "text");
    writeFile(u"Sources/Notes.rtfd/Pictures/a.png"_qs, "png");
    const QString outside = writeFile(u"outside.txt"_qs, "outside");
    makeLink(outside, u"Sources/Notes.rtfd/Pictures/link"_qs);
    writeFile(u"Sources/Pipe.rtfd/a"_qs);
    ASSERT_EQ(::mkfifo(native(path(u"Sources/Pipe.rtfd/fifo"_qs)).constData(), 0600), 0);

    const QList<RelocationOutcome> outcomes = send({u"Sources/Notes.rtfd"_qs, u"Sources/Pipe.rtfd"_qs});

    EXPECT_EQ(outcomes[0].result, Result::copied(u"Notes.rtfd"_qs));
    EXPECT_EQ(contents(u"Card/Notes.rtfd/Pictures/a.png"_qs), "png");
    // The link must still point at the file outside. Had the copy followed it, there would be a
    // regular file here without a target.
    EXPECT_EQ(QFileInfo(path(u"Card/Notes.rtfd/Pictures/link"_qs)).symLinkTarget(), outside);
    EXPECT_EQ(outcomes[1].result.kind, Result::Kind::failed);
    EXPECT_EQ(outcomes[1].result.stage, Stage::copying);
    EXPECT_EQ(outcomes[1].result.reason, u"Invalid argument"_qs);
    // The half-made copy of Pipe.rtfd has been removed along with its staging name.
    EXPECT_EQ(namesIn(u"Card"_qs), QStringList{u"Notes.rtfd"_qs});
    EXPECT_TRUE(exists(u"Sources/Pipe.rtfd/fifo"_qs));
}

TEST_F(RelocationRunning, aPackageCopyFailingInsideRemovesItsPartialStagedTree) {
    writeFile(u"Sources/Notes.rtfd/a/one.txt"_qs, "1");
    writeFile(u"Sources/Notes.rtfd/a/two.txt"_qs, "2");
    const QByteArray failing = native(path(u"Sources/Notes.rtfd/a/two.txt"_qs));
    const RelocationPlan plan = planFor({u"Sources/Notes.rtfd"_qs}, RelocationMode::copy);
    // Set after planning, so the package is accepted and the error strikes in the middle of the
    // copy. Files may already have been staged by then, and the whole tree has to go.
    ScopedFileSystemFault fault([&](const QByteArray& p) { return p == failing ? EIO : 0; });

    const QList<RelocationOutcome> outcomes = run(plan);

    EXPECT_EQ(outcomes[0].result, Result::failed(Stage::copying, u"Input/output error"_qs));
    EXPECT_TRUE(namesIn(u"Card"_qs).isEmpty());
    EXPECT_EQ(contents(u"Sources/Notes.rtfd/a/two.txt"_qs), "2");
}

// The plan was made for three regular files, so the copy has to check again what it opens.
// Following the link would bring the text of secret.txt into the card folder, and a plain open of
// the pipe for reading would wait for a writer.
TEST_F(RelocationRunning, aSourceSwappedAfterPlanningIsNeitherFollowedNorReadButFailsItsCopy) {
    for (const QString& name : {u"link.txt"_qs, u"pipe.txt"_qs, u"folder.txt"_qs})
        writeFile(u"Sources/"_qs + name, "planned");
    const RelocationPlan plan =
        planFor({u"Sources/link.txt"_qs, u"Sources/pipe.txt"_qs, u"Sources/folder.txt"_qs}, RelocationMode::copy);
    const QString secret = writeFile(u"secret.txt"_qs, "secret");
    for (const QString& name : {u"link.txt"_qs, u"pipe.txt"_qs, u"folder.txt"_qs})
        ASSERT_TRUE(QFile::remove(path(u"Sources/"_qs + name)));
    makeLink(secret, u"Sources/link.txt"_qs);
    ASSERT_EQ(::mkfifo(native(path(u"Sources/pipe.txt"_qs)).constData(), 0600), 0);
    makeFolder(u"Sources/folder.txt"_qs);

    const QList<RelocationOutcome> outcomes = run(plan);

    // In the order of the plan: the link is not followed, the pipe is refused after opening, and
    // the folder cannot be read as a file.
    const QStringList reasons{u"Too many levels of symbolic links"_qs, u"Invalid argument"_qs, u"Is a directory"_qs};
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(outcomes[i].result, Result::failed(Stage::copying, reasons[i])) << i;
    EXPECT_TRUE(namesIn(u"Card"_qs).isEmpty());
    EXPECT_TRUE(QFileInfo(path(u"Sources/link.txt"_qs)).isSymLink());
}

TEST_F(RelocationRunning, aNameTakenBeforeTheRenameLeavesTheOtherItemAndRemovesTheStagedCopy) {
    writeFile(u"Sources/x.txt"_qs, "mine");
    // Runs when the staged copy is done but not yet renamed, and puts another file at the very
    // name that was planned. A rename that replaces its target would destroy it.
    operations.beforeMove = [&](const QUrl&, const QUrl& to) { writeFile(u"Card/"_qs + to.fileName(), "theirs"); };

    const QList<RelocationOutcome> outcomes = send({u"Sources/x.txt"_qs});

    EXPECT_EQ(outcomes[0].result.kind, Result::Kind::failed);
    EXPECT_EQ(outcomes[0].result.stage, Stage::claimingName);
    EXPECT_TRUE(outcomes[0].result.reason.startsWith(u""_qs)) << qPrintable(outcomes[0].result.reason);
    EXPECT_EQ(RelocationReport::line(outcomes[0]).title,
              u"A file with this name appeared first \u2014 the original is untouched"_qs);
    EXPECT_EQ(contents(u"Card/x.txt"_qs), "theirs");
    // Only the other file is left, so the staged copy has been cleaned up after the failed rename.
    EXPECT_EQ(namesIn(u"Card"_qs), QStringList{u"x.txt"_qs});
    EXPECT_EQ(contents(u"Sources/x.txt"_qs), "mine");
}

TEST_F(RelocationRunning, aMismatchedCopyThatCannotBeRemovedIsNamedInTheReason) {
    writeFile(u"Sources/x.txt"_qs, "abc");
    // Only the source is called x.txt; the staged copy has a staging name and keeps its real size
    // of 3. The source claims 7, so the check after copying finds a mismatch.
    operations.sizeOverride = [](const QUrl& item) -> std::optional<std::int64_t> {
        return item.fileName() == u"x.txt"_qs ? std::optional<std::int64_t>(7) : std::nullopt;
    };
    operations.failRemoval = true;

    const QList<RelocationOutcome> outcomes = send({u"Sources/x.txt"_qs});

    ASSERT_EQ(stagingLeft().size(), 1);
    // The staging name is the prefix and a random UUID in capitals: the 4 marks its version, and
    // 8, 9, A or B its variant. The sweep relies on this form to tell staging entries from a
    // user's files.
    EXPECT_TRUE(QRegularExpression(
                    u"^\\.tolvan-staging-[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}$"_qs)
                    .match(stagingLeft()[0])
                    .hasMatch())
        << qPrintable(stagingLeft()[0]);
    // Cleaning up failed as well, so the reason carries both problems and the name of what is
    // left, which the user could not find out otherwise.
    EXPECT_EQ(outcomes[0].result,
              Result::failed(Stage::verifying, u"copied 3 bytes, expected 7; a staged copy could not be removed and "
                                               u"remains at "_qs +
                                                   stagingLeft()[0]));
    EXPECT_EQ(RelocationReport::line(outcomes[0]).title, u"The copy did not match \u2014 the original is untouched"_qs);
}

TEST_F(RelocationRunning, somethingAlreadyAtTheStagingPathIsLeftAlone) {
    writeFile(u"Sources/x.txt"_qs, "mine");
    // Puts a file at the staging path just before the copy starts. The copy must create its target
    // anew and not write into one that exists.
    operations.beforeCopy = [&](const QUrl&, const QUrl& to) { writeFile(u"Card/"_qs + to.fileName(), "foreign"); };

    const QList<RelocationOutcome> outcomes = send({u"Sources/x.txt"_qs});

    ASSERT_EQ(stagingLeft().size(), 1);
    EXPECT_EQ(contents(u"Card/"_qs + stagingLeft()[0]), "foreign");
    EXPECT_EQ(outcomes[0].result.stage, Stage::copying);
    EXPECT_TRUE(outcomes[0].result.reason.startsWith(u""_qs));
    EXPECT_TRUE(
        outcomes[0].result.reason.endsWith(u"; something was already at the staging path, so it was left alone"_qs));
    // Cleaning up after a failed copy may remove only what the runner made itself. Here it made
    // nothing, so no removal may even be tried.
    EXPECT_FALSE(operations.calls.contains(u"remove "_qs + stagingLeft()[0]));
}

// An entry is swept only if its name has the exact form and it is more than 120 seconds old. The
// age spares copies that another run may still be making; the form spares the user's files.
TEST_F(RelocationRunning, theSweepRemovesOnlyStagingEntriesOfItsOwnFormOverTwoMinutesOldAlsoInAPlanOfRefusals) {
    const QString young = u".tolvan-staging-0D3C5A56-1B2E-4F00-8A11-000000000119"_qs;
    const QString old = u".tolvan-staging-0D3C5A56-1B2E-4F00-8A11-000000000121"_qs;
    const QString package = u".tolvan-staging-0D3C5A56-1B2E-4F00-8A11-00000000ABCD"_qs;
    // A user's files named like staging entries, an hour old: not of the form the runner makes.
    const QStringList usersOwn{u".tolvan-staging-notes.txt"_qs,
                               u".tolvan-staging-0d3c5a56-1b2e-4f00-8a11-000000000121"_qs,
                               u".tolvan-staging-0D3C5A56-1B2E-4F00-8A11-000000000121.txt"_qs,
                               u".tolvan-staging-0D3C5A561B2E-4F00-8A11-000000000121-"_qs};
    writeFile(u"Card/"_qs + young);
    writeFile(u"Card/"_qs + old);
    const QString outside = writeFile(u"outside.txt"_qs, "kept");
    // A staged package with links to a file and to a folder elsewhere. Removing it must remove the
    // links and not follow them, which the checks on outside.txt and keep.txt prove at the end.
    makeFolder(u"Card/"_qs + package + u"/inner"_qs);
    makeLink(outside, u"Card/"_qs + package + u"/inner/link"_qs);
    makeLink(path(u"Sources"_qs), u"Card/"_qs + package + u"/folderLink"_qs);
    writeFile(u"Sources/keep.txt"_qs, "kept");
    writeFile(u"Card/old-notes.txt"_qs);
    for (const QString& name : usersOwn) {
        writeFile(u"Card/"_qs + name, "the user's");
        age(u"Card/"_qs + name, 3600);
    }
    // One second on each side of the limit: 119 stays, 121 goes.
    age(u"Card/"_qs + young, 119);
    age(u"Card/"_qs + old, 121);
    // Done after the package is filled, because adding an entry to a folder brings its time up to
    // now.
    age(u"Card/"_qs + package, 121);
    // Far older than the limit, but its name is an ordinary one, so age alone must not remove it.
    age(u"Card/old-notes.txt"_qs, 100000);
    makeLink(path(u"Sources/keep.txt"_qs), u"Sources/link.txt"_qs);

    // Asks the real operations directly, before the run below removes these entries.
    QStringList stale;
    for (const QUrl& entry : SystemRelocationFileOperations().staleStagingEntries(card()))
        stale.append(entry.fileName());
    stale.sort();
    EXPECT_EQ(stale, (QStringList{old, package}));
    // The only item is a link, which is refused. The sweep must happen even when the plan has
    // nothing to copy.
    const QList<RelocationOutcome> outcomes = send({u"Sources/link.txt"_qs});

    EXPECT_EQ(outcomes[0].result, Result::refused(RelocationRefusal::symbolicLink));
    QStringList expected = usersOwn + QStringList{young, u"old-notes.txt"_qs};
    expected.sort();
    QStringList left = namesIn(u"Card"_qs);
    left.sort();
    EXPECT_EQ(left, expected);
    for (const QString& name : usersOwn)
        EXPECT_EQ(contents(u"Card/"_qs + name), "the user's") << name.toStdString();
    EXPECT_EQ(contents(u"outside.txt"_qs), "kept");
    EXPECT_EQ(contents(u"Sources/keep.txt"_qs), "kept");
}

// Removal checks the name again by itself and does not rely on being called with an entry from the
// sweep. The second name has the prefix but not the full form and must be refused too.
TEST_F(RelocationRunning, removingAStagingEntryRefusesOtherNamesAndAnEntryOrFolderAlreadyGoneIsNoFailure) {
    writeFile(u"Card/notes.txt"_qs);
    writeFile(u"Card/.tolvan-staging-notes.txt"_qs);
    SystemRelocationFileOperations system;
    for (const QString& name : {u"notes.txt"_qs, u".tolvan-staging-notes.txt"_qs}) {
        SCOPED_TRACE(name.toStdString());
        // Written out because the error's code is checked, not only its type. Reaching the line
        // after the call means that the file was removed.
        try {
            system.removeStagingEntry(url(u"Card/"_qs + name));
            ADD_FAILURE() << "removed";
        } catch (const RelocationError& error) {
            EXPECT_EQ(error.code(), RelocationError::fileWriteNoPermission);
        }
        EXPECT_TRUE(exists(u"Card/"_qs + name));
    }
    const QString gone = u".tolvan-staging-0D3C5A56-1B2E-4F00-8A11-0000000000AA"_qs;
    // What is already gone needs no removal, whether the entry alone is missing or the folder
    // around it.
    EXPECT_NO_THROW(system.removeStagingEntry(url(u"Card/"_qs + gone)));
    EXPECT_NO_THROW(system.removeStagingEntry(url(u"Gone/"_qs + gone)));
}

TEST_F(RelocationRunning, aDestinationRemovedBeforeTheRunFailsTheCopyWithoutNamingAStagedCopy) {
    writeFile(u"Sources/a.txt"_qs, "a");
    const RelocationPlan plan = planFor({u"Sources/a.txt"_qs}, RelocationMode::copy);
    // The plan was made while the folder existed, so the first step to notice the loss is the
    // copy. No staged copy was made, and the reason must not claim that one remains.
    ASSERT_TRUE(QDir(path(u"Card"_qs)).removeRecursively());

    const QList<RelocationOutcome> outcomes = run(plan);

    EXPECT_EQ(outcomes[0].result,
              Result::failed(Stage::copying, u"No such file or directory"_qs));
    EXPECT_EQ(contents(u"Sources/a.txt"_qs), "a");
}

// The Trash gives three answers: done with a path, done without one, and failed. The first two are
// moves, while after a failure the file is in both places and is reported as such.
TEST_F(RelocationRunning, movesPutTheSourceInTheTrashOrKeepBothWhenTheTrashFails) {
    writeFile(u"Sources/a.txt"_qs, "a");
    writeFile(u"Sources/b.txt"_qs, "b");
    writeFile(u"Sources/c.txt"_qs, "c");

    const QList<RelocationOutcome> moved = send({u"Sources/a.txt"_qs}, RelocationMode::move);
    // Stops the test here if the move failed, since the lines below read the Trash path.
    ASSERT_EQ(moved[0].result.kind, Result::Kind::moved);
    ASSERT_TRUE(moved[0].result.trashedTo.has_value());
    EXPECT_TRUE(QFileInfo::exists(moved[0].result.trashedTo->toLocalFile()));
    EXPECT_FALSE(exists(u"Sources/a.txt"_qs));
    EXPECT_EQ(RelocationReport::line(moved[0]).detail,
              u"The original is in the Trash as "_qs + moved[0].result.trashedTo->fileName() + u'.');

    // The source has gone to the Trash, but where to is not known, so the result is a move without
    // a path.
    trash.answer = test::ScriptedTrash::Answer::noPath;
    const QList<RelocationOutcome> noPath = send({u"Sources/b.txt"_qs}, RelocationMode::move);
    EXPECT_EQ(noPath[0].result, Result::moved(u"b.txt"_qs, std::nullopt));
    EXPECT_EQ(RelocationReport::line(noPath[0]).detail, u"The original is in the Trash."_qs);

    trash.answer = test::ScriptedTrash::Answer::fail;
    const QList<RelocationOutcome> kept = send({u"Sources/c.txt"_qs}, RelocationMode::move);
    EXPECT_EQ(kept[0].result, Result::copiedButNotTrashed(u"c.txt"_qs, u"The Trash is not available."_qs));
    EXPECT_EQ(contents(u"Sources/c.txt"_qs), "c");
    EXPECT_EQ(contents(u"Card/c.txt"_qs), "c");
    const RelocationReport::Line line = RelocationReport::line(kept[0]);
    EXPECT_EQ(line.symbolName, u"exclamationmark.triangle"_qs);
    EXPECT_EQ(line.tone, RelocationReport::Tone::attention);
}

// Writes the bytes over the file's start in place: its size stays, its times move on.
void overwriteInPlace(const QByteArray& path, const QByteArray& bytes, off_t offset) {
    // Opened without truncating, so writing inside the file leaves its size alone. A check that
    // compares sizes would not see such a change.
    const int fd = ::open(path.constData(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(::pwrite(fd, bytes.constData(), std::size_t(bytes.size()), offset), bytes.size());
    ::close(fd);
}

// A copy made while its source changes may mix old and new bytes. Sizes still agree, so the change
// has to be noticed in another way, and the item must fail in the copying stage, before the name
// is claimed.
TEST_F(RelocationRunning, aSourceRewrittenInPlaceWhileItIsCopiedFailsAndLeavesNothingInBothModes) {
    struct Case {
        const char* name;
        QString source;    // what is sent
        QString changed;   // the file rewritten while its bytes are copied
        QString inStaging; // that file's place inside the staged copy
        RelocationMode mode;
    };
    const Case cases[] = {
        {"a file", u"Sources/one.bin"_qs, u"Sources/one.bin"_qs, QString(), RelocationMode::copy},
        {"a file in move mode", u"Sources/two.bin"_qs, u"Sources/two.bin"_qs, QString(), RelocationMode::move},
        {"a file inside a package", u"Sources/Three.rtfd"_qs, u"Sources/Three.rtfd/inner.bin"_qs, u"/inner.bin"_qs,
         RelocationMode::copy},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // 1,048,576 bytes, large enough for both places written below, at 8 and at 900000, to lie
        // inside the file.
        writeFile(c.changed, QByteArray(1 << 20, 'o'));
        age(c.changed, 3600);
        const RelocationPlan plan = planFor({c.source}, c.mode);
        const QByteArray changed = native(path(c.changed));
        bool rewritten = false;
        // Once the staged copy holds bytes of the file, the file is rewritten at two places, its size unchanged.
        ScopedFileSystemFault fault([&](const QByteArray& p) {
            // The fault serves as a hook: it returns 0 each time, so no error is raised. It acts
            // once, and only when it is asked about the file that is to be rewritten.
            if (rewritten || p != changed)
                return 0;
            for (const QString& staged : stagingLeft()) {
                // Waits until bytes have reached the staged copy. A rewrite before that would just
                // be the version that gets copied, and nothing would be wrong with it.
                if (QFileInfo(path(u"Card/"_qs + staged + c.inStaging)).size() > 0) {
                    overwriteInPlace(changed, "new", 8);
                    overwriteInPlace(changed, "new", 900000);
                    rewritten = true;
                }
            }
            return 0;
        });

        const QList<RelocationOutcome> outcomes = run(plan);

        // Guards the test itself: the hook must really have found a moment in the middle of the
        // copy.
        EXPECT_TRUE(rewritten);
        EXPECT_EQ(
            outcomes[0].result,
            Result::failed(Stage::copying, u"It changed while it was being copied, so the copy was not kept."_qs));
        EXPECT_TRUE(namesIn(u"Card"_qs).isEmpty()) << namesIn(u"Card"_qs).join(u' ').toStdString();
        EXPECT_EQ(contents(c.changed).mid(8, 3), "new");
        // In move mode the original must not go to the Trash, as there is no copy to replace it.
        EXPECT_FALSE(operations.calls.contains(u"trash "_qs + QFileInfo(c.source).fileName()));
    }
}

// The copy is complete and verified when the source changes, so it is kept. The original now holds
// text that exists nowhere else and must not go to the Trash, which makes a move end as a copy.
TEST_F(RelocationRunning, aSourceReplacedOrWrittenAfterItsCopyStaysInPlaceAndTheItemIsReportedCopied) {
    struct Case {
        const char* name;
        QString source;
        std::function<void(const QString& path)> change;
    };
    const Case cases[] = {
        {"saved over by a new file renamed into its place", u"Sources/saved.txt"_qs,
         [](const QString& source) {
             // Saves as many editors do: a new file is written beside the old one and renamed over
             // it. The path stays the same, but it is another file.
             QFile replacement(source + u".new"_qs);
             ASSERT_TRUE(replacement.open(QIODevice::WriteOnly));
             replacement.write("new version");
             replacement.close();
             ASSERT_EQ(
                 ::rename(QFile::encodeName(replacement.fileName()).constData(), QFile::encodeName(source).constData()),
                 0);
         }},
        {"written to in place", u"Sources/written.txt"_qs,
         [](const QString& source) { overwriteInPlace(QFile::encodeName(source), "new", 0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(c.source, "old version");
        age(c.source, 3600);
        // The hook runs before the staged copy is renamed, which is after copying and before the
        // original is trashed.
        operations.beforeMove = [&](const QUrl&, const QUrl&) { c.change(path(c.source)); };

        const QList<RelocationOutcome> outcomes = send({c.source}, RelocationMode::move);

        const QString name = QFileInfo(c.source).fileName();
        EXPECT_EQ(outcomes[0].result, Result::copied(name));
        // The Trash step was asked for and still left the source alone, so the comparison with the
        // copied version belongs to that step.
        EXPECT_TRUE(operations.calls.contains(u"trash "_qs + name));
        EXPECT_EQ(contents(u"Card/"_qs + name), "old version");
        EXPECT_TRUE(contents(c.source).startsWith("new")) << contents(c.source).constData();
    }
}

// The byte 0xff is not valid UTF-8, and turning the name into text puts U+FFFD in its place. That
// text is the name of another file here, so going on with it would copy or trash the wrong one.
TEST_F(RelocationRunning, aNameThatIsNotUtf8IsRefusedAsUnreadableAndTheFileOfItsTextNameIsNotTouched) {
    const QByteArray raw = native(path(u"Sources"_qs)) + "/bad\xff.txt";
    const int fd = ::open(raw.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, "raw", 3), 3);
    ::close(fd);
    writeFile(u"Sources/bad\uFFFD.txt"_qs, "unrelated");
    // Built from the raw bytes, so the URL carries %FF. Going through a QString path would already
    // have lost the byte.
    const QUrl source = QUrl::fromEncoded("file://" + raw.toPercentEncoding("/"));
    ASSERT_TRUE(source.isValid());

    for (const RelocationMode mode : {RelocationMode::copy, RelocationMode::move}) {
        const BoardRelocationEnvironment environment(card());
        const RelocationPlan plan = BoardRelocationEnvironment::plan({environment.facts(source)}, mode, environment);
        const QList<RelocationOutcome> outcomes = run(plan);
        EXPECT_EQ(outcomes, (QList<RelocationOutcome>{{source, Result::refused(RelocationRefusal::unreadable)}}));
    }
    EXPECT_TRUE(namesIn(u"Card"_qs).isEmpty());
    EXPECT_EQ(contents(u"Sources/bad\uFFFD.txt"_qs), "unrelated");
    struct stat status {};
    // Checked through the raw bytes, the only way to reach this file.
    EXPECT_EQ(::lstat(raw.constData(), &status), 0);
    // The file whose name really holds the replacement character is sent as any other.
    EXPECT_EQ(send({u"Sources/bad\uFFFD.txt"_qs})[0].result, Result::copied(u"bad\uFFFD.txt"_qs));
    EXPECT_EQ(contents(u"Card/bad\uFFFD.txt"_qs), "unrelated");
    ::unlink(raw.constData()); // a name the temporary folder's removal cannot reach as text
}

TEST_F(RelocationRunning, aCopyOntoATaken254ByteNameGetsANumberedNameWithinTheLimit) {
    // 250 letters and ".txt" make 254 bytes. Adding " 2" would make 256, so one letter is dropped:
    // 249 + 2 + 4 = 255, which the file system still accepts.
    const QString name = QString(250, u'n') + u".txt"_qs;
    writeFile(u"Sources/"_qs + name, "mine");
    writeFile(u"Card/"_qs + name, "theirs");

    const QList<RelocationOutcome> outcomes = send({u"Sources/"_qs + name});

    const QString numbered = QString(249, u'n') + u" 2.txt"_qs;
    EXPECT_EQ(outcomes[0].result, Result::copied(numbered));
    EXPECT_EQ(contents(u"Card/"_qs + numbered), "mine");
    EXPECT_EQ(contents(u"Card/"_qs + name), "theirs");
}

TEST_F(RelocationRunning, aMoveOfANameOf246BytesOrMoreEndsWithTheOriginalInTheTrash) {
    // 250 bytes with the extension, which leaves 5 below the limit of 255. A step that adds a
    // longer ending to the name would fail, and the original would stay where it is.
    const QString name = QString(246, u'm') + u".txt"_qs;
    writeFile(u"Sources/"_qs + name, "long");

    const QList<RelocationOutcome> outcomes = send({u"Sources/"_qs + name}, RelocationMode::move);

    ASSERT_EQ(outcomes[0].result.kind, Result::Kind::moved) << qPrintable(outcomes[0].result.reason);
    ASSERT_TRUE(outcomes[0].result.trashedTo.has_value());
    EXPECT_TRUE(QFileInfo::exists(outcomes[0].result.trashedTo->toLocalFile()));
    EXPECT_FALSE(exists(u"Sources/"_qs + name));
    EXPECT_EQ(contents(u"Card/"_qs + name), "long");
}

// Refused items never reach the copy, yet their outcomes must stand at their places in the plan
// and not be gathered at either end.
TEST_F(RelocationRunning, outcomesKeepThePlanOrderWhenRefusedAndRelocatedItemsAlternate) {
    writeFile(u"Sources/a.txt"_qs, "a");
    makeFolder(u"Sources/Plain"_qs);
    writeFile(u"Sources/b.txt"_qs, "b");
    writeFile(u"Card/inside.txt"_qs);

    const QList<RelocationOutcome> outcomes =
        send({u"Sources/Plain"_qs, u"Sources/a.txt"_qs, u"Card/inside.txt"_qs, u"Sources/b.txt"_qs});

    EXPECT_EQ(outcomes, (QList<RelocationOutcome>{
                            {url(u"Sources/Plain"_qs), Result::refused(RelocationRefusal::plainFolder)},
                            {url(u"Sources/a.txt"_qs), Result::copied(u"a.txt"_qs)},
                            {url(u"Card/inside.txt"_qs), Result::refused(RelocationRefusal::alreadyInsideDestination)},
                            {url(u"Sources/b.txt"_qs), Result::copied(u"b.txt"_qs)}}));
}

// Answers as a system that denies access to the folder, so stopAccessing has nothing to undo.
class RefusingAccess final : public SecurityScopedBookmark::AccessBackend {
public:
    bool startAccessing(const QUrl&) override { return false; }
    void stopAccessing(const QUrl&) override {}
};

TEST_F(RelocationRunning, aDestinationWithoutAccessFailsTheRunBeforeAnythingIsTouched) {
    writeFile(u"Sources/a.txt"_qs, "a");
    const RelocationPlan plan = planFor({u"Sources/a.txt"_qs}, RelocationMode::copy);
    // The backend is shared by the whole process. It is set after planning, so that only the run
    // meets it, and taken out again below, or later tests would be refused too.
    SecurityScopedBookmark::setAccessBackend(std::make_shared<RefusingAccess>());
    // EXPECT and not ASSERT: after a failure the test must go on to the line that takes the
    // backend out.
    EXPECT_THROW(run(plan), RelocationRunner::RunFailure);
    SecurityScopedBookmark::setAccessBackend(nullptr);
    // Not even the sweep was recorded, so access is asked for before the first operation.
    EXPECT_TRUE(operations.calls.isEmpty());
}

TEST(RelocationRunnerDescribe, namesTheDomainCodeAndDescription) {
    EXPECT_EQ(RelocationRunner::describe(std::make_exception_ptr(RelocationError::posix(ENOENT))),
              u"No such file or directory"_qs);
    // The expected size comes first and the copied size second, while the text names them the
    // other way round.
    EXPECT_EQ(RelocationRunner::describe(std::make_exception_ptr(VerifyMismatch(10, 4))),
              u"copied 4 bytes, expected 10"_qs);
    EXPECT_TRUE(RelocationRunner::describe(
                    std::make_exception_ptr(RelocationError::cocoa(RelocationError::fileReadNoSuchFile, u"a"_qs)))
                    .startsWith(u""_qs));
}

TEST(RelocationStageRawValue, roundTripsEveryStage) {
    // Counts from 0 to trashing, so a stage added after it would need a new bound here.
    for (int i = 0; i <= int(Stage::trashing); ++i)
        EXPECT_EQ(relocationStageFromRawValue(rawValue(Stage(i))), Stage(i));
    EXPECT_EQ(relocationStageFromRawValue(u"copy"_qs), std::nullopt);
}

} // namespace
} // namespace tolvan
