/*
 * Checks how NewCardFolder makes the folder of a new card. It tidies the typed name, finds the
 * root through its bookmark, tries the bare name and then numbered ones until one is free both on
 * disk and among the cards' paths, and returns the folder with a bookmark or throws a Failure. The
 * first tests take the rules for names, paths and error codes one by one. The later ones create
 * folders in a temporary root called Cards, inject faults where a certain errno is needed, and
 * also check what is left on disk.
 */
#include "folders/NewCardFolder.h"
#include "folders/BookmarkError.h"
#include "folders/FileSystemFaults.h"
#include "folders/SecurityScopedBookmark.h"

#include "FolderFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>

#include <atomic>
#include <cerrno>

#include <sys/stat.h>

namespace tolvan {
namespace {

using Failure = NewCardFolder::Failure;
using Kind = Failure::Kind;

// Hidden and system entries are included, so a dot file or a dangling link cannot escape the
// checks that nothing was made. The order is case-sensitive, which puts "Cards" before "ab".
QStringList entries(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

class NewCardFolderTest : public test::FolderFixture {
protected:
    void SetUp() override {
        FolderFixture::SetUp();
        m_cards = makeFolder(QStringLiteral("Cards"));
        // The folder has to exist before it can be bookmarked. Creation gets the root as this
        // bookmark and not as a path, which is how a renamed root can still be found.
        m_bookmark = SecurityScopedBookmark::create(QUrl::fromLocalFile(m_cards));
    }

    // Uses the real bookmark function and, by default, no paths held by cards. Tests that need
    // another bookmark or function call NewCardFolder::create() directly.
    NewCardFolder::Created create(const QString& typedName, const QSet<QString>& cardPaths = {}) {
        return NewCardFolder::create(typedName, m_bookmark, cardPaths, &SecurityScopedBookmark::create);
    }

    // The failure kind of a creation that must fail.
    Failure createFailure(const QString& typedName, const QSet<QString>& cardPaths = {}) {
        // Catches Failure alone; an exception of another type passes through and fails the test.
        try {
            create(typedName, cardPaths);
        } catch (const Failure& failure) {
            return failure;
        }
        // FAIL() cannot be used in a function that returns a value, so the failure is recorded
        // here and the line below only supplies something to return.
        ADD_FAILURE() << "no failure for " << typedName.toStdString();
        return Failure::couldNotCreate(QString());
    }

    QString m_cards;
    QByteArray m_bookmark;
};

// Name rules

TEST(NewCardFolderNames, SanitizingAndTrimming) {
    struct Case {
        const char* label;
        QString typed;
        std::optional<QString> expected;
    };
    const QList<Case> cases = {
        {"outer full stops go", QStringLiteral("..Report.."), QStringLiteral("Report")},
        {"outer blanks and line breaks go", QStringLiteral(" \t\nReport \u3000"), QStringLiteral("Report")},
        {"a U+FEFF after the blanks stays", QStringLiteral(" \uFEFFReport"), QStringLiteral("\uFEFFReport")},
        {"slashes and colons inside go", QStringLiteral("a/b:c"), QStringLiteral("abc")},
        {"control characters go", QStringLiteral("a\u0001b\u007Fc\u0085d"), QStringLiteral("abcd")},
        {"bidirectional overrides and isolates go", QStringLiteral("\u202Eevil\u2066x\u2069"), QStringLiteral("evilx")},
        {"inner full stops and blanks stay", QStringLiteral("Sprint 2.5  Plan"), QStringLiteral("Sprint 2.5  Plan")},
        {"a path climbing out becomes one name", QStringLiteral("../../etc/passwd"), QStringLiteral("etcpasswd")},
        {"only dots", QStringLiteral("...."), std::nullopt},
        {"only blanks and separators", QStringLiteral(" / : . "), std::nullopt},
        {"empty", QString(), std::nullopt},
    };
    for (const Case& c : cases) {
        // The order of the two steps matters. Once the slashes of "../../etc/passwd" are gone, its
        // full stops stand together at the front, and trimming the ends leaves "etcpasswd". No
        // value means that nothing usable is left.
        EXPECT_EQ(NewCardFolder::trimmedName(NewCardFolder::sanitizedName(c.typed)), c.expected) << c.label;
    }
}

TEST(NewCardFolderNames, UsableNames) {
    EXPECT_TRUE(NewCardFolder::isUsableName(QStringLiteral("a")));
    // One visible character is enough, even behind a zero-width space.
    EXPECT_TRUE(NewCardFolder::isUsableName(QStringLiteral("\u200B x")));
    EXPECT_FALSE(NewCardFolder::isUsableName(QString()));
    EXPECT_FALSE(NewCardFolder::isUsableName(QStringLiteral(" \u00A0\u2003")));
    // A folder named only with such characters would seem to have no name in a file manager, so
    // they count as little as blanks do.
    EXPECT_FALSE(NewCardFolder::isUsableName(QStringLiteral("\u200B\u2060\uFEFF\u00AD")));       // default-ignorable
    EXPECT_FALSE(NewCardFolder::isUsableName(QStringLiteral("\u2800\u3164\u115F\u1160\uFFA0"))); // blank-looking
}

TEST(NewCardFolderNames, CandidateNames) {
    const QString base = QStringLiteral("Report");
    // Numbers run from 1 to 999. Number 1 is the bare name, so "Report 1" never arises and the
    // first visible number is 2; 0 and 1000 lie just outside the range.
    EXPECT_EQ(NewCardFolder::candidateName(base, 1), QStringLiteral("Report"));
    EXPECT_EQ(NewCardFolder::candidateName(base, 2), QStringLiteral("Report 2"));
    EXPECT_EQ(NewCardFolder::candidateName(base, 999), QStringLiteral("Report 999"));
    EXPECT_EQ(NewCardFolder::candidateName(base, 0), std::nullopt);
    EXPECT_EQ(NewCardFolder::candidateName(base, 1000), std::nullopt);
    // The number is valid here, but the base is invisible, so there is still no candidate.
    EXPECT_EQ(NewCardFolder::candidateName(QStringLiteral("\u200B"), 1), std::nullopt);
}

TEST(NewCardFolderNames, LongNamesAreCutToFitWithTheirNumber) {
    const auto nfdLength = [](const QString& s) { return s.normalized(QString::NormalizationForm_D).size(); };

    const QString long300 = QString(300, u'x');
    // The limit of 255 units includes the number: 255 for the bare name, 253 + 2 with " 2", and
    // 251 + 4 with " 999".
    EXPECT_EQ(NewCardFolder::candidateName(long300, 1), QString(255, u'x'));
    EXPECT_EQ(NewCardFolder::candidateName(long300, 2), QString(253, u'x') + QStringLiteral(" 2"));
    EXPECT_EQ(NewCardFolder::candidateName(long300, 999), QString(251, u'x') + QStringLiteral(" 999"));

    // A cut that ends in blanks and full stops loses them.
    const QString dotted = QString(250, u'a') + QStringLiteral(" . ..") + QString(40, u'b');
    // 250 letters and the five characters of " . .." fill the limit of 255 exactly, so the cut
    // falls just before the first b and the loose end is then trimmed off.
    EXPECT_EQ(NewCardFolder::candidateName(dotted, 1), QString(250, u'a'));

    // Lengths count in canonical decomposition, whole characters at a time: "é" takes two units.
    const QString accented = QString(200, QChar(0x00E9));
    const auto cut = NewCardFolder::candidateName(accented, 1);
    ASSERT_TRUE(cut.has_value());
    // 127 characters take 254 units. A 128th would need 256, and a character is never split, so
    // one unit stays unused.
    EXPECT_EQ(cut->size(), 127);
    EXPECT_LE(nfdLength(*cut), 255);
}

TEST(NewCardFolderNames, PackageExtensions) {
    EXPECT_EQ(NewCardFolder::packageExtension(QStringLiteral("Tool.app")), QStringLiteral("app"));
    // The extension is recognised in any case but returned as it was typed.
    EXPECT_EQ(NewCardFolder::packageExtension(QStringLiteral("Notes.RTFD")), QStringLiteral("RTFD"));
    EXPECT_EQ(NewCardFolder::packageExtension(QStringLiteral("01-my.xcodeproj")), QStringLiteral("xcodeproj"));
    EXPECT_EQ(NewCardFolder::packageExtension(QStringLiteral("Library.photoslibrary")),
              QStringLiteral("photoslibrary"));
    EXPECT_EQ(NewCardFolder::packageExtension(QStringLiteral("Notes.txt")), std::nullopt);
    EXPECT_EQ(NewCardFolder::packageExtension(QStringLiteral("Sprint 2.5 Plan")), std::nullopt);
    // A package name needs something on both sides of the full stop: "app" has no extension, and
    // ".app" has nothing before it.
    EXPECT_EQ(NewCardFolder::packageExtension(QStringLiteral("app")), std::nullopt);
    EXPECT_EQ(NewCardFolder::packageExtension(QStringLiteral(".app")), std::nullopt);
}

TEST(NewCardFolderNames, PathKeys) {
    // The key drops trailing slashes and folds case, so two spellings of one location compare as
    // equal. It is meant for comparing; the folded text may not be a usable path on a
    // case-sensitive file system.
    EXPECT_EQ(NewCardFolder::pathKey(QStringLiteral("/Users/A/Work//")), QStringLiteral("/users/a/work"));
    // The root directory keeps its slash, since dropping it would leave an empty key.
    EXPECT_EQ(NewCardFolder::pathKey(QStringLiteral("/")), QStringLiteral("/"));
    EXPECT_EQ(NewCardFolder::pathKey(QStringLiteral("/x/Caf\u00E9")),
              NewCardFolder::pathKey(QStringLiteral("/X/CAFE\u0301")));
}

TEST(NewCardFolderNames, ChildLocationsAreOneComponent) {
    const QUrl parent = QUrl::fromLocalFile(QStringLiteral("/tmp/root"));
    EXPECT_EQ(NewCardFolder::childURL(parent, QStringLiteral("Report")),
              QUrl::fromLocalFile(QStringLiteral("/tmp/root/Report")));
    EXPECT_EQ(NewCardFolder::childURL(QUrl::fromLocalFile(QStringLiteral("/tmp/root/")), QStringLiteral("a b")),
              QUrl::fromLocalFile(QStringLiteral("/tmp/root/a b")));
    EXPECT_EQ(NewCardFolder::childURL(QUrl::fromLocalFile(QStringLiteral("/")), QStringLiteral("x")),
              QUrl::fromLocalFile(QStringLiteral("/x")));
    // Names that are empty, lead elsewhere or hold more than one component give no URL; they are
    // not corrected. The NUL character belongs here because system calls would end the path at it.
    for (const QString& name :
         {QString(), QStringLiteral("."), QStringLiteral(".."), QStringLiteral("../x"), QStringLiteral("a/b"),
          QStringLiteral("a") + QChar(0) + QStringLiteral("b"), QStringLiteral("/")}) {
        EXPECT_EQ(NewCardFolder::childURL(parent, name), std::nullopt) << name.toStdString();
    }
}

TEST(NewCardFolderNames, CreationErrorsAreClassified) {
    // EEXIST alone is not the end of the attempt: it tells the caller to go on to the next number.
    // The other codes tested here stop the creation with a failure.
    EXPECT_TRUE(NewCardFolder::classify(EEXIST).isNameTaken());
    for (int code : {EPERM, EACCES, EROFS})
        EXPECT_EQ(NewCardFolder::classify(code), NewCardFolder::Step::failed(Failure::rootNotWritable())) << code;
    for (int code : {ENOENT, ENOTDIR})
        EXPECT_EQ(NewCardFolder::classify(code), NewCardFolder::Step::failed(Failure::rootMissing())) << code;
    // ENOSPC has no failure kind of its own, so the system's text for it becomes the reason shown
    // to the user.
    EXPECT_EQ(NewCardFolder::classify(ENOSPC),
              NewCardFolder::Step::failed(Failure::couldNotCreate(QStringLiteral("No space left on device"))));
}

// Creating

TEST_F(NewCardFolderTest, MakesTheTrimmedNameInTheRoot) {
    const auto created = create(QStringLiteral("  Quarterly Report  "));
    EXPECT_EQ(created.url, QUrl::fromLocalFile(m_cards + QStringLiteral("/Quarterly Report")));
    // Number 1 means the bare name was free, which is also why there is no rename notice.
    EXPECT_EQ(created.number, 1);
    EXPECT_EQ(created.requestedName, QStringLiteral("Quarterly Report"));
    EXPECT_FALSE(created.bareNameHeldByACard);
    EXPECT_EQ(created.rootURL, QUrl::fromLocalFile(m_cards));
    // The root has not moved since SetUp(), so its stored bookmark needs no replacement.
    EXPECT_EQ(created.refreshedRootBookmark, std::nullopt);
    EXPECT_EQ(created.renameNotice(), std::nullopt);
    EXPECT_TRUE(QFileInfo(created.url.toLocalFile()).isDir());
    // Resolving the returned bookmark must lead to the new folder and not to the root.
    EXPECT_EQ(SecurityScopedBookmark::resolve(created.bookmark).url, created.url);
}

TEST_F(NewCardFolderTest, ANameTakenOnDiskGetsTheNextNumber) {
    makeFolder(QStringLiteral("Cards/Report"));
    // Marks the existing folder as someone's own. At the end this file must still be its only
    // entry, which shows that the folder was neither replaced nor put to use.
    writeFile(QStringLiteral("Cards/Report/keep.txt"), "mine");

    const auto created = create(QStringLiteral("..Report.."));

    EXPECT_EQ(created.url, QUrl::fromLocalFile(m_cards + QStringLiteral("/Report 2")));
    EXPECT_EQ(created.number, 2);
    EXPECT_FALSE(created.bareNameHeldByACard);
    // The notice quotes the trimmed name, not the full stops that were typed around it.
    EXPECT_EQ(created.renameNotice(),
              QStringLiteral("There is already a \u201CReport\u201D in \u201CCards\u201D, so the new folder is called "
                             "\u201CReport 2\u201D."));
    EXPECT_EQ(entries(m_cards + QStringLiteral("/Report")), QStringList{QStringLiteral("keep.txt")});
}

TEST_F(NewCardFolderTest, AFileOrDanglingLinkOfTheNameCountsAsTaken) {
    writeFile(QStringLiteral("Cards/Report"));
    // The link leads nowhere, so a check that follows links would take "Report 2" for free. Number
    // 3 shows that the link itself occupies the name.
    ASSERT_EQ(::symlink("/nonexistent/target", QFile::encodeName(m_cards + QStringLiteral("/Report 2")).constData()),
              0);

    EXPECT_EQ(create(QStringLiteral("Report")).number, 3);
    // Nothing may have been created through the link either.
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("/nonexistent/target")));
}

TEST_F(NewCardFolderTest, ANameHeldByACardIsSkippedEvenWhenItsFolderIsGone) {
    // Only the path is passed on and no folder is made, so the disk alone would allow the bare
    // name.
    const QString held = m_cards + QStringLiteral("/Report");
    const auto created = create(QStringLiteral("Report"), {held});

    EXPECT_EQ(created.number, 2);
    // Keeps the two reasons for a number apart, because the notice words them differently: here a
    // card holds the name, in the earlier test an item on disk does.
    EXPECT_TRUE(created.bareNameHeldByACard);
    EXPECT_FALSE(QFileInfo::exists(held));
    EXPECT_EQ(created.renameNotice(),
              QStringLiteral("A card on the board already uses \u201CReport\u201D in \u201CCards\u201D, so the new "
                             "folder is called \u201CReport 2\u201D."));
}

TEST_F(NewCardFolderTest, HeldPathsCompareWithoutCaseOrNormalisation) {
    // The held path differs from the new one in three ways: upper case throughout, a decomposed
    // accent and a trailing slash. These are the differences that pathKey() evens out, so the bare
    // name counts as held and number 2 is used.
    EXPECT_EQ(create(QStringLiteral("Caf\u00E9"), {(m_cards + QStringLiteral("/CAFE\u0301/")).toUpper()}).number, 2);
}

TEST_F(NewCardFolderTest, NamesRunOutAfter999) {
    makeFolder(QStringLiteral("Cards/Report"));
    // Together with the bare folder this makes 999 items, one for each candidate.
    for (int n = 2; n <= 999; ++n)
        ASSERT_EQ(::mkdir(QFile::encodeName(m_cards + QStringLiteral("/Report %1").arg(n)).constData(), 0777), 0);

    const Failure failure = createFailure(QStringLiteral("Report"));

    EXPECT_EQ(failure, Failure::namesExhausted());
    EXPECT_EQ(failure.message(QStringLiteral("Report"), QStringLiteral("Cards"), false),
              QStringLiteral("\u201CReport\u201D through \u201CReport 999\u201D are all taken in \u201CCards\u201D. "
                             "Try another name."));
    // Still the same 999: the failed attempt added nothing.
    EXPECT_EQ(entries(m_cards).size(), 999);
}

TEST_F(NewCardFolderTest, UnusableNamesMakeNothing) {
    for (const QString& typed : {QString(), QStringLiteral("   "), QStringLiteral("..."), QStringLiteral("///"),
                                 QStringLiteral("::"), QStringLiteral(" . / : "), QStringLiteral("\u200B\u2060"),
                                 QStringLiteral("\u3164\u2800"), QStringLiteral("\n\t")}) {
        EXPECT_EQ(createFailure(typed), Failure::nameUnusable()) << typed.toStdString();
    }
    // Refusal comes before anything is created, so the root stays empty after all the inputs
    // together.
    EXPECT_TRUE(entries(m_cards).isEmpty());
}

TEST_F(NewCardFolderTest, APackageExtensionIsRefused) {
    const Failure failure = createFailure(QStringLiteral("Build.app"));
    EXPECT_EQ(failure, Failure::nameUnusable());
    // No name is passed here, and the text speaks of "That name" without quoting one.
    EXPECT_EQ(failure.message(std::nullopt, QStringLiteral("Cards"), false),
              QStringLiteral("That name cannot be used for a folder. Try another name."));
    EXPECT_TRUE(entries(m_cards).isEmpty());
}

TEST_F(NewCardFolderTest, TypedPathsNeverEscapeTheRoot) {
    // Compared again at the end, so a folder made next to Cards and not inside it would be
    // noticed.
    const QStringList outsideBefore = entries(m_root);
    struct Case {
        QString typed;
        QString folder;
    };
    // The cases share one root and build on each other. "a/b" takes "ab" first, so the input with
    // a NUL between the letters, which comes down to the same name, gets "ab 2". "../../Cards"
    // becomes a folder called Cards inside Cards.
    const QList<Case> cases = {
        {QStringLiteral("../x"), QStringLiteral("x")},
        {QStringLiteral("a/b"), QStringLiteral("ab")},
        {QStringLiteral("a") + QChar(0) + QStringLiteral("b"), QStringLiteral("ab 2")},
        {QStringLiteral("../../Cards"), QStringLiteral("Cards")},
        {QStringLiteral("/etc"), QStringLiteral("etc")},
        {QStringLiteral("./.."), QString()},
    };
    for (const Case& c : cases) {
        // An empty folder name marks an input that must be refused.
        if (c.folder.isEmpty()) {
            EXPECT_EQ(createFailure(c.typed), Failure::nameUnusable());
            continue;
        }
        const auto created = create(c.typed);
        EXPECT_EQ(created.url, QUrl::fromLocalFile(m_cards + u'/' + c.folder)) << c.typed.toStdString();
    }
    EXPECT_EQ(entries(m_root), outsideBefore);
    EXPECT_EQ(entries(m_cards), (QStringList{QStringLiteral("Cards"), QStringLiteral("ab"), QStringLiteral("ab 2"),
                                             QStringLiteral("etc"), QStringLiteral("x")}));
}

TEST_F(NewCardFolderTest, ANameTakenAtTheSameMomentIsNeverReused) {
    // Another process makes "Report" between our check and our creation, and puts its own file into it.
    const QByteArray contested = QFile::encodeName(m_cards + QStringLiteral("/Report"));
    std::atomic<int> raced{0};
    // The fault handler serves as a hook here: it returns 0 throughout, so no error is injected
    // and the real creation runs into the folder made meanwhile. The counter rises only for the
    // contested path and lets just the first such call act.
    ScopedFileSystemFault fault([&](const QByteArray& path) {
        if (path == contested && raced.fetch_add(1) == 0) {
            ::mkdir(path.constData(), 0777);
            QFile file(QFile::decodeName(path + "/theirs.txt"));
            if (file.open(QIODevice::WriteOnly))
                file.write("theirs");
        }
        return 0;
    });

    const auto created = create(QStringLiteral("Report"));

    // Treating "already exists" as success would hand out "Report" along with the other process's
    // file. Number 2 and an empty new folder show that this did not happen.
    EXPECT_EQ(created.number, 2);
    EXPECT_EQ(entries(m_cards + QStringLiteral("/Report")), QStringList{QStringLiteral("theirs.txt")});
    EXPECT_TRUE(entries(m_cards + QStringLiteral("/Report 2")).isEmpty());
}

TEST_F(NewCardFolderTest, CreationErrorsBecomeFailures) {
    struct Case {
        int code;
        Failure expected;
    };
    const QList<Case> cases = {
        {EACCES, Failure::rootNotWritable()},
        {EPERM, Failure::rootNotWritable()},
        {EROFS, Failure::rootNotWritable()},
        {ENOENT, Failure::rootMissing()},
        {ENOTDIR, Failure::rootMissing()},
        {ENOSPC, Failure::couldNotCreate(QStringLiteral("No space left on device"))},
    };
    // The fault hits only the new folder's path, so the root itself can still be opened and the
    // errno belongs to the creation step.
    const QByteArray child = QFile::encodeName(m_cards + QStringLiteral("/Report"));
    for (const Case& c : cases) {
        // Lives for one pass of the loop, so each case meets only its own errno.
        ScopedFileSystemFault fault([&](const QByteArray& path) { return path == child ? c.code : 0; });
        EXPECT_EQ(createFailure(QStringLiteral("Report")), c.expected) << c.code;
    }
    EXPECT_TRUE(entries(m_cards).isEmpty());
}

TEST_F(NewCardFolderTest, AnUnopenableParentIsMissingOrNotWritable) {
    const QUrl child = QUrl::fromLocalFile(m_cards + QStringLiteral("/Report"));
    {
        const QByteArray root = QFile::encodeName(m_cards);
        // The enclosing block ends the fault, so the calls after it work on the real folder again.
        ScopedFileSystemFault fault([&](const QByteArray& path) { return path == root ? EACCES : 0; });
        EXPECT_EQ(NewCardFolder::tryCreateFolder(child), NewCardFolder::Step::failed(Failure::rootNotWritable()));
    }
    // No value means success: the folder was made and there is no obstacle to report.
    EXPECT_EQ(NewCardFolder::tryCreateFolder(child), std::nullopt);
    // The same call again now meets the folder made just before, so this time there is a step to
    // look at.
    EXPECT_TRUE(NewCardFolder::tryCreateFolder(child)->isNameTaken());
    // The parent is removed for real, so the missing root is reported from the file system's own
    // answer.
    ASSERT_TRUE(QDir(m_cards).removeRecursively());
    EXPECT_EQ(NewCardFolder::tryCreateFolder(child), NewCardFolder::Step::failed(Failure::rootMissing()));
}

TEST_F(NewCardFolderTest, ARootInTheTrashMakesNothing) {
    const QString trashed = makeFolder(QStringLiteral("Volume/.Trashes/501/Cards"));
    // The folder exists when its bookmark is made, so the refusal below is due to where the root
    // lies and not to a bookmark that fails.
    const QByteArray bookmark = SecurityScopedBookmark::create(QUrl::fromLocalFile(trashed));

    // The inner catch checks which failure it is and throws it on, so that the outer check sees it
    // too. A creation that succeeded would fail at the outer check.
    EXPECT_THROW(
        {
            try {
                NewCardFolder::create(QStringLiteral("Report"), bookmark, {}, &SecurityScopedBookmark::create);
            } catch (const Failure& f) {
                EXPECT_EQ(f, Failure::rootInTrash());
                throw;
            }
        },
        Failure);
    EXPECT_TRUE(entries(trashed).isEmpty());
}

TEST_F(NewCardFolderTest, ARootReachedThroughALinkIntoTheTrashIsInTheTrash) {
    const QString trashed = makeFolder(QStringLiteral("x/.Trash/Cards"));
    makeLink(trashed, QStringLiteral("Link"));
    // Links must be resolved before the question is asked. The second check shows why: isInTrash()
    // goes by the path it is given, and the link's own path has no trash folder in it.
    EXPECT_TRUE(NewCardFolder::isInTrash(NewCardFolder::resolvingSymlinks(path(QStringLiteral("Link")))));
    EXPECT_FALSE(NewCardFolder::isInTrash(path(QStringLiteral("Link"))));
}

TEST_F(NewCardFolderTest, AnUnresolvableRootIsUnavailable) {
    const QByteArray garbage("not a bookmark");
    try {
        NewCardFolder::create(QStringLiteral("Report"), garbage, {}, &SecurityScopedBookmark::create);
        ADD_FAILURE() << "created a folder without a root";
    } catch (const Failure& f) {
        // A bookmark that cannot be resolved has its own failure, distinct from rootMissing, which
        // classify() gives for a path that is gone.
        EXPECT_EQ(f, Failure::rootUnavailable());
    }
}

TEST_F(NewCardFolderTest, AFolderWithoutABookmarkStaysAndSaysSo) {
    // Takes the place of the bookmark function and fails, at a point where the new folder already
    // exists.
    const auto refuse = [](const QUrl& url) -> QByteArray {
        throw BookmarkError::couldNotCreate(url.toLocalFile(), QStringLiteral("The disk is busy"));
    };
    try {
        NewCardFolder::create(QStringLiteral("Report"), m_bookmark, {}, refuse);
        ADD_FAILURE() << "no failure";
    } catch (const Failure& f) {
        const QUrl folder = QUrl::fromLocalFile(m_cards + QStringLiteral("/Report"));
        // The failure carries the folder that was made and the bare reason, which the message then
        // builds into its sentence.
        EXPECT_EQ(f, Failure::couldNotBookmark(folder, QStringLiteral("The disk is busy")));
        EXPECT_EQ(f.message(QStringLiteral("Report"), QStringLiteral("Cards"), false),
                  QStringLiteral("\u201CReport\u201D was created in \u201CCards\u201D but could not be added to the "
                                 "board: The disk is busy. The folder is still there \u2014 Add Folder\u2026 adds it. "
                                 "If this keeps happening, choose another location for new cards in Settings."));
    }
    // The folder is deliberately not removed: the message tells the user that it is still there
    // and how to add it.
    EXPECT_TRUE(QFileInfo(m_cards + QStringLiteral("/Report")).isDir());
}

TEST_F(NewCardFolderTest, ResolvesTheRoot) {
    // A root that has not moved comes back without a fresh bookmark.
    EXPECT_EQ(NewCardFolder::resolveRoot(m_bookmark),
              (NewCardFolder::Root{QUrl::fromLocalFile(m_cards), std::nullopt}));

    // A renamed root is found again, with a fresh bookmark of its new place.
    move(QStringLiteral("Cards"), QStringLiteral("Boards"));
    // The rename keeps the folder's identity, and the bookmark made in SetUp() under the old name
    // still leads to it.
    const NewCardFolder::Root moved = NewCardFolder::resolveRoot(m_bookmark);
    EXPECT_EQ(moved.url, url(QStringLiteral("Boards")));
    ASSERT_TRUE(moved.refreshedBookmark.has_value());
    // Resolved on its own to show that the fresh bookmark works without the old one.
    EXPECT_EQ(SecurityScopedBookmark::resolve(*moved.refreshedBookmark).url, url(QStringLiteral("Boards")));

    // Bytes that are no bookmark lead to a Failure, so callers of resolveRoot() need not handle
    // the bookmark layer's own error type here.
    EXPECT_THROW(NewCardFolder::resolveRoot(QByteArray("junk")), Failure);
}

TEST_F(NewCardFolderTest, RootAccessIsStoppedOnEveryPath) {
    // Counts the calls and does nothing else, so the test can compare how often access was started
    // and stopped.
    struct Counting : SecurityScopedBookmark::AccessBackend {
        std::atomic<int> starts{0};
        std::atomic<int> stops{0};
        bool startAccessing(const QUrl&) override {
            ++starts;
            // Reports access as granted, which makes a matching stop due for each start.
            return true;
        }
        void stopAccessing(const QUrl&) override { ++stops; }
    };
    auto backend = std::make_shared<Counting>();
    // Set for the whole class and not for one bookmark, so it stays in force until the nullptr
    // below takes it out again for later tests.
    SecurityScopedBookmark::setAccessBackend(backend);

    // Three ways through the code follow: a creation that succeeds, one that fails after all 999
    // names are found taken, and resolving the root alone. Each must start access at least once.
    create(QStringLiteral("Report"));
    makeFolder(QStringLiteral("Cards/Full"));
    for (int n = 2; n <= 999; ++n)
        makeFolder(QStringLiteral("Cards/Full %1").arg(n));
    createFailure(QStringLiteral("Full"));
    NewCardFolder::resolveRoot(m_bookmark);

    SecurityScopedBookmark::setAccessBackend(nullptr);
    // Without this lower bound, a run that never started access would pass the next check with 0
    // equal to 0.
    EXPECT_GE(backend->starts.load(), 3);
    EXPECT_EQ(backend->starts.load(), backend->stops.load());
}

} // namespace
} // namespace tolvan
