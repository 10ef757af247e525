/*
 * Checks how step lines are counted in Markdown text, how code fences hide them, how numbered
 * folders on disk become tasks, and how step counts are remembered between readings. The text
 * tests are tables of labelled cases run straight through the parsing functions. The folder tests
 * build a tree under "Card", list it and pass the entries to readTasks; a ScopedFileSystemFault
 * sees calls by path and either fails them with an errno or, returning 0, merely counts them.
 * Remembered counts outlive a single test, so they are forgotten around the tests that read
 * folders. A count is kept only when the file times lie far enough before the read, hence the
 * short sleeps before a first reading.
 */
#include "card_detail/CardTasks.h"

#include "card_detail/StepCountMemory.h"
#include "folders/FileSystemFaults.h"

#include "../folders/FolderFixture.h"

#include <gtest/gtest.h>

#include <QHash>
#include <QList>
#include <QString>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <functional>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

namespace tolvan {
namespace {

using Steps = CardTask::Steps;
using Count = CardTasks::StepCount;

// Step marks

TEST(CardTasksSteps, MarksCountOnlyAtTheStartOfALineAndFollowedByABlankATabOrNothing) {
    // The mark has three outcomes: no value for a line that is no step, false for an open step and
    // true for a ticked one. An open step must therefore not be mistaken for "no step" when the
    // optional is tested.
    struct Case {
        const char* label;
        QString line;
        std::optional<bool> mark;
    };
    // The accent cases pin down that whole characters are compared, not code units. In "- [ ]"
    // followed by U+0301 the accent belongs to the closing bracket, so that bracket no longer
    // matches; after a tab the accent stands alone, so "- [x]", tab, accent still counts as
    // ticked.
    const QList<Case> cases = {
        {"an open step alone", QStringLiteral("- [ ]"), false},
        {"an open step with text", QStringLiteral("- [ ] write it"), false},
        {"a ticked step with text", QStringLiteral("- [x] a"), true},
        {"a capital tick and a tab", QStringLiteral("- [X]\tb"), true},
        {"a tick and nothing", QStringLiteral("- [x]"), true},
        {"indented by a blank", QStringLiteral(" - [ ] a"), std::nullopt},
        {"an asterisk bullet", QStringLiteral("* [ ] a"), std::nullopt},
        {"a plus bullet", QStringLiteral("+ [ ] a"), std::nullopt},
        {"a numbered bullet", QStringLiteral("1. [ ] a"), std::nullopt},
        {"no blank after the hyphen", QStringLiteral("-[ ] a"), std::nullopt},
        {"a letter right after the box", QStringLiteral("- [ ]a"), std::nullopt},
        {"another letter in the box", QStringLiteral("- [y] a"), std::nullopt},
        {"a combining accent after the box", QStringLiteral("- [ ]\u0301 a"), std::nullopt},
        {"a combining accent on the blank after the box", QStringLiteral("- [x] \u0301a"), std::nullopt},
        {"a combining accent on the tick", QStringLiteral("- [x\u0301] a"), std::nullopt},
        {"a tab keeps its own character", QStringLiteral("- [x]\t\u0301a"), true},
        {"a no-break space is no blank", QStringLiteral("- [ ]\u00A0a"), std::nullopt},
        {"too short", QStringLiteral("- [ "), std::nullopt},
    };
    // The trace puts the case's label into a failure message, since the line number of the check
    // is the same for the whole table.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(CardTasks::stepMark(c.line), c.mark);
    }
}

TEST(CardTasksSteps, LinesEndAtEveryLineBreakAndLeadingByteOrderMarksAreDropped) {
    // The count is written as ticked steps, then all steps: "- [ ] a" and "- [x] b" on two lines
    // give {1, 2}.
    struct Case {
        const char* label;
        QString text;
        Count count;
    };
    // Cases that mix up position and content are worth tracing. "- [\n] a" splits into "- [" and
    // "] a", neither of them a step. With the invalid bytes, the first line begins with
    // replacement characters instead of a hyphen and drops out, while the bad byte in the second
    // line comes after the box and does no harm, which leaves {0, 1}.
    const QList<Case> cases = {
        {"empty", QString(), {0, 0}},
        {"no step lines", QStringLiteral("# Notes\nplain text\n"), {0, 0}},
        {"line feeds", QStringLiteral("- [ ] a\n- [x] b\n"), {1, 2}},
        {"CR LF", QStringLiteral("- [ ] a\r\n- [x] b\r\n"), {1, 2}},
        {"CR alone", QStringLiteral("- [ ] a\r- [x] b"), {1, 2}},
        {"LF CR is two breaks", QStringLiteral("- [ ] a\n\r- [x] b"), {1, 2}},
        {"line separator", QStringLiteral("- [ ] a\u2028- [x] b"), {1, 2}},
        {"next line", QStringLiteral("- [ ] a\u0085- [x] b"), {1, 2}},
        {"paragraph separator, vertical tab, form feed",
         QStringLiteral("- [ ] a\u2029- [x] b\v- [x] c\f- [ ] d"),
         {2, 4}},
        {"mixed breaks", QStringLiteral("- [ ] a\r\n- [x] b\r- [x] c\n- [ ] d\u2028- [X] e"), {3, 5}},
        {"a byte-order mark before the first line", QStringLiteral("\uFEFF- [x] a\n- [ ] b"), {1, 2}},
        {"every leading byte-order mark goes", QStringLiteral("\uFEFF\uFEFF\uFEFF- [x] a"), {1, 1}},
        {"a byte-order mark later is kept", QStringLiteral("- [x] a\n\uFEFF- [ ] b"), {1, 1}},
        {"a line break between the marks ends the line", QStringLiteral("- [\n] a"), {0, 0}},
        {"invalid bytes decoded as replacement characters", QString::fromUtf8("\xff\xfe- [x] a\n- [ ] \xc3 b"), {0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(CardTasks::countSteps(c.text), c.count);
    }
}

// Covers 7 breaks, 6 fillers and 40 offsets, 1680 texts in all. The assertion is a fatal one, so
// the first wrong combination ends the test instead of flooding the output.
TEST(CardTasksSteps, LineBreaksAreFoundAtEveryPositionOfLongLines) {
    // Long lines are scanned several units at a time: put each kind of break at every offset of a few blocks, after
    // plain text, tabs and letters from beyond Latin-1 that must not be taken for breaks.
    const QList<QChar> breaks = {u'\n', u'\v', u'\f', u'\r', QChar(0x85), QChar(0x2028), QChar(0x2029)};
    // Several fillers sit right beside a break in code order: the tab just before the line feed,
    // U+2027 just before U+2028 and U+202A just after U+2029. They show up a range comparison that
    // is off by one.
    const QList<QString> fillers = {QStringLiteral("x"),      QStringLiteral("\t"),     QStringLiteral("\u00E9"),
                                    QStringLiteral("\u0100"), QStringLiteral("\u2027"), QStringLiteral("\u202A")};
    for (const QChar lineBreak : breaks) {
        for (const QString& filler : fillers) {
            // The two fillers share 40 units, so the text keeps its length of 59. The first break
            // moves from index 6 to index 45 as the offset grows, while the second stays at index
            // 53.
            for (int offset = 0; offset < 40; ++offset) {
                const QString text = QStringLiteral("- [x] ") + filler.repeated(offset) + lineBreak +
                                     QStringLiteral("- [ ] ") + filler.repeated(40 - offset) + lineBreak +
                                     QStringLiteral("- [x]");
                // Missing a break joins two lines and loses the later mark: without the first
                // break the count would be {2, 2}, without the second {1, 2}.
                ASSERT_EQ(CardTasks::countSteps(text), (Count{2, 3}))
                    << "break " << int(lineBreak.unicode()) << " filler " << int(filler.at(0).unicode()) << " offset "
                    << offset;
            }
        }
    }
}

// Fences

TEST(CardTasksFences, ParsesTheOpeningOfAFence) {
    // No mark means that the line opens no fence; length and rest are then not compared, so their
    // values in such cases are mere fillers.
    struct Case {
        const char* label;
        QString line;
        std::optional<QChar> mark;
        qsizetype length;
        QString rest;
    };
    const QList<Case> cases = {
        {"three backticks", QStringLiteral("```"), u'`', 3, QString()},
        {"four tildes and an info string", QStringLiteral("~~~~ markdown"), u'~', 4, QStringLiteral(" markdown")},
        {"indented by three", QStringLiteral("   ```js"), u'`', 3, QStringLiteral("js")},
        {"indented by four", QStringLiteral("    ```"), std::nullopt, 0, QString()},
        {"a tab is no indentation", QStringLiteral("\t```"), std::nullopt, 0, QString()},
        {"two backticks", QStringLiteral("``"), std::nullopt, 0, QString()},
        {"blanks only", QStringLiteral("   "), std::nullopt, 0, QString()},
        {"mixed marks end the run", QStringLiteral("``~"), std::nullopt, 0, QString()},
        {"a run ends at the other mark", QStringLiteral("~~~`"), u'~', 3, QStringLiteral("`")},
        {"an accented third backtick", QStringLiteral("``\u0300`"), std::nullopt, 0, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const std::optional<CardTasks::Fence> fence = CardTasks::parseFence(c.line);
        // Has to be fatal: the comparisons below dereference both the parsed fence and the
        // expected mark, which is only valid when the two agree on being present.
        ASSERT_EQ(fence.has_value(), c.mark.has_value());
        if (fence) {
            EXPECT_EQ(fence->mark, *c.mark);
            EXPECT_EQ(fence->length, c.length);
            EXPECT_EQ(fence->rest.toString(), c.rest);
        }
    }
}

TEST(CardTasksFences, StepsInsideAFenceDoNotCount) {
    // The lines are joined with lineBreak and no break follows the last one. The field stands at
    // the end with a default so that only the cases about other breaks need to name it.
    struct Case {
        const char* label;
        QStringList lines;
        Count count;
        QString lineBreak = QStringLiteral("\n");
    };
    // A step placed after the supposed closing line reveals whether the fence was still open. With
    // four backticks as the opening, the line of three leaves it open and hides the next step, the
    // line of five closes it, and the last step counts: {1, 1}. In "``` a`b" nothing opens, so the
    // step below counts and the following "```" is itself an opening that hides the rest.
    const QList<Case> cases = {
        {"closed by three backticks", {"- [x] before", "```", "- [ ] inside", "```", "- [ ] after"}, {1, 2}},
        {"never closed runs to the end", {"- [x] before", "```", "- [ ] inside", "- [x] inside"}, {1, 1}},
        {"four are not closed by three",
         {"````", "- [ ] inside", "```", "- [ ] inside", "`````", "- [x] after"},
         {1, 1}},
        {"a closing line with text does not close", {"```", "```  x", "- [ ] inside", "```", "- [ ] after"}, {0, 1}},
        {"a closing line with trailing blanks closes", {"```", "- [ ] inside", "```  \t", "- [ ] after"}, {0, 1}},
        {"a backtick info string with a backtick opens nothing",
         {"``` a`b", "- [x] counted", "```", "- [ ] inside"},
         {1, 1}},
        {"the same info string after tildes opens a fence", {"~~~ a`b", "- [x] inside", "~~~", "- [ ] after"}, {0, 1}},
        {"backticks do not close a tilde fence", {"~~~", "```", "- [ ] inside", "~~~", "- [x] after"}, {1, 1}},
        {"a fence indented by four is no fence", {"    ```", "- [x] counted", "    ```"}, {1, 1}},
        {"a fence indented by three is one", {"   ```", "- [x] inside", "```", "- [ ] after"}, {0, 1}},
        {"a closing line indented by three closes", {"```", "- [x] inside", "   ```", "- [ ] after"}, {0, 1}},
        {"a closing line indented by four does not", {"```", "    ```", "- [x] inside"}, {0, 0}},
        {"an info string on the closing line keeps it open", {"```", "```js", "- [x] inside"}, {0, 0}},
        {"CR LF inside a fence", {"```", "- [x] inside", "```", "- [x] after"}, {1, 1}, QStringLiteral("\r\n")},
        {"a paragraph separator inside a fence",
         {"```", "- [x] inside", "```", "- [x] after"},
         {1, 1},
         QStringLiteral("\u2029")},
        // Whole characters: a prepended mark joins the backtick after it, nothing joins a tab.
        {"a prepended mark makes the info string's backtick another character",
         {QStringLiteral("```\u0600`"), QStringLiteral("- [ ]")},
         {0, 0}},
        {"a mark after a tab is a character of its own, so the line does not close",
         {QStringLiteral("```"), QStringLiteral("```\t\u0301"), QStringLiteral("- [ ]")},
         {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(CardTasks::countSteps(c.lines.join(c.lineBreak)), c.count);
    }
}

// Task folders on disk

class CardTasksFolderTest : public test::FolderFixture {
protected:
    // Counts remembered by an earlier test must not answer for a folder made here, since a new
    // folder may be given an inode that was in use before. Forgetting them first makes the first
    // reading in a test a real one.
    void SetUp() override {
        FolderFixture::SetUp();
        CardTasks::forgetStepCounts();
        makeFolder(QStringLiteral("Card"));
    }
    void TearDown() override { CardTasks::forgetStepCounts(); }

    // Yields a path relative to the fixture's root, as makeFolder and writeFile take it. Calls
    // that need an absolute path or a URL wrap the result in path() or url().
    QString card(const QString& relative) const { return QStringLiteral("Card/") + relative; }
    // The briefing is what turns a numbered folder into a task. Leaving out workingFile writes no
    // tolvan.md at all, whereas an empty byte array writes an empty one; the tests tell these two
    // situations apart.
    void makeTask(const QString& name, const std::optional<QByteArray>& workingFile = std::nullopt) {
        makeFolder(card(name));
        writeFile(card(name + QStringLiteral("/BRIEFING.md")), "# brief\n");
        if (workingFile)
            writeFile(card(name + QStringLiteral("/tolvan.md")), *workingFile);
    }
    // Only the name is placed under "Card"; the target is used as given, so callers pass an
    // absolute path for it.
    void link(const QString& target, const QString& name) { makeLink(target, card(name)); }
    // Kept apart from tasks() so that a test can hold on to an old listing and read tasks through
    // it after the disk has changed.
    QList<FolderEntry> entries() const { return FolderEntry::list(url(QStringLiteral("Card"))); }
    QList<CardTask> tasks() const { return CardTasks::readTasks(entries()); }
    static QList<std::int64_t> numbers(const QList<CardTask>& list) {
        QList<std::int64_t> result;
        for (const CardTask& t : list)
            result.append(t.number);
        return result;
    }
    static QStringList names(const QList<CardTask>& list) {
        QStringList result;
        for (const CardTask& t : list)
            result.append(t.name);
        return result;
    }
    // Lists and reads the whole folder again on each call, which matters to tests that count file
    // system calls. Both a missing task and a task without steps return no value, so a missing one
    // is also recorded as a failure.
    std::optional<Steps> stepsOf(const QString& name) {
        for (const CardTask& t : tasks()) {
            if (t.name == name)
                return t.steps;
        }
        ADD_FAILURE() << "no task " << name.toStdString();
        return std::nullopt;
    }
};

// Comparing the names as text would put "10-ship" ahead of "2-review"; the expected order follows
// the numbers 1, 2, 3, 10. A bare "3" is enough of a name, while "notes" has a briefing but no
// number and "04-x.md" has a number but is a file.
TEST_F(CardTasksFolderTest, TasksAreNumberedFoldersWithABriefingInNumericOrder) {
    makeTask(QStringLiteral("10-ship"));
    makeTask(QStringLiteral("2-review"));
    makeTask(QStringLiteral("01-setup"));
    makeTask(QStringLiteral("3"));
    makeFolder(card(QStringLiteral("notes")));
    writeFile(card(QStringLiteral("notes/BRIEFING.md")));
    writeFile(card(QStringLiteral("04-x.md")));

    const QList<CardTask> list = tasks();
    EXPECT_EQ(numbers(list), (QList<std::int64_t>{1, 2, 3, 10}));
    EXPECT_EQ(names(list), (QStringList{"01-setup", "2-review", "3", "10-ship"}));
    EXPECT_EQ(list[0].url, url(card(QStringLiteral("01-setup"))));
    EXPECT_EQ(list[0].status, CardStatus::notStarted);
    // Without a working file there is no progress to show, so steps has no value instead of being
    // {0, 0}.
    EXPECT_EQ(list[0].steps, std::nullopt);
}

// All three have the number 1. Comparing code units would give 01-b, 1-C, 1-a; the expected order
// shows that neither the leading zero nor the capital letter decides.
TEST_F(CardTasksFolderTest, EqualNumbersAreOrderedByName) {
    makeTask(QStringLiteral("01-b"));
    makeTask(QStringLiteral("1-a"));
    makeTask(QStringLiteral("1-C"));
    EXPECT_EQ(names(tasks()), (QStringList{"1-a", "01-b", "1-C"}));
}

// Each refused folder breaks one condition and meets the others as far as possible, so that a
// dropped check shows up as an extra name in the list.
TEST_F(CardTasksFolderTest, FoldersThatAreNotPlainOrLackARegularBriefingAreNoTasks) {
    makeTask(QStringLiteral("01-real"));
    // No briefing, a folder as briefing, a link as briefing.
    makeFolder(card(QStringLiteral("02-no-briefing")));
    makeFolder(card(QStringLiteral("03-briefing-folder/BRIEFING.md")));
    makeFolder(card(QStringLiteral("04-briefing-link")));
    writeFile(QStringLiteral("elsewhere.md"));
    link(path(QStringLiteral("elsewhere.md")), QStringLiteral("04-briefing-link/BRIEFING.md"));
    // A link to a task folder, and a package.
    makeTask(QStringLiteral("outside/06-target"));
    // The target lies one level down in "outside", which has no number, so it can only turn up in
    // the result if the link is followed.
    link(path(card(QStringLiteral("outside/06-target"))), QStringLiteral("05-link"));
    // Has a number and a regular briefing, so it is refused solely because a folder ending in .app
    // is a package.
    makeTask(QStringLiteral("05-tool.app"));
    // A number beyond 64 bits.
    makeTask(QStringLiteral("99999999999999999999-big"));
    // A digit joined by a combining accent.
    makeTask(QStringLiteral("7\u0301-accent"));

    EXPECT_EQ(names(tasks()), QStringList{QStringLiteral("01-real")});
    // The link is listed as no directory; told it is one, the task test still refuses it.
    EXPECT_EQ(CardTasks::taskNumber(FolderEntry{url(card(QStringLiteral("05-link"))), "05-link", true}), std::nullopt);
    // Takes nothing but the URL, so the answer comes from the disk and not from what a listing
    // claimed about the entry.
    EXPECT_FALSE(CardTasks::isPlainFolder(url(card(QStringLiteral("05-link")))));
    EXPECT_FALSE(CardTasks::isPlainFolder(url(card(QStringLiteral("05-tool.app")))));
    EXPECT_TRUE(CardTasks::isPlainFolder(url(card(QStringLiteral("01-real")))));
    // A URL that names no local file is refused even though its last part looks like a task name.
    EXPECT_FALSE(CardTasks::isPlainFolder(QUrl(QStringLiteral("https://example.com/01-x"))));
}

TEST_F(CardTasksFolderTest, FailedCallsMakeNoTask) {
    makeTask(QStringLiteral("01-a"));
    makeTask(QStringLiteral("02-b"));
    // The fault handler receives paths as encoded bytes, so the path to match has to be encoded in
    // the same way.
    const QByteArray refused = QFile::encodeName(path(card(QStringLiteral("02-b/BRIEFING.md"))));
    ScopedFileSystemFault fault([&](const QByteArray& p) { return p == refused ? EACCES : 0; });
    EXPECT_EQ(names(tasks()), QStringList{QStringLiteral("01-a")});
}

// Two of the three marks are ticked, the capital X with a tab among them, hence {2, 3}. An empty
// file, one without step lines and a missing one all come out as no steps.
TEST_F(CardTasksFolderTest, WorkingFileStepsBecomeTheTaskProgress) {
    makeTask(QStringLiteral("01-steps"), "# 01\n\n## Steps\n- [x] one\n- [ ] two\n- [X]\tthree\n");
    makeTask(QStringLiteral("02-empty"), "");
    makeTask(QStringLiteral("03-no-steps"), "# Notes only\n");
    makeTask(QStringLiteral("04-none"));
    EXPECT_EQ(stepsOf(QStringLiteral("01-steps")), (Steps{2, 3}));
    EXPECT_EQ(stepsOf(QStringLiteral("02-empty")), std::nullopt);
    EXPECT_EQ(stepsOf(QStringLiteral("03-no-steps")), std::nullopt);
    EXPECT_EQ(stepsOf(QStringLiteral("04-none")), std::nullopt);
}

TEST_F(CardTasksFolderTest, WorkingFilesAreReadUpToTheLimit) {
    const QByteArray step = "- [x] a\n";
    // One step line takes 8 bytes, so 32768 of them make 262144. The assertion below guards the
    // division: a limit that is no multiple of 8 would leave the file short of the boundary under
    // test.
    QByteArray exact = step.repeated(CardTasks::workingFileLimit / step.size());
    ASSERT_EQ(exact.size(), CardTasks::workingFileLimit);
    makeTask(QStringLiteral("01-exact"), exact);
    // A single byte more, and the file is refused as a whole; it is not cut at the limit and
    // counted in part.
    makeTask(QStringLiteral("02-over"), exact + "\n");
    EXPECT_EQ(stepsOf(QStringLiteral("01-exact")), (Steps{32768, 32768}));
    EXPECT_EQ(stepsOf(QStringLiteral("02-over")), std::nullopt);
    EXPECT_EQ(CardTasks::readWorkingFile(url(card(QStringLiteral("02-over/tolvan.md")))), std::nullopt);
    // The text is plain ASCII, so one byte becomes one QChar and the two sizes can be compared
    // directly.
    EXPECT_EQ(CardTasks::readWorkingFile(url(card(QStringLiteral("01-exact/tolvan.md"))))->size(),
              CardTasks::workingFileLimit);
}

// Opening a named pipe for reading normally blocks until somebody opens it for writing, so a plain
// open would hang the caller. The link and the folder complete the set of things that bear the
// working file's name without being regular files.
TEST_F(CardTasksFolderTest, WorkingFilesThatAreNoRegularFilesAreRefusedWithoutWaiting) {
    makeTask(QStringLiteral("01-fifo"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(path(card(QStringLiteral("01-fifo/tolvan.md")))).constData(), 0600), 0);
    makeTask(QStringLiteral("02-link"));
    writeFile(QStringLiteral("steps.md"), "- [x] a\n");
    link(path(QStringLiteral("steps.md")), QStringLiteral("02-link/tolvan.md"));
    makeTask(QStringLiteral("03-folder"));
    makeFolder(card(QStringLiteral("03-folder/tolvan.md")));

    std::atomic<bool> done = false;
    // Starts with a value, so finding none at the end proves that the reader ran and refused the
    // pipe. The thread writes it and the test looks at it only after join; just the flag is polled
    // meanwhile, which is why that one is atomic.
    std::optional<QString> fifo = QStringLiteral("unread");
    std::thread reader([&] {
        fifo = CardTasks::readWorkingFile(url(card(QStringLiteral("01-fifo/tolvan.md"))));
        done = true;
    });
    // Waits up to two seconds, 200 times 10 ms, and stops early once the reader is done.
    for (int i = 0; i < 200 && !done; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (!done) {
        // Let the reader go before failing: open the pipe's other end.
        const int writer = ::open(QFile::encodeName(path(card(QStringLiteral("01-fifo/tolvan.md")))).constData(),
                                  O_WRONLY | O_NONBLOCK);
        // FAIL returns from the test, and destroying a thread that is still joinable would
        // terminate the whole process, so the join has to come first.
        reader.join();
        if (writer >= 0)
            ::close(writer);
        FAIL() << "reading a named pipe waited";
    }
    reader.join();
    EXPECT_EQ(fifo, std::nullopt);
    // The folders remain tasks, as their briefings are in order; they merely have no steps. Were
    // one of them no task, stepsOf would report that as a failure of its own.
    EXPECT_EQ(stepsOf(QStringLiteral("01-fifo")), std::nullopt);
    EXPECT_EQ(stepsOf(QStringLiteral("02-link")), std::nullopt);
    EXPECT_EQ(stepsOf(QStringLiteral("03-folder")), std::nullopt);
}

// The last part of the path is a regular file here and only its folder is a link, so refusing
// links at the file name alone would not be enough.
TEST_F(CardTasksFolderTest, ATaskFolderSwappedForALinkIsNotFollowedToItsWorkingFile) {
    makeTask(QStringLiteral("elsewhere"), "- [x] a\n");
    link(path(card(QStringLiteral("elsewhere"))), QStringLiteral("01-swapped"));
    EXPECT_EQ(CardTasks::readWorkingFile(url(card(QStringLiteral("01-swapped/tolvan.md")))), std::nullopt);
    // The same file can be read through its real folder, which shows that the link caused the
    // refusal above.
    EXPECT_TRUE(CardTasks::readWorkingFile(url(card(QStringLiteral("elsewhere/tolvan.md")))).has_value());
}

TEST_F(CardTasksFolderTest, EachFailingCallLeavesTheTaskWithoutSteps) {
    makeTask(QStringLiteral("01-a"), "- [x] a\n");
    const QByteArray folder = QFile::encodeName(path(card(QStringLiteral("01-a"))));
    const QByteArray file = folder + "/tolvan.md";
    // The working file's calls in order: status before opening, open, status of the descriptor, read.
    for (int failing = 1; failing <= 4; ++failing) {
        SCOPED_TRACE(failing);
        int calls = 0;
        // The path is compared first, so calls on other paths do not advance the counter. With
        // failing at 3, the first two calls on the working file pass and the third gets EIO.
        ScopedFileSystemFault fault([&](const QByteArray& p) { return p == file && ++calls == failing ? EIO : 0; });
        EXPECT_EQ(CardTasks::readWorkingFile(url(card(QStringLiteral("01-a/tolvan.md")))), std::nullopt);
    }
    {
        // The working file itself is left alone here: failing the calls on its folder must be
        // enough to refuse the read.
        ScopedFileSystemFault fault([&](const QByteArray& p) { return p == folder ? EACCES : 0; });
        EXPECT_EQ(CardTasks::readWorkingFile(url(card(QStringLiteral("01-a/tolvan.md")))), std::nullopt);
    }
    // With no fault in place the read succeeds, so the refusals above came from the faults and not
    // from the setup.
    EXPECT_EQ(CardTasks::readWorkingFile(url(card(QStringLiteral("01-a/tolvan.md")))), QStringLiteral("- [x] a\n"));
}

TEST_F(CardTasksFolderTest, AWorkingFileUrlHoldingANulNamesNothing) {
    makeTask(QStringLiteral("01-a"), "- [x] a\n");
    // Cut at the NUL, the path would name the working file.
    QUrl withNul = url(card(QStringLiteral("01-a/tolvan.md")));
    // The "%00" is percent-encoding that toLocalFile turns into a real NUL character. The
    // assertion after it makes sure of that, as without the NUL the path would just name a file
    // that does not exist.
    withNul.setPath(withNul.path() + QStringLiteral("%00.txt"), QUrl::TolerantMode);
    ASSERT_TRUE(withNul.toLocalFile().contains(QChar(u'\0')));
    EXPECT_EQ(CardTasks::readWorkingFile(withNul), std::nullopt);
    // Here the NUL sits in the folder's part of the path: cut there, it would name the existing
    // folder 01-a, with tolvan.md still as the file name after it.
    QUrl folderWithNul = url(card(QStringLiteral("01-a")));
    folderWithNul.setPath(folderWithNul.path() + QStringLiteral("%00x/tolvan.md"), QUrl::TolerantMode);
    EXPECT_EQ(CardTasks::readWorkingFile(folderWithNul), std::nullopt);
}

// Many tasks, read in batches, in two folders whose entries are listed mixed: each task keeps its own steps, both
// when read afresh and when remembered, and folders without a briefing among them are no tasks.
TEST_F(CardTasksFolderTest, ManyTasksOfSeveralFoldersEachKeepTheirOwnSteps) {
    makeFolder(QStringLiteral("Other"));
    // Done is at most 2 and total at least 3, so the pair is always possible; task 7 gets {1, 5}.
    // Neighbouring numbers differ in their done count, so steps handed to the wrong neighbour are
    // noticed.
    const auto stepsFor = [](int i) { return Steps{i % 3, 3 + i % 5}; };
    const auto workingFileFor = [&](int i) {
        QByteArray text;
        const Steps steps = stepsFor(i);
        for (std::int64_t k = 0; k < steps.total; ++k)
            text += k < steps.done ? "- [x] done\n" : "- [ ] open\n";
        return text;
    };
    constexpr int count = 75;
    for (int i = 1; i <= count; ++i) {
        const QString name = QStringLiteral("%1-task").arg(i, 3, 10, QChar(u'0'));
        // Holds for 10, 20 and so on up to 70: seven folders with a working file but no briefing.
        if (i % 10 == 0) {
            makeFolder(card(name)); // no briefing
            writeFile(card(name + QStringLiteral("/tolvan.md")), workingFileFor(i));
        } else {
            makeTask(name, workingFileFor(i));
        }
        makeFolder(QStringLiteral("Other/") + name);
        writeFile(QStringLiteral("Other/") + name + QStringLiteral("/BRIEFING.md"), "# brief\n");
        // Shifted by one against "Card", so two tasks of the same number in the two folders never
        // expect the same steps.
        writeFile(QStringLiteral("Other/") + name + QStringLiteral("/tolvan.md"), workingFileFor(i + 1));
    }
    // Let the times fall behind the clock, so that the counts are kept.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    const QList<FolderEntry> cardEntries = entries();
    const QList<FolderEntry> otherEntries = FolderEntry::list(url(QStringLiteral("Other")));
    QList<FolderEntry> mixed;
    // Yields one entry of "Card", one of "Other", then three of "Card" to one of "Other" in turn.
    // The loop after this one appends the 50 entries of "Other" that were passed over as a single
    // long run.
    for (qsizetype i = 0; i < std::max(cardEntries.size(), otherEntries.size()); ++i) {
        if (i < cardEntries.size())
            mixed.append(cardEntries[i]);
        if (i % 3 == 0 && i < otherEntries.size())
            mixed.append(otherEntries[i]); // runs of one folder's entries, of differing lengths
    }
    for (qsizetype i = 0; i < otherEntries.size(); ++i) {
        if (i % 3 != 0)
            mixed.append(otherEntries[i]);
    }

    // The order matters: the first pass starts with nothing remembered and fills the memory, the
    // second uses it on the same entries.
    for (const bool remembered : {false, true}) {
        SCOPED_TRACE(remembered ? "remembered" : "afresh");
        // How often the reader asks about each working file: once each, for its status, when remembered.
        QHash<QByteArray, int> asked;
        ScopedFileSystemFault fault([&](const QByteArray& p) {
            if (p.endsWith("/tolvan.md"))
                ++asked[p];
            return 0;
        });
        const QList<CardTask> found = CardTasks::readTasks(mixed);
        EXPECT_EQ(asked.size(), 2 * count);
        for (auto it = asked.cbegin(); it != asked.cend(); ++it) {
            // The numbers are padded to three digits, so "0-task/" matches just the multiples of
            // ten. Their working files cost a single call even when read afresh, because a folder
            // that is no task is not read any further.
            const bool noTask = it.key().contains("/Card/") && it.key().contains("0-task/");
            if (remembered || noTask)
                EXPECT_EQ(it.value(), 1) << it.key().toStdString();
            else
                EXPECT_GT(it.value(), 1) << it.key().toStdString();
        }
        // These names hide the fixture's card() function within the loop body; the counters are
        // raised through the conditional expression at its end.
        int card = 0;
        int other = 0;
        for (const CardTask& task : found) {
            const bool inOther = task.url.toLocalFile().contains(QStringLiteral("/Other/"));
            const int i = static_cast<int>(task.number);
            EXPECT_EQ(task.steps, inOther ? stepsFor(i + 1) : stepsFor(i)) << task.url.toLocalFile().toStdString();
            EXPECT_FALSE(!inOther && i % 10 == 0) << "a folder without a briefing is no task";
            ++(inOther ? other : card);
        }
        // 75 less the 7 folders without a briefing makes 68, next to all 75 of "Other".
        EXPECT_EQ(card, count - count / 10);
        EXPECT_EQ(other, count);
        // Both folders end up in one list sorted by number, not one after the other. Equal numbers
        // from the two may stand side by side, which a strict comparison accepts.
        EXPECT_TRUE(std::is_sorted(found.cbegin(), found.cend(),
                                   [](const CardTask& a, const CardTask& b) { return a.number < b.number; }));
    }
}

TEST_F(CardTasksFolderTest, AnUnchangedWorkingFileIsNotReadAgainAndAChangedOneIs) {
    makeTask(QStringLiteral("01-a"), "- [x] a\n- [ ] b\n");
    // Let the file's change time fall behind the clock, so that its count is kept.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_EQ(stepsOf(QStringLiteral("01-a")), (Steps{1, 2}));

    const QByteArray file = QFile::encodeName(path(card(QStringLiteral("01-a/tolvan.md"))));
    // Goes up with each intercepted call on the working file, its status included, so a value of 1
    // means that the file was not opened.
    int opens = 0;
    {
        // Counts the calls that pass the status check: the open and what follows it.
        ScopedFileSystemFault fault([&](const QByteArray& p) {
            if (p == file)
                ++opens;
            return 0;
        });
        EXPECT_EQ(stepsOf(QStringLiteral("01-a")), (Steps{1, 2}));
        EXPECT_EQ(opens, 1) << "only the status of the unchanged file is read";

        // The same size, other contents: the change time tells.
        writeFile(card(QStringLiteral("01-a/tolvan.md")), "- [x] a\n- [x] b\n");
        // Reset after the write, so that only calls made by the next reading are counted.
        opens = 0;
        EXPECT_EQ(stepsOf(QStringLiteral("01-a")), (Steps{2, 2}));
        EXPECT_GT(opens, 1);
    }
}

// What is remembered of a task never outlives a change on disk: each change between two readings is seen by the
// second one, through the entries listed afresh and through the entries of the first listing alike.
TEST_F(CardTasksFolderTest, EveryChangeBetweenTwoReadingsIsSeenDespiteTheRememberedCount) {
    // Comes to 16 bytes, and so do the replacement texts that claim the same size. With an equal
    // size and a restored modification time, the reader must notice the change by other means.
    const QByteArray original = "- [x] a\n- [ ] b\n";
    const QString folder = QStringLiteral("01-a");
    const QString file = QStringLiteral("01-a/tolvan.md");
    // Gives the working file at path the modification time it had before (the change time moves regardless).
    const auto keepModificationTime = [this](const QString& relative, const struct timespec& modified) {
        // The first entry is the access time, left untouched by UTIME_OMIT; the second is the
        // modification time being put back.
        const struct timespec times[2] = {{0, UTIME_OMIT}, modified};
        ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path(relative)).constData(), times, AT_SYMLINK_NOFOLLOW), 0);
    };
    struct Case {
        const char* label;
        // Receives the modification time the working file had before the change, for the cases
        // that disguise a replacement by restoring it.
        std::function<void(const struct timespec& modified)> change;
        QStringList names;          // the tasks the second reading finds
        std::optional<Steps> steps; // of 01-a, when it is found
    };
    const QList<Case> cases = {
        {"rewritten in place with the same size and modification time",
         [&](const struct timespec& modified) {
             writeFile(card(file), "- [x] a\n- [x] b\n");
             keepModificationTime(card(file), modified);
         },
         {folder},
         Steps{2, 2}},
        {"a step added at the end",
         [&](const struct timespec&) { writeFile(card(file), original + "- [ ] c\n"); },
         {folder},
         Steps{1, 3}},
        {"swapped for another file of the same size and modification time",
         [&](const struct timespec& modified) {
             // The replacement gets its time before it is moved into place, so what then bears the
             // working file's name agrees in size and modification time but is a different inode.
             writeFile(card(QStringLiteral("01-a/next.md")), "- [ ] a\n- [ ] b\n");
             keepModificationTime(card(QStringLiteral("01-a/next.md")), modified);
             move(card(QStringLiteral("01-a/next.md")), card(file));
         },
         {folder},
         Steps{0, 2}},
        {"replaced by a named pipe",
         [&](const struct timespec&) {
             // mkfifo fails on a name that exists, so the old file has to go first.
             remove(card(file));
             ASSERT_EQ(::mkfifo(QFile::encodeName(path(card(file))).constData(), 0600), 0);
         },
         {folder},
         std::nullopt},
        {"removed", [&](const struct timespec&) { remove(card(file)); }, {folder}, std::nullopt},
        {"the briefing removed",
         [&](const struct timespec&) { remove(card(QStringLiteral("01-a/BRIEFING.md"))); },
         {},
         std::nullopt},
        {"the task folder swapped for a link to it",
         [&](const struct timespec&) {
             // The folder keeps its contents and is reachable under the old name, but now through
             // a link. The old listing still describes a directory there, so the reader has to
             // look at the disk again to drop the task.
             makeFolder(QStringLiteral("elsewhere"));
             move(card(folder), QStringLiteral("elsewhere/01-a"));
             link(path(QStringLiteral("elsewhere/01-a")), folder);
         },
         {},
         std::nullopt},
        {"the task folder swapped for a copy of it",
         [&](const struct timespec& modified) {
             move(card(folder), QStringLiteral("old-01-a"));
             makeTask(folder, "- [ ] a\n- [x] b\n");
             keepModificationTime(card(file), modified);
         },
         {folder},
         Steps{1, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Earlier cases leave differing remains, some of them outside "Card", so what exists is
        // cleared before the tree is built anew.
        for (const QString& left : {QStringLiteral("Card"), QStringLiteral("elsewhere"), QStringLiteral("old-01-a")}) {
            if (QFileInfo::exists(path(left)))
                remove(left);
        }
        CardTasks::forgetStepCounts();
        makeFolder(QStringLiteral("Card"));
        makeTask(folder, original);
        // Let the times fall behind the clock, so that the count is kept.
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        const QList<FolderEntry> listedBefore = entries();
        // value(0) returns a default task when the list is empty, so a missing task fails the
        // comparison instead of reading past the end.
        ASSERT_EQ(CardTasks::readTasks(listedBefore).value(0).steps, (Steps{1, 2}));
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(path(card(file))).constData(), &st), 0);
        {
            // The second reading of the unchanged task reads only statuses: it is remembered.
            int opens = 0;
            const QByteArray working = QFile::encodeName(path(card(file)));
            ScopedFileSystemFault fault([&](const QByteArray& p) {
                opens += p == working;
                return 0;
            });
            ASSERT_EQ(CardTasks::readTasks(listedBefore).value(0).steps, (Steps{1, 2}));
            // Guards the case itself: if the count were not remembered at this point, noticing the
            // change afterwards would prove nothing.
            ASSERT_EQ(opens, 1);
        }

        c.change(st.st_mtim);

        // Both readings follow the same change. The second uses the listing from before it, whose
        // entries may name something that is gone or has become a link.
        for (const bool afresh : {true, false}) {
            SCOPED_TRACE(afresh ? "listed afresh" : "listed before the change");
            std::atomic<bool> done = false;
            QList<CardTask> found;
            std::thread reader([&] {
                // Written by the thread and examined only after join, like the result in the named
                // pipe test above; the same two-second limit applies, since one case puts a pipe
                // in the file's place.
                found = CardTasks::readTasks(afresh ? entries() : listedBefore);
                done = true;
            });
            for (int i = 0; i < 200 && !done; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            if (!done) {
                // Let the reader go before failing: open the pipe's other end.
                const int writer = ::open(QFile::encodeName(path(card(file))).constData(), O_WRONLY | O_NONBLOCK);
                reader.join();
                if (writer >= 0)
                    ::close(writer);
                FAIL() << "reading the tasks waited";
            }
            reader.join();
            EXPECT_EQ(names(found), c.names);
            // Cases that expect no task leave nothing to index, and an unexpected empty list has
            // already failed on the names.
            if (!found.isEmpty()) {
                EXPECT_EQ(found[0].steps, c.steps);
            }
        }
    }
}

// The memory of counts, with made-up versions of a task folder and its working file.
TEST(StepCountMemory, KeepsCountsOnlyOfUnchangedItemsWhoseTimesLieBeforeTheRead) {
    // Runs outside the folder fixture, so it has to clear the shared memory itself, here and again
    // at the end.
    CardTasks::forgetStepCounts();
    // Seconds and nanoseconds, so the read takes place at 1,000,000.5 s; the times below are
    // placed relative to it.
    const StepCountMemory::Moment moment{1'000'000, 500'000'000};
    FileVersion folder;
    folder.device = 7;
    folder.inode = 42;
    folder.mode = S_IFDIR | 0755;
    // Neither time is a whole second, which keeps them clear of the stricter rule tested further
    // down. The change at 999,999.4 s lies 1.1 s before the read and is old enough.
    folder.modified = {999'990, 1};
    folder.changed = {999'999, 400'000'000};
    FileVersion file = folder;
    file.inode = 43;
    file.mode = S_IFREG | 0644;
    file.size = 10;
    const Steps steps{1, 2};

    StepCountMemory::remember(folder, file, steps, moment);
    const std::optional<StepCountMemory::Kept> kept = StepCountMemory::recall(folder);
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->workingFile, file);
    EXPECT_EQ(kept->steps, steps);
    {
        // Several at once: each answer is the single one's, nothing for a missing folder, and every answer is set.
        FileVersion other = folder;
        other.inode = 44;
        FileVersion changed = folder;
        changed.size += 1;
        const std::array<const FileVersion*, 4> folders{&other, &folder, nullptr, &changed};
        std::array<std::optional<StepCountMemory::Kept>, 4> found;
        // Filled with a plausible answer beforehand, so a slot that recall left alone would show
        // up as a wrong hit in places 0, 2 and 3.
        found.fill(StepCountMemory::Kept{file, steps});
        StepCountMemory::recall(folders, found);
        EXPECT_EQ(found[0].has_value(), false);
        ASSERT_TRUE(found[1]);
        EXPECT_EQ(found[1]->workingFile, file);
        EXPECT_EQ(found[1]->steps, steps);
        EXPECT_EQ(found[2].has_value(), false);
        EXPECT_EQ(found[3].has_value(), false);
    }

    struct Case {
        const char* label;
        // Applied to the folder's version as well as to the file's, so one table covers both ways
        // in which a remembered count goes stale.
        std::function<void(FileVersion&)> change;
    };
    const QList<Case> changes = {
        {"another size", [](FileVersion& v) { v.size += 1; }},
        {"another change time", [](FileVersion& v) { v.changed.tv_nsec += 1; }},
        {"another modification time", [](FileVersion& v) { v.modified.tv_sec -= 1; }},
        {"another inode", [](FileVersion& v) { v.inode += 100; }},
        {"another device", [](FileVersion& v) { v.device += 1; }},
        {"another type", [](FileVersion& v) { v.mode = S_IFLNK | 0777; }},
    };
    for (const Case& c : changes) {
        SCOPED_TRACE(c.label);
        FileVersion changedFolder = folder;
        c.change(changedFolder);
        EXPECT_EQ(StepCountMemory::recall(changedFolder), std::nullopt);
        FileVersion changedFile = file;
        c.change(changedFile);
        // recall is given the folder alone and hands back the file's version, so it is up to the
        // caller to compare that with the file as it is now. This checks that the comparison sees
        // the difference.
        EXPECT_FALSE(changedFile == file);
    }

    // Changed at the moment of the read: a second change in the same tick would not move the times.
    FileVersion racy = file;
    racy.changed = moment;
    // Refusing to keep the new count is not enough: the entry stored for this folder at the start
    // must go too, or it would answer for a file that has changed since.
    StepCountMemory::remember(folder, racy, steps, moment);
    EXPECT_EQ(StepCountMemory::recall(folder), std::nullopt) << "nothing is kept of that folder any more";
    FileVersion racyFolder = folder;
    // Lies 0.1 s after the read. The folder's modification time alone is enough to prevent
    // keeping, even with an older change time and an older file.
    racyFolder.modified = {1'000'000, 600'000'000};
    StepCountMemory::remember(racyFolder, file, steps, moment);
    EXPECT_EQ(StepCountMemory::recall(racyFolder), std::nullopt);

    // Whole seconds may come from a file system that keeps no finer times: they must lie two seconds back.
    FileVersion coarse = file;
    // Lies 1.5 s before the read and is refused, though the folder's own 999,999.4 s is later and
    // accepted: the zero nanoseconds make the difference.
    coarse.changed = {999'999, 0};
    StepCountMemory::remember(folder, coarse, steps, moment);
    EXPECT_EQ(StepCountMemory::recall(folder), std::nullopt);
    coarse.changed = {999'998, 0};
    // At 999,998 s the change lies 2.5 s back and is kept. Having no steps is remembered as well:
    // recall then returns an entry whose steps are empty, which is not the same as returning no
    // entry.
    StepCountMemory::remember(folder, coarse, std::nullopt, moment);
    ASSERT_TRUE(StepCountMemory::recall(folder));
    EXPECT_EQ(StepCountMemory::recall(folder)->steps, std::nullopt);
    CardTasks::forgetStepCounts();
}

// Adding, removing or renaming an entry moves a folder's times, so a folder whose version is
// unchanged still has the briefing seen before, and no call on the briefing is needed.
TEST_F(CardTasksFolderTest, AnUnchangedTaskFolderIsKnownToHoldItsBriefing) {
    makeTask(QStringLiteral("01-a"), "- [x] a\n");
    // Without this pause the folder's times could be too close to the first reading for anything
    // to be kept, and the second reading would have to look at the briefing again.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_EQ(names(tasks()), QStringList{QStringLiteral("01-a")});

    const QByteArray briefing = QFile::encodeName(path(card(QStringLiteral("01-a/BRIEFING.md"))));
    int briefingCalls = 0;
    ScopedFileSystemFault fault([&](const QByteArray& p) {
        if (p == briefing)
            ++briefingCalls;
        return 0;
    });
    EXPECT_EQ(names(tasks()), QStringList{QStringLiteral("01-a")});
    EXPECT_EQ(briefingCalls, 0);

    // Replacing the briefing changes the folder: it is looked at again.
    remove(card(QStringLiteral("01-a/BRIEFING.md")));
    // The name is back but now belongs to a folder, so a check for mere existence would wrongly
    // keep the task.
    makeFolder(card(QStringLiteral("01-a/BRIEFING.md")));
    EXPECT_EQ(names(tasks()), QStringList());
    // The counter was still 0 before the replacement, so this single call comes from looking at
    // the briefing again.
    EXPECT_EQ(briefingCalls, 1);
}

} // namespace
} // namespace tolvan
