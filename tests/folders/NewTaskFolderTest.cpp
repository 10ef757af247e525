/*
 * Checks how a task's folder is numbered, named and given its BRIEFING.md inside a card's folder,
 * and which failure is reported when a step goes wrong. The fixture tests work on real folders:
 * slug turns the typed name into the folder's ending, create picks a number and makes the
 * directory, and a writer passed to it then writes the briefing. ScopedFileSystemFault hooks into
 * file system calls by path, so that a test can return an error or step in at an exact point while
 * the fault is in scope. The remaining tests call the slug, number, text and preview functions
 * without the fixture.
 */
#include "folders/NewTaskFolder.h"
#include "folders/FileSystemFaults.h"
#include "folders/NewCardFolder.h"
#include "folders/PackageExtensions.h"
#include "folders/SystemError.h"

#include "FolderFixture.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>

#include <atomic>
#include <cerrno>
#include <limits>

#include <unistd.h>

namespace tolvan {
namespace {

using Failure = NewTaskFolder::Failure;

// Starts each test with an empty "Card" folder. The helpers fill it with task folders and run
// create on it, either for its result or for the failure it throws.
class NewTaskFolderTest : public test::FolderFixture {
protected:
    void SetUp() override {
        FolderFixture::SetUp();
        m_card = makeFolder(QStringLiteral("Card"));
    }

    // A numbered folder with a BRIEFING.md, as readers count task folders.
    void makeTask(const QString& name) {
        makeFolder(QStringLiteral("Card/") + name);
        writeFile(QStringLiteral("Card/") + name + QStringLiteral("/BRIEFING.md"), "# x\n");
    }

    // The slug and the typed name are passed separately because they have different uses: the slug
    // ends the folder's name, and the typed name becomes the heading of the briefing. A name that
    // slug refuses throws before create is entered.
    NewTaskFolder::Created create(const QString& typedName, const QString& briefing = QString()) {
        return NewTaskFolder::create(QUrl::fromLocalFile(m_card), NewTaskFolder::slug(typedName), typedName, briefing,
                                     &NewTaskFolder::writeBriefing);
    }

    // Takes a finished slug and uses it as the title too, so a failure comes from create and not
    // from turning a name into a slug. An empty folder stands for the card's own.
    Failure createFailure(const QString& slug,
                          const NewTaskFolder::BriefingWriter& writer = &NewTaskFolder::writeBriefing,
                          const QString& folder = QString()) {
        try {
            NewTaskFolder::create(QUrl::fromLocalFile(folder.isEmpty() ? m_card : folder), slug, slug, QString(),
                                  writer);
        } catch (const Failure& failure) {
            return failure;
        }
        // ADD_FAILURE records the error but does not end the function, so some value still has to
        // be returned. The message, not the value, says what went wrong.
        ADD_FAILURE() << "no failure for " << slug.toStdString();
        return Failure::nameUnusable();
    }

    // The marker keeps a missing or unreadable file from passing for an empty one.
    static QByteArray contents(const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
    }

    QString m_card;
};

TEST_F(NewTaskFolderTest, NumbersAfterTheHighestTaskAndWritesTheBriefing) {
    struct Case {
        const char* label;
        QString briefing;
        QByteArray expected;
    };
    const QList<Case> cases = {
        {"empty briefing", QString(), "# 04 Write   the Report\n"},
        {"outer blank lines go, indentation stays", QStringLiteral("\n\n  Step one\n\n"),
         "# 04 Write   the Report\n\n  Step one\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Each row needs a new card folder: the 04 folder of the first row would otherwise be the
        // highest task and push the second row to 05.
        ASSERT_TRUE(QDir(m_card).removeRecursively());
        makeFolder(QStringLiteral("Card"));
        makeTask(QStringLiteral("01-plan"));
        makeTask(QStringLiteral("03-later"));
        // Begins with a number but holds no briefing, so it does not count as a task. The highest
        // task stays 3 and the new one becomes 4, not 2025.
        makeFolder(QStringLiteral("Card/2024 Notes"));

        // The folder's name and the heading treat the same text differently: runs of blanks become
        // one hyphen in the name, while the heading loses only the outer blanks and keeps the
        // three inside.
        const auto created = create(QStringLiteral("  Write   the Report  "), c.briefing);

        EXPECT_EQ(created.name, QStringLiteral("04-write-the-report"));
        EXPECT_EQ(created.number, 4);
        EXPECT_EQ(created.url, QUrl::fromLocalFile(m_card + QStringLiteral("/04-write-the-report")));
        EXPECT_EQ(contents(m_card + QStringLiteral("/04-write-the-report/BRIEFING.md")), c.expected);
    }
}

// Two rules work together. The highest number is taken from folders that hold a BRIEFING.md, and
// counting starts one above it; numbers held by other numbered folders are then passed over.
TEST_F(NewTaskFolderTest, ChoosesTheNextNumber) {
    struct Case {
        const char* label;
        QStringList tasks;   // numbered folders with a BRIEFING.md
        QStringList folders; // other directories
        QStringList files;
        QString expected;
    };
    // With "01-plan" and a bare "02-scratch", the highest is 1 and 2 is held, so the result is 3.
    // With "2024 Notes" instead, 2 is free and is used. With "99-a" and a bare "100-b", counting
    // starts at 100, finds it held and ends at 101. A package, a hidden folder or a digit joined
    // to an accent is passed over even with a briefing inside, so 2 follows 1 in those rows.
    const QList<Case> cases = {
        {"an empty folder starts at one", {}, {}, {}, QStringLiteral("01-x")},
        {"after the last task",
         {QStringLiteral("01-plan"), QStringLiteral("02-build")},
         {},
         {},
         QStringLiteral("03-x")},
        {"a gap is not filled",
         {QStringLiteral("01-plan"), QStringLiteral("03-later")},
         {},
         {},
         QStringLiteral("04-x")},
        {"one digit is read", {QStringLiteral("7-old")}, {}, {}, QStringLiteral("08-x")},
        {"a numbered folder without a briefing keeps its number",
         {QStringLiteral("01-plan")},
         {QStringLiteral("02-scratch")},
         {},
         QStringLiteral("03-x")},
        {"but does not raise the highest",
         {QStringLiteral("01-plan")},
         {QStringLiteral("2024 Notes")},
         {},
         QStringLiteral("02-x")},
        {"a package is no task folder",
         {QStringLiteral("01-plan"), QStringLiteral("05-tool.app")},
         {},
         {},
         QStringLiteral("02-x")},
        {"numbered files take nothing",
         {QStringLiteral("01-plan")},
         {},
         {QStringLiteral("02-notes.md")},
         QStringLiteral("02-x")},
        {"hidden folders are not read",
         {QStringLiteral("01-plan"), QStringLiteral(".05-hidden")},
         {},
         {},
         QStringLiteral("02-x")},
        {"a digit that a combining accent joins is no number",
         {QStringLiteral("01-plan"), QStringLiteral("5\u0301-accent")},
         {},
         {},
         QStringLiteral("02-x")},
        {"past one hundred", {QStringLiteral("99-a")}, {QStringLiteral("100-b")}, {}, QStringLiteral("101-x")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        ASSERT_TRUE(QDir(m_card).removeRecursively());
        makeFolder(QStringLiteral("Card"));
        for (const QString& t : c.tasks)
            makeTask(t);
        for (const QString& f : c.folders)
            makeFolder(QStringLiteral("Card/") + f);
        for (const QString& f : c.files)
            writeFile(QStringLiteral("Card/") + f);
        EXPECT_EQ(create(QStringLiteral("x")).name, c.expected);
    }
}

// The link points to a folder that holds a briefing, so following it would make 9 the highest task
// and 10 the next number. It is expected to count for nothing, which gives 2.
TEST_F(NewTaskFolderTest, ALinkToATaskFolderIsNoTaskFolder) {
    makeTask(QStringLiteral("01-plan"));
    const QString elsewhere = makeFolder(QStringLiteral("Elsewhere/09-far"));
    writeFile(QStringLiteral("Elsewhere/09-far/BRIEFING.md"));
    // Asserted because without the link the result would be 02 anyway and the test would prove
    // nothing.
    ASSERT_EQ(::symlink(QFile::encodeName(elsewhere).constData(),
                        QFile::encodeName(m_card + QStringLiteral("/09-far")).constData()),
              0);
    EXPECT_EQ(create(QStringLiteral("x")).name, QStringLiteral("02-x"));
}

TEST_F(NewTaskFolderTest, AFolderMadeAtTheSameMomentIsSkipped) {
    makeTask(QStringLiteral("01-plan"));
    const QByteArray contested = QFile::encodeName(m_card + QStringLiteral("/02-x"));
    // Lets only the first call for the path make the folder. The counter is atomic because the
    // hook may be called from more than one thread.
    std::atomic<int> raced{0};
    // The hook runs before the real call. It makes "02-x" itself and returns 0, so create, which
    // had found 2 free, meets a folder that has just appeared and has to move on to 3.
    ScopedFileSystemFault fault([&](const QByteArray& path) {
        if (path == contested && raced.fetch_add(1) == 0)
            ::mkdir(path.constData(), 0777);
        return 0;
    });
    const auto created = create(QStringLiteral("x"));
    EXPECT_EQ(created.name, QStringLiteral("03-x"));
    // The folder belongs to whoever made it first, so create must not write a briefing into it.
    EXPECT_FALSE(QFileInfo::exists(m_card + QStringLiteral("/02-x/BRIEFING.md")));
}

TEST_F(NewTaskFolderTest, GivesUpAfterAHundredTakenNames) {
    std::atomic<int> attempts{0};
    const QByteArray prefix = QFile::encodeName(m_card) + '/';
    ScopedFileSystemFault fault([&](const QByteArray& path) {
        // Matches only the numbered candidates directly inside the card. The card itself has to
        // stay reachable, and paths deeper down must not be counted as attempts.
        if (path.startsWith(prefix) && path.endsWith("-x") && !path.mid(prefix.size()).contains('/')) {
            ++attempts;
            // EEXIST is the answer for a taken name, so create goes on to another number instead
            // of failing at once.
            return EEXIST;
        }
        return 0;
    });
    EXPECT_EQ(createFailure(QStringLiteral("x")), Failure::numbersExhausted());
    // The exact count pins the limit. Without one, a folder that refuses every name would keep
    // create busy forever.
    EXPECT_EQ(attempts.load(), 100);
}

TEST_F(NewTaskFolderTest, NoFreeNumberPastTheLargestInteger) {
    // This is the largest signed 64-bit number, 2^63 - 1. It is read as a valid task number, but
    // adding one would overflow, so no number is left.
    makeTask(QStringLiteral("9223372036854775807-last"));
    EXPECT_EQ(createFailure(QStringLiteral("x")), Failure::numbersExhausted());
}

// Each state of the card's folder has its own failure, because the user has to do something
// different about it. Errors with no failure of their own end up in couldNotCreate with the
// system's text.
TEST_F(NewTaskFolderTest, CardFolderProblems) {
    // The folder exists and could be written to. Lying below ".Trash" is enough to refuse it.
    const QString trashed = makeFolder(QStringLiteral("Volume/.Trash/Card"));
    EXPECT_EQ(createFailure(QStringLiteral("x"), &NewTaskFolder::writeBriefing, trashed), Failure::folderInTrash());

    EXPECT_EQ(createFailure(QStringLiteral("x"), &NewTaskFolder::writeBriefing, path(QStringLiteral("Gone"))),
              Failure::folderMissing());

    // A plain file at the card's path cannot hold tasks and counts as a missing folder.
    writeFile(QStringLiteral("File"));
    EXPECT_EQ(createFailure(QStringLiteral("x"), &NewTaskFolder::writeBriefing, path(QStringLiteral("File"))),
              Failure::folderMissing());

    const QByteArray card = QFile::encodeName(m_card);
    {
        // Here the error strikes the card's folder itself, while the loop further down lets that
        // pass and strikes the new folder inside it. Both routes have to end in the same kinds of
        // failure.
        ScopedFileSystemFault fault([&](const QByteArray& p) { return p == card ? EACCES : 0; });
        EXPECT_EQ(createFailure(QStringLiteral("x")), Failure::folderNotWritable());
    }
    {
        ScopedFileSystemFault fault([&](const QByteArray& p) { return p == card ? EIO : 0; });
        EXPECT_EQ(createFailure(QStringLiteral("x")), Failure::couldNotCreate(QStringLiteral("Input/output error")));
    }
    const QByteArray child = QFile::encodeName(m_card + QStringLiteral("/01-x"));
    // ENOENT for the new folder means that the card's folder, its parent, has gone in the
    // meantime, so it is reported as missing. EROFS leaves nothing to write to, just as missing
    // rights do.
    for (const auto& [code, expected] :
         {std::pair{EROFS, Failure::folderNotWritable()}, std::pair{ENOENT, Failure::folderMissing()},
          std::pair{ENOSPC, Failure::couldNotCreate(QStringLiteral("No space left on device"))}}) {
        // Before C++20 a lambda cannot capture a structured binding, so the code is copied into a
        // variable of the lambda's own.
        ScopedFileSystemFault fault([&, code = code](const QByteArray& p) { return p == child ? code : 0; });
        EXPECT_EQ(createFailure(QStringLiteral("x")), expected) << code;
    }
    // None of the failures above may leave a folder behind in the card.
    EXPECT_TRUE(QDir(m_card).isEmpty());
}

TEST_F(NewTaskFolderTest, AFolderWhoseBriefingFailsStaysAndSaysSo) {
    const QByteArray briefing = QFile::encodeName(m_card + QStringLiteral("/01-x/BRIEFING.md"));
    // Only the path of the briefing fails, so the directory is made first and the error comes
    // after it.
    ScopedFileSystemFault fault([&](const QByteArray& p) { return p == briefing ? ENOSPC : 0; });

    const Failure failure = createFailure(QStringLiteral("x"));

    // The failure carries the URL of the folder that was made, since the message has to name what
    // is now on disk.
    EXPECT_EQ(failure, Failure::couldNotWriteBriefing(QUrl::fromLocalFile(m_card + QStringLiteral("/01-x")),
                                                      QStringLiteral("No space left on device")));
    EXPECT_EQ(failure.message(),
              QStringLiteral("Tolvan made the folder \u201C01-x\u201D but could not finish writing BRIEFING.md in it: "
                             "No space left on device. The folder is left as it is, with whatever was written. Adding "
                             "again makes another folder."));
    // The folder is not taken back after the error. The message tells the user so, and adding
    // again takes another number.
    EXPECT_TRUE(QFileInfo(m_card + QStringLiteral("/01-x")).isDir());
}

TEST_F(NewTaskFolderTest, TheBriefingNeverReplacesAFile) {
    const QString folder = makeFolder(QStringLiteral("Card/01-x"));
    writeFile(QStringLiteral("Card/01-x/BRIEFING.md"), "theirs");
    // The writer throws a SystemError instead of a Failure. It is create that turns the error into
    // couldNotWriteBriefing, as the test before this one shows.
    EXPECT_THROW(NewTaskFolder::writeBriefing("ours", QUrl::fromLocalFile(folder)), SystemError);
    EXPECT_EQ(contents(folder + QStringLiteral("/BRIEFING.md")), QByteArray("theirs"));

    // Nor writes through a link that stands in its place.
    const QString other = makeFolder(QStringLiteral("Card/02-y"));
    // The target does not exist, so the link dangles. A test for existence that follows links
    // would report nothing there, and an ordinary open for writing would create the target.
    const QString target = path(QStringLiteral("target.md"));
    ASSERT_EQ(::symlink(QFile::encodeName(target).constData(),
                        QFile::encodeName(other + QStringLiteral("/BRIEFING.md")).constData()),
              0);
    try {
        NewTaskFolder::writeBriefing("ours", QUrl::fromLocalFile(other));
        ADD_FAILURE() << "wrote through a link";
    } catch (const SystemError& e) {
        // Exclusive creation does not follow a link in the last place of the path, so even a
        // dangling one is reported as an existing file.
        EXPECT_EQ(e.code(), EEXIST);
        EXPECT_EQ(e.description(), QStringLiteral("File exists"));
    }
    EXPECT_FALSE(QFileInfo::exists(target));

    // A task folder swapped for a link after it was made is refused, not followed.
    const QString swapped = makeFolder(QStringLiteral("Elsewhere"));
    const QString link = m_card + QStringLiteral("/04-w");
    ASSERT_EQ(::symlink(QFile::encodeName(swapped).constData(), QFile::encodeName(link).constData()), 0);
    EXPECT_THROW(NewTaskFolder::writeBriefing("ours", QUrl::fromLocalFile(link)), SystemError);
    EXPECT_FALSE(QFileInfo::exists(swapped + QStringLiteral("/BRIEFING.md")));

    // The plain case comes last as a counterpart: the same call works in a real, empty folder, so
    // the refusals above are due to the file and the links.
    NewTaskFolder::writeBriefing("ours", QUrl::fromLocalFile(makeFolder(QStringLiteral("Card/03-z"))));
    EXPECT_EQ(contents(m_card + QStringLiteral("/03-z/BRIEFING.md")), QByteArray("ours"));
}

TEST(NewTaskFolderNames, Slugs) {
    struct Case {
        QString typed;
        QString slug;
    };
    // In "a / b:c" the "/" and ":" are removed first, and the two blanks left side by side become
    // one hyphen: "a-bc". "../../escape" loses its slashes and then its leading dots, so it cannot
    // lead out of the card's folder. Inner dots stay, as in "2.5", line breaks count as blanks,
    // and lower case reaches beyond ASCII, from U+00C9 to U+00E9.
    const QList<Case> cases = {
        {QStringLiteral("  Write   the Report  "), QStringLiteral("write-the-report")},
        {QStringLiteral("Sprint 2.5 Plan"), QStringLiteral("sprint-2.5-plan")},
        {QStringLiteral("..Hidden.."), QStringLiteral("hidden")},
        {QStringLiteral("a / b:c"), QStringLiteral("a-bc")},
        {QStringLiteral("two\nlines\u2028here"), QStringLiteral("two-lines-here")},
        {QStringLiteral("\u00C9COLE \u00C0 Paris"), QStringLiteral("\u00E9cole-\u00E0-paris")},
        {QStringLiteral("../../escape"), QStringLiteral("escape")},
        {QString(235, u'a'), QString(235, u'a')},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NewTaskFolder::slug(c.typed), c.slug) << c.typed.toStdString();
}

TEST(NewTaskFolderNames, SlugFailures) {
    // Returns nullopt for a name that slug accepts, so such a name shows up as a mismatch and not
    // as a pass.
    const auto failure = [](const QString& typed) -> std::optional<Failure> {
        try {
            NewTaskFolder::slug(typed);
        } catch (const Failure& f) {
            return f;
        }
        return std::nullopt;
    };
    for (const QString& typed : {QString(), QStringLiteral("  .. "), QStringLiteral("/ : /"), QStringLiteral("\u200B")})
        EXPECT_EQ(failure(typed), Failure::nameUnusable()) << typed.toStdString();
    // The limit lies between this length and the 235 accepted above. A slug that is too long is
    // refused, unlike a new card's name, which is cut to fit.
    EXPECT_EQ(failure(QString(236, u'a')), Failure::nameTooLong());
    // An accented letter counts as two, the letter and its combining accent, so 118 of them make 2
    // * 118 = 236, one too many.
    EXPECT_EQ(failure(QString(118, QChar(0x00E9))), Failure::nameTooLong()); // 236 units when decomposed
    EXPECT_EQ(failure(QStringLiteral("My Tool.app")), Failure::packageExtension(QStringLiteral("app")));
    // The extension is recognised in any case and reported in lower case.
    EXPECT_EQ(failure(QStringLiteral("Notes.RTFD")), Failure::packageExtension(QStringLiteral("rtfd")));
}

// Prefixes are padded to two digits and grow past that without being cut, so 100 stays "100".
TEST(NewTaskFolderNames, NumbersAndPrefixes) {
    EXPECT_EQ(NewTaskFolder::numberPrefix(1), QStringLiteral("01"));
    EXPECT_EQ(NewTaskFolder::numberPrefix(9), QStringLiteral("09"));
    EXPECT_EQ(NewTaskFolder::numberPrefix(10), QStringLiteral("10"));
    EXPECT_EQ(NewTaskFolder::numberPrefix(100), QStringLiteral("100"));

    constexpr std::int64_t largest = std::numeric_limits<std::int64_t>::max();
    EXPECT_EQ(NewTaskFolder::nextFreeNumber(0, {}), 1);
    // Counting starts one above the first argument and passes over the numbers in the set: 1 and 2
    // are taken, so 3 is the result, and the 4 does not matter.
    EXPECT_EQ(NewTaskFolder::nextFreeNumber(0, {1, 2, 4}), 3);
    // At the top of the range, largest - 1 is taken and largest itself may still be used. Once
    // that is taken too, or is already the highest, the answer is nullopt, because one more step
    // would overflow.
    EXPECT_EQ(NewTaskFolder::nextFreeNumber(largest - 2, {largest - 1}), largest);
    EXPECT_EQ(NewTaskFolder::nextFreeNumber(largest - 1, {largest}), std::nullopt);
    EXPECT_EQ(NewTaskFolder::nextFreeNumber(largest, {}), std::nullopt);
}

TEST(NewTaskFolderNames, BriefingTexts) {
    struct Case {
        const char* label;
        QString title;
        QString briefing;
        QString expected;
    };
    // The title has to fit on one heading line, so each run of line breaks becomes one space:
    // "First\r\n\nSecond  line" gives "First Second  line", with its double blank kept. The
    // briefing loses blank lines at both ends and the blanks after "More", but the tab before
    // "Indented" stays because indentation can carry meaning. U+FEFF does not count as a blank and
    // is kept.
    const QList<Case> cases = {
        {"heading only", QStringLiteral("Plan"), QString(), QStringLiteral("# 01 Plan\n")},
        {"blank briefing", QStringLiteral("Plan"), QStringLiteral(" \n\t\n"), QStringLiteral("# 01 Plan\n")},
        {"title over two lines", QStringLiteral("First\r\n\nSecond  line\u2029"), QString(),
         QStringLiteral("# 01 First Second  line\n")},
        {"outer blanks of the title go", QStringLiteral("  Plan  "), QString(), QStringLiteral("# 01 Plan\n")},
        {"a U+FEFF after the blanks stays", QStringLiteral(" \uFEFFPlan"), QStringLiteral("\uFEFFMore"),
         QStringLiteral("# 01 \uFEFFPlan\n\n\uFEFFMore\n")},
        {"inner blank lines of the briefing stay", QStringLiteral("Plan"),
         QStringLiteral("\r\n   \n\tIndented\n\nMore  \n \n"), QStringLiteral("# 01 Plan\n\n\tIndented\n\nMore\n")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NewTaskFolder::briefingText(1, c.title, c.briefing), c.expected) << c.label;
}

TEST(NewTaskFolderTexts, Messages) {
    const QUrl folder = QUrl::fromLocalFile(QStringLiteral("/cards/Card/04-write"));
    struct Case {
        Failure failure;
        QString text;
    };
    // Reasons are trimmed and get a full stop only if they do not already end in a mark such as
    // "?", "!" or an ellipsis. A reason with nothing but blanks reads as "unknown reason."
    const QList<Case> cases = {
        {Failure::packageExtension(QStringLiteral("app")),
         QStringLiteral("A name ending in \u201C.app\u201D makes the folder a package, shown as a file, not a "
                        "folder. Change or remove \u201C.app\u201D.")},
        {Failure::couldNotCreate(QStringLiteral("Disk full")),
         QStringLiteral("The task's folder could not be created: Disk full.")},
        {Failure::couldNotCreate(QStringLiteral("  Stopped\u2026 \n")),
         QStringLiteral("The task's folder could not be created: Stopped\u2026")},
        {Failure::couldNotCreate(QStringLiteral("Really?")),
         QStringLiteral("The task's folder could not be created: Really?")},
        {Failure::couldNotCreate(QStringLiteral(" \n")),
         QStringLiteral("The task's folder could not be created: unknown reason.")},
        {Failure::couldNotWriteBriefing(folder, QStringLiteral("Disk full!")),
         QStringLiteral("Tolvan made the folder \u201C04-write\u201D but could not finish writing BRIEFING.md in it: "
                        "Disk full! The folder is left as it is, with whatever was written. Adding again makes "
                        "another folder.")},
        {Failure::nameUnusable(),
         QStringLiteral("A folder cannot be named only dots, spaces, \u201C/\u201D or \u201C:\u201D.")},
        {Failure::nameTooLong(), QStringLiteral("That name is too long for a folder. Shorten it.")},
        {Failure::folderUnavailable(),
         QStringLiteral("Tolvan cannot reach this card's folder. Its disk may not be connected, or the folder may "
                        "have been deleted.")},
        {Failure::folderInTrash(), QStringLiteral("This card's folder is in the Trash. Put it back to add a task.")},
        {Failure::folderMissing(),
         QStringLiteral("This card's folder is no longer there. Use Locate\u2026 to point at where it is now.")},
        {Failure::folderNotWritable(),
         QStringLiteral("Tolvan cannot add a folder here. Use Locate\u2026 to choose this card's folder again and "
                        "restore access.")},
        {Failure::numbersExhausted(),
         QStringLiteral("Tolvan could not find a free number for this task. Add its folder by hand.")},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.failure.message(), c.text);
        // Callers that see only what() have to get the same text. It is decoded as UTF-8 because
        // the curly quotes lie outside ASCII.
        EXPECT_EQ(QString::fromUtf8(c.failure.what()), c.text);
    }
}

TEST(NewTaskFolderTexts, Previews) {
    EXPECT_EQ(NewTaskFolder::preview(std::nullopt, std::nullopt),
              QStringLiteral("Creates a numbered folder in this card's folder, with a BRIEFING.md in it."));
    // A number alone changes nothing: without a slug there is no name to show, so the text stays
    // general.
    EXPECT_EQ(NewTaskFolder::preview(std::nullopt, 3),
              QStringLiteral("Creates a numbered folder in this card's folder, with a BRIEFING.md in it."));
    // The number is padded as in the real folder name. The text adds "or the next free number"
    // because another folder can take 04 before this one is made.
    EXPECT_EQ(NewTaskFolder::preview(QStringLiteral("write-the-report"), 4),
              QStringLiteral("Creates the folder \u201C04-write-the-report\u201D, or the next free number, with a "
                             "BRIEFING.md in it."));
    // With no number known, the preview promises only the ending of the name.
    EXPECT_EQ(NewTaskFolder::preview(QStringLiteral("write-the-report"), std::nullopt),
              QStringLiteral("Creates a numbered folder ending \u201C-write-the-report\u201D, with a BRIEFING.md in "
                             "it."));
    // The warning has the same wording as the packageExtension failure, so a user reads one
    // explanation whether it is shown early or after an attempt.
    EXPECT_EQ(PackageExtensions::warning(QStringLiteral("bundle")),
              QStringLiteral("A name ending in \u201C.bundle\u201D makes the folder a package, shown as a file, "
                             "not a folder. Change or remove \u201C.bundle\u201D."));
}

} // namespace
} // namespace tolvan
