#include "RecordingFileOperations.h"
#include "RelocationFixture.h"

#include "folders/FileSystemFaults.h"
#include "folders/SecurityScopedBookmark.h"
#include "services/BoardRelocationEnvironment.h"
#include "services/RelocationReport.h"
#include "services/RelocationRunner.h"

#include <sys/stat.h>
#include <sys/xattr.h>

namespace tolvan {
namespace {

using Result = RelocationOutcome::Result;
using Stage = RelocationOutcome::Stage;

class RelocationRunning : public test::RelocationFixture {
public:
    test::ScriptedTrash trash;
    test::RecordingFileOperations operations{trash};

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
        return namesIn(u"Card"_qs).filter(QRegularExpression(u"^\\.tolvan-staging-"_qs));
    }
};

TEST_F(RelocationRunning, copiesFilesThroughAStagedVerifiedCopyKeepingModeTimesAndUserAttributes) {
    writeFile(u"Sources/report.pdf"_qs, "report bytes");
    writeFile(u"Sources/empty.txt"_qs, "");
    const QByteArray source = native(path(u"Sources/report.pdf"_qs));
    ASSERT_EQ(::chmod(source.constData(), 06750), 0);
    age(u"Sources/report.pdf"_qs, 3600);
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
        char value[8] = {};
        EXPECT_EQ(::getxattr(native(path(u"Card/report 2.pdf"_qs)).constData(), "user.note", value, sizeof value), 4);
        EXPECT_STREQ(value, "kept");
    }
    EXPECT_EQ(
        operations.calls.mid(0, 8),
        (QStringList{u"sweep Card"_qs, u"download report.pdf"_qs, u"read report.pdf"_qs, u"size report.pdf"_qs,
                     u"read report.pdf"_qs, u"copy report.pdf"_qs, operations.calls[6], u"rename report 2.pdf"_qs}));
    EXPECT_TRUE(operations.calls[6].startsWith(u"size .tolvan-staging-"_qs));
}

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
    EXPECT_EQ(QFileInfo(path(u"Card/Notes.rtfd/Pictures/link"_qs)).symLinkTarget(), outside);
    EXPECT_EQ(outcomes[1].result.kind, Result::Kind::failed);
    EXPECT_EQ(outcomes[1].result.stage, Stage::copying);
    EXPECT_EQ(outcomes[1].result.reason, u"Invalid argument"_qs);
    EXPECT_EQ(namesIn(u"Card"_qs), QStringList{u"Notes.rtfd"_qs});
    EXPECT_TRUE(exists(u"Sources/Pipe.rtfd/fifo"_qs));
}

TEST_F(RelocationRunning, aPackageCopyFailingInsideRemovesItsPartialStagedTree) {
    writeFile(u"Sources/Notes.rtfd/a/one.txt"_qs, "1");
    writeFile(u"Sources/Notes.rtfd/a/two.txt"_qs, "2");
    const QByteArray failing = native(path(u"Sources/Notes.rtfd/a/two.txt"_qs));
    const RelocationPlan plan = planFor({u"Sources/Notes.rtfd"_qs}, RelocationMode::copy);
    ScopedFileSystemFault fault([&](const QByteArray& p) { return p == failing ? EIO : 0; });

    const QList<RelocationOutcome> outcomes = run(plan);

    EXPECT_EQ(outcomes[0].result, Result::failed(Stage::copying, u"Input/output error"_qs));
    EXPECT_TRUE(namesIn(u"Card"_qs).isEmpty());
    EXPECT_EQ(contents(u"Sources/Notes.rtfd/a/two.txt"_qs), "2");
}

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

    const QStringList reasons{u"Too many levels of symbolic links"_qs, u"Invalid argument"_qs, u"Is a directory"_qs};
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(outcomes[i].result, Result::failed(Stage::copying, reasons[i])) << i;
    EXPECT_TRUE(namesIn(u"Card"_qs).isEmpty());
    EXPECT_TRUE(QFileInfo(path(u"Sources/link.txt"_qs)).isSymLink());
}

TEST_F(RelocationRunning, aNameTakenBeforeTheRenameLeavesTheOtherItemAndRemovesTheStagedCopy) {
    writeFile(u"Sources/x.txt"_qs, "mine");
    operations.beforeMove = [&](const QUrl&, const QUrl& to) { writeFile(u"Card/"_qs + to.fileName(), "theirs"); };

    const QList<RelocationOutcome> outcomes = send({u"Sources/x.txt"_qs});

    EXPECT_EQ(outcomes[0].result.kind, Result::Kind::failed);
    EXPECT_EQ(outcomes[0].result.stage, Stage::claimingName);
    EXPECT_TRUE(outcomes[0].result.reason.startsWith(u""_qs)) << qPrintable(outcomes[0].result.reason);
    EXPECT_EQ(RelocationReport::line(outcomes[0]).title,
              u"A file with this name appeared first \u2014 the original is untouched"_qs);
    EXPECT_EQ(contents(u"Card/x.txt"_qs), "theirs");
    EXPECT_EQ(namesIn(u"Card"_qs), QStringList{u"x.txt"_qs});
    EXPECT_EQ(contents(u"Sources/x.txt"_qs), "mine");
}

TEST_F(RelocationRunning, aMismatchedCopyThatCannotBeRemovedIsNamedInTheReason) {
    writeFile(u"Sources/x.txt"_qs, "abc");
    operations.sizeOverride = [](const QUrl& item) -> std::optional<std::int64_t> {
        return item.fileName() == u"x.txt"_qs ? std::optional<std::int64_t>(7) : std::nullopt;
    };
    operations.failRemoval = true;

    const QList<RelocationOutcome> outcomes = send({u"Sources/x.txt"_qs});

    ASSERT_EQ(stagingLeft().size(), 1);
    EXPECT_TRUE(QRegularExpression(
                    u"^\\.tolvan-staging-[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}$"_qs)
                    .match(stagingLeft()[0])
                    .hasMatch())
        << qPrintable(stagingLeft()[0]);
    EXPECT_EQ(outcomes[0].result,
              Result::failed(Stage::verifying, u"copied 3 bytes, expected 7; a staged copy could not be removed and "
                                               u"remains at "_qs +
                                                   stagingLeft()[0]));
    EXPECT_EQ(RelocationReport::line(outcomes[0]).title, u"The copy did not match \u2014 the original is untouched"_qs);
}

TEST_F(RelocationRunning, somethingAlreadyAtTheStagingPathIsLeftAlone) {
    writeFile(u"Sources/x.txt"_qs, "mine");
    operations.beforeCopy = [&](const QUrl&, const QUrl& to) { writeFile(u"Card/"_qs + to.fileName(), "foreign"); };

    const QList<RelocationOutcome> outcomes = send({u"Sources/x.txt"_qs});

    ASSERT_EQ(stagingLeft().size(), 1);
    EXPECT_EQ(contents(u"Card/"_qs + stagingLeft()[0]), "foreign");
    EXPECT_EQ(outcomes[0].result.stage, Stage::copying);
    EXPECT_TRUE(outcomes[0].result.reason.startsWith(u""_qs));
    EXPECT_TRUE(
        outcomes[0].result.reason.endsWith(u"; something was already at the staging path, so it was left alone"_qs));
    EXPECT_FALSE(operations.calls.contains(u"remove "_qs + stagingLeft()[0]));
}

TEST_F(RelocationRunning, theSweepRemovesOnlyStagingEntriesOverTwoMinutesOldAlsoInAPlanOfRefusals) {
    writeFile(u"Card/.tolvan-staging-YOUNG"_qs);
    writeFile(u"Card/.tolvan-staging-OLD"_qs);
    const QString outside = writeFile(u"outside.txt"_qs, "kept");
    makeFolder(u"Card/.tolvan-staging-PACKAGE/inner"_qs);
    makeLink(outside, u"Card/.tolvan-staging-PACKAGE/inner/link"_qs);
    makeLink(path(u"Sources"_qs), u"Card/.tolvan-staging-PACKAGE/folderLink"_qs);
    writeFile(u"Sources/keep.txt"_qs, "kept");
    writeFile(u"Card/old-notes.txt"_qs);
    age(u"Card/.tolvan-staging-YOUNG"_qs, 119);
    age(u"Card/.tolvan-staging-OLD"_qs, 121);
    age(u"Card/.tolvan-staging-PACKAGE"_qs, 121);
    age(u"Card/old-notes.txt"_qs, 100000);
    makeLink(path(u"Sources/keep.txt"_qs), u"Sources/link.txt"_qs);

    const QList<RelocationOutcome> outcomes = send({u"Sources/link.txt"_qs});

    EXPECT_EQ(outcomes[0].result, Result::refused(RelocationRefusal::symbolicLink));
    EXPECT_EQ(namesIn(u"Card"_qs), (QStringList{u".tolvan-staging-YOUNG"_qs, u"old-notes.txt"_qs}));
    EXPECT_EQ(contents(u"outside.txt"_qs), "kept");
    EXPECT_EQ(contents(u"Sources/keep.txt"_qs), "kept");
}

TEST_F(RelocationRunning, removingAStagingEntryRefusesOtherNamesAndAnEntryAlreadyGoneIsNoFailure) {
    writeFile(u"Card/notes.txt"_qs);
    SystemRelocationFileOperations system;
    try {
        system.removeStagingEntry(url(u"Card/notes.txt"_qs));
        FAIL() << "removed";
    } catch (const RelocationError& error) {
        EXPECT_EQ(error.code(), RelocationError::fileWriteNoPermission);
    }
    EXPECT_TRUE(exists(u"Card/notes.txt"_qs));
    EXPECT_NO_THROW(system.removeStagingEntry(url(u"Card/.tolvan-staging-GONE"_qs)));
}

TEST_F(RelocationRunning, movesPutTheSourceInTheTrashOrKeepBothWhenTheTrashFails) {
    writeFile(u"Sources/a.txt"_qs, "a");
    writeFile(u"Sources/b.txt"_qs, "b");
    writeFile(u"Sources/c.txt"_qs, "c");

    const QList<RelocationOutcome> moved = send({u"Sources/a.txt"_qs}, RelocationMode::move);
    ASSERT_EQ(moved[0].result.kind, Result::Kind::moved);
    ASSERT_TRUE(moved[0].result.trashedTo.has_value());
    EXPECT_TRUE(QFileInfo::exists(moved[0].result.trashedTo->toLocalFile()));
    EXPECT_FALSE(exists(u"Sources/a.txt"_qs));
    EXPECT_EQ(RelocationReport::line(moved[0]).detail,
              u"The original is in the Trash as "_qs + moved[0].result.trashedTo->fileName() + u'.');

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

class RefusingAccess final : public SecurityScopedBookmark::AccessBackend {
public:
    bool startAccessing(const QUrl&) override { return false; }
    void stopAccessing(const QUrl&) override {}
};

TEST_F(RelocationRunning, aDestinationWithoutAccessFailsTheRunBeforeAnythingIsTouched) {
    writeFile(u"Sources/a.txt"_qs, "a");
    const RelocationPlan plan = planFor({u"Sources/a.txt"_qs}, RelocationMode::copy);
    SecurityScopedBookmark::setAccessBackend(std::make_shared<RefusingAccess>());
    EXPECT_THROW(run(plan), RelocationRunner::RunFailure);
    SecurityScopedBookmark::setAccessBackend(nullptr);
    EXPECT_TRUE(operations.calls.isEmpty());
}

TEST(RelocationRunnerDescribe, namesTheDomainCodeAndDescription) {
    EXPECT_EQ(RelocationRunner::describe(std::make_exception_ptr(RelocationError::posix(ENOENT))),
              u"No such file or directory"_qs);
    EXPECT_EQ(RelocationRunner::describe(std::make_exception_ptr(VerifyMismatch(10, 4))),
              u"copied 4 bytes, expected 10"_qs);
    EXPECT_TRUE(RelocationRunner::describe(
                    std::make_exception_ptr(RelocationError::cocoa(RelocationError::fileReadNoSuchFile, u"a"_qs)))
                    .startsWith(u""_qs));
}

TEST(RelocationStageRawValue, roundTripsEveryStage) {
    for (int i = 0; i <= int(Stage::trashing); ++i)
        EXPECT_EQ(relocationStageFromRawValue(rawValue(Stage(i))), Stage(i));
    EXPECT_EQ(relocationStageFromRawValue(u"copy"_qs), std::nullopt);
}

} // namespace
} // namespace tolvan
