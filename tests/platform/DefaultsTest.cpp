/*
 * Exercises a settings store kept in a JSON file: values keep their types, two processes can write
 * at once, and whatever cannot be read as a suite is moved aside before a new file takes its
 * place. Several tests damage or replace the file behind the store's back and then look at the
 * folder around it. Reads that could hang or eat memory happen in a child process, which is this
 * same executable started again with a gtest filter and with environment variables that switch on
 * the DefaultsChild tests.
 */
#include "platform/Defaults.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>

#include <algorithm>
#include <chrono>
#include <thread>

#include <sys/stat.h>
#include <unistd.h>

namespace tolvan {
namespace {

Defaults freshSuite() { return Defaults(test::makeTempDirectory(QStringLiteral("defaults")) + QStringLiteral("/suite.json")); }

TEST(Defaults, valuesKeepTheirTypes) {
    Defaults d = freshSuite();
    EXPECT_TRUE(d.setBool(QStringLiteral("flag"), false));
    // This is 2^53 + 1. Passed through a double it would come back as 9'007'199'254'740'992.
    EXPECT_TRUE(d.setInteger(QStringLiteral("count"), 9'007'199'254'740'993LL)); // beyond a double's precision
    EXPECT_TRUE(d.setDouble(QStringLiteral("ratio"), 0.25));
    EXPECT_TRUE(d.setString(QStringLiteral("name"), QStringLiteral("Plan \u00E9")));
    // The explicit length keeps the leading zero byte from ending the array, and 0xff is never
    // valid UTF-8, so the blob cannot pass as plain text.
    EXPECT_TRUE(d.setData(QStringLiteral("blob"), QByteArray("\x00\x01\xff", 3)));
    EXPECT_TRUE(d.set(QStringLiteral("list"), QVariantList{1, QStringLiteral("two"), true}));
    EXPECT_TRUE(d.set(QStringLiteral("map"), QVariantMap{{QStringLiteral("k"), 2.5}}));

    // A second object on the same path, so the values come from the file and not from anything d
    // remembers.
    Defaults reread(d.path());
    EXPECT_EQ(reread.boolValue(QStringLiteral("flag")), false);
    EXPECT_EQ(reread.integerValue(QStringLiteral("count")), 9'007'199'254'740'993LL);
    EXPECT_EQ(reread.doubleValue(QStringLiteral("ratio")), 0.25);
    EXPECT_EQ(reread.stringValue(QStringLiteral("name")), QStringLiteral("Plan \u00E9"));
    EXPECT_EQ(reread.dataValue(QStringLiteral("blob")), QByteArray("\x00\x01\xff", 3));
    const auto list = reread.arrayValue(QStringLiteral("list"));
    ASSERT_TRUE(list);
    // The 1 went in as an int and comes back as a 64-bit integer: the width may change, but it
    // stays an integer and does not become a double.
    EXPECT_EQ(list->at(0).typeId(), QMetaType::LongLong);
    EXPECT_EQ(list->at(1).toString(), u"two");
    EXPECT_EQ(list->at(2).typeId(), QMetaType::Bool);
    EXPECT_EQ(reread.dictionaryValue(QStringLiteral("map"))->value(QStringLiteral("k")).toDouble(), 2.5);
}

TEST(Defaults, aKeyOfAnotherTypeReadsAsAbsent) {
    Defaults d = freshSuite();
    // Text made of digits stays text; no reader below parses it into 1500.
    d.setString(QStringLiteral("focusTargetSeconds"), QStringLiteral("1500"));
    d.setInteger(QStringLiteral("count"), 3);
    d.setBool(QStringLiteral("flag"), true);
    EXPECT_FALSE(d.integerValue(QStringLiteral("focusTargetSeconds")));
    EXPECT_FALSE(d.boolValue(QStringLiteral("focusTargetSeconds")));
    // No conversion either way between integers and booleans: 3 is not true, and true is not 1.
    EXPECT_FALSE(d.boolValue(QStringLiteral("count")));
    EXPECT_FALSE(d.stringValue(QStringLiteral("flag")));
    EXPECT_FALSE(d.integerValue(QStringLiteral("flag")));
    EXPECT_EQ(d.doubleValue(QStringLiteral("count")), 3.0); // an integer is a number too
    EXPECT_FALSE(d.boolValue(QStringLiteral("missing")));
}

TEST(Defaults, removingAndUnreadableFiles) {
    Defaults d = freshSuite();
    d.setBool(QStringLiteral("a"), true);
    d.remove(QStringLiteral("a"));
    EXPECT_FALSE(d.contains(QStringLiteral("a")));
    QFile file(d.path());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("not json");
    file.close();
    EXPECT_FALSE(d.boolValue(QStringLiteral("a")));
    EXPECT_TRUE(d.setBool(QStringLiteral("b"), true)); // a damaged file is replaced by a good one
    EXPECT_EQ(d.boolValue(QStringLiteral("b")), true);
}

TEST(Defaults, standardSuiteLivesInTheConfigHome) {
    EXPECT_TRUE(Defaults::standardPath().startsWith(qEnvironmentVariable("XDG_CONFIG_HOME")));
}

// Child mode: started by the test below as a second process that writes its own keys into the same suite.
TEST(DefaultsChild, writeKeys) {
    const QString path = qEnvironmentVariable("TOLVAN_DEFAULTS_CHILD_PATH");
    // In an ordinary run of the whole executable the variable is not set, and the test steps
    // aside.
    if (path.isEmpty())
        GTEST_SKIP() << "runs only as the second writer of the two-process test";
    const QString prefix = qEnvironmentVariable("TOLVAN_DEFAULTS_CHILD_PREFIX");
    Defaults d(path);
    for (int i = 0; i < 40; ++i)
        ASSERT_TRUE(d.setInteger(prefix + QString::number(i), i));
}

TEST(Defaults, twoProcessesWritingAtOnceLoseNoKey) {
    const QString path = test::makeTempDirectory(QStringLiteral("shared")) + QStringLiteral("/suite.json");
    QList<QProcess*> writers;
    // Both writers are started before either is waited for, so that their writes can overlap.
    for (const char* prefix : {"a", "b"}) {
        auto* p = new QProcess;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TOLVAN_DEFAULTS_CHILD_PATH"), path);
        env.insert(QStringLiteral("TOLVAN_DEFAULTS_CHILD_PREFIX"), QString::fromLatin1(prefix));
        p->setProcessEnvironment(env);
        // The filter matches readSuite as well, but that one skips itself, since its own variable
        // is not set here.
        p->start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=DefaultsChild.*")});
        writers << p;
    }
    for (auto* p : writers) {
        ASSERT_TRUE(p->waitForFinished(60'000));
        EXPECT_EQ(p->exitCode(), 0) << p->readAllStandardOutput().constData();
        delete p;
    }
    const QVariantMap all = Defaults(path).dictionaryRepresentation();
    // Two writers with 40 keys each, a0 to a39 and b0 to b39. If one writer loaded the file, the
    // other saved, and the first then saved its older view, keys would be missing.
    EXPECT_EQ(all.size(), 80);
}

// ---- What is in place of a suite's file ---------------------------------------------------------------------------

// The memory this process holds (resident set).
qint64 residentBytes() {
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    // The second field of statm is the resident set counted in pages, so it is multiplied by the
    // page size. 0 stands for a value that could not be read.
    return fields.size() > 1 ? fields.at(1).toLongLong() * ::sysconf(_SC_PAGESIZE) : 0;
}

// Returns bare file names in name order. The System filter is needed for the kept fifo and the
// link to a device, which a listing of plain files and folders leaves out.
QStringList keptCopies(const QString& path) {
    const QFileInfo info(path);
    return QDir(info.absolutePath())
        .entryList({info.fileName() + QStringLiteral(".unreadable-*")}, QDir::AllEntries | QDir::System | QDir::Hidden,
                   QDir::Name);
}

// An empty result means either an empty file or one that could not be opened.
QByteArray contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The ASSERT macros need a function returning void, and a failure leaves only this helper: the
// calling test is marked failed but carries on.
void writeContents(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// Child mode: reads the suite named by the environment under a watch. Exits 3 when its memory grows by 64 MB, 4
// when the reads take two seconds; a hanging or ballooning read must not take the test run with it.
TEST(DefaultsChild, readSuite) {
    const QString path = qEnvironmentVariable("TOLVAN_DEFAULTS_CHILD_READ");
    if (path.isEmpty())
        GTEST_SKIP() << "runs only as the reader of the test of files in place of a suite";
    // Taken before the suite is touched, so only growth caused by the read counts, not what the
    // process already held.
    const qint64 start = residentBytes();
    // Watches from a second thread because the main one may be stuck inside the read. When the
    // test ends normally, the jthread's destructor requests the stop and joins.
    std::jthread watch([start](std::stop_token stop) {
        QElapsedTimer clock;
        clock.start();
        while (!stop.stop_requested()) {
            // 64 << 20 is 67'108'864 bytes. _exit leaves at once, without running destructors or
            // waiting for the blocked main thread, and its code tells the parent which limit was
            // hit.
            if (residentBytes() - start > (64 << 20))
                ::_exit(3);
            // Far below the parent's limit of 30 seconds, so a blocked read is normally reported
            // as exit code 4 and not as a hang.
            if (clock.elapsed() > 2000)
                ::_exit(4);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    });
    // Declared after the watch, so it is also destroyed while the watch is still running.
    const Defaults d(path);
    EXPECT_FALSE(d.object(QStringLiteral("k")).isValid());
    EXPECT_TRUE(d.dictionaryRepresentation().isEmpty());
    EXPECT_FALSE(d.boolValue(QStringLiteral("k")));
}

// Something other than a readable suite to put at the suite's path, with the kind of entry its
// kept copy must still be.
struct InPlaceCase {
    const char* name;
    // A plain function pointer, so the lambdas in the table must not capture anything.
    void (*make)(const QString& path);
    // What the kept copy still is ("fifo", "link", "folder", "file").
    const char* kind;
};

// Uses lstat so that a link is reported as itself and not as its target. Nothing is opened, so a
// fifo cannot block the check.
QString kindOf(const QString& path) {
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return QStringLiteral("absent");
    if (S_ISLNK(st.st_mode))
        return QStringLiteral("link");
    if (S_ISFIFO(st.st_mode))
        return QStringLiteral("fifo");
    if (S_ISDIR(st.st_mode))
        return QStringLiteral("folder");
    return S_ISREG(st.st_mode) ? QStringLiteral("file") : QStringLiteral("other");
}

// gtest finds this by argument-dependent lookup and prints the case's name; without it, a failure
// would show the raw bytes of the struct.
void PrintTo(const InPlaceCase& c, std::ostream* out) { *out << c.name; }

class DefaultsInPlace : public testing::TestWithParam<InPlaceCase> {};

TEST_P(DefaultsInPlace, readsAtOnceAsUnreadableAndIsKeptAsideByTheNextWrite) {
    const QString path = test::makeTempDirectory(QStringLiteral("in-place")) + QStringLiteral("/suite.json");
    GetParam().make(path);

    // The child reads first and this process touches the path only afterwards, so a read that
    // blocks or balloons ends in a failed assertion here.
    QProcess reader;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TOLVAN_DEFAULTS_CHILD_READ"), path);
    reader.setProcessEnvironment(env);
    reader.setProcessChannelMode(QProcess::MergedChannels);
    reader.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=DefaultsChild.readSuite")});
    const bool finished = reader.waitForFinished(30'000);
    if (!finished) {
        reader.kill();
        reader.waitForFinished();
    }
    ASSERT_TRUE(finished) << "the read hung";
    // Comes before the exit code, which means something only when the process was not killed or
    // crashed.
    ASSERT_EQ(reader.exitStatus(), QProcess::NormalExit);
    const QByteArray output = reader.readAll();
    ASSERT_EQ(reader.exitCode(), 0) << "3: memory grew, 4: the read took seconds\n" << output.toStdString();
    // A skipped test, or a filter that matches nothing, also exits with 0. The OK line proves that
    // the read really ran.
    ASSERT_TRUE(output.contains("[       OK ] DefaultsChild.readSuite")) << output.toStdString();

    Defaults d(path);
    // One write has to do it all: move aside what is there, put a regular file in its place and
    // store the key.
    EXPECT_TRUE(d.setBool(QStringLiteral("b"), true));
    EXPECT_EQ(d.dictionaryRepresentation(), (QVariantMap{{QStringLiteral("b"), true}}));
    EXPECT_EQ(kindOf(path), u"file");
    const QStringList kept = keptCopies(path);
    ASSERT_EQ(kept.size(), 1);
    // The kept entry must be the original itself, moved and not read out: a fifo stays a fifo, and
    // a link stays a link.
    EXPECT_EQ(kindOf(QFileInfo(path).absolutePath() + QLatin1Char('/') + kept.first()),
              QString::fromLatin1(GetParam().kind));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DefaultsInPlace,
    testing::Values(
        InPlaceCase{"aFifo",
                    [](const QString& path) { ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0); },
                    "fifo"},
        InPlaceCase{"aLinkToDevZero",
                    [](const QString& path) { ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), path)); }, "link"},
        InPlaceCase{"aFolder", [](const QString& path) { ASSERT_TRUE(QDir().mkpath(path)); }, "folder"},
        // A suite that would read well but for its 100 MB of blanks.
        InPlaceCase{"a100MBFile",
                    [](const QString& path) {
                        QFile file(path);
                        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
                        // The outermost brace is left open here and closed after the blanks. JSON
                        // allows blanks between tokens, so the whole is well formed and only its
                        // size can make it unreadable.
                        file.write(R"({"version": 1, "values": {"k": {"type": "bool", "value": true}})");
                        const QByteArray blanks(1 << 20, ' ');
                        // 100 blocks of 1 MiB make 104'857'600 bytes, well over the store's bound
                        // of 16 MiB.
                        for (int i = 0; i < 100; ++i)
                            ASSERT_EQ(file.write(blanks), blanks.size());
                        file.write("}");
                    },
                    "file"}),
    [](const testing::TestParamInfo<InPlaceCase>& info) { return std::string(info.param.name); });

TEST(Defaults, aRegularFileThroughALinkIsReadAndWrittenThroughIt) {
    const QString folder = test::makeTempDirectory(QStringLiteral("linked"));
    // Nothing here creates the "versioned" folder, so the first write has to.
    Defaults versioned(folder + QStringLiteral("/versioned/suite.json"));
    ASSERT_TRUE(versioned.setInteger(QStringLiteral("a"), 1));
    ASSERT_TRUE(QFile::link(versioned.path(), folder + QStringLiteral("/suite.json")));
    Defaults d(folder + QStringLiteral("/suite.json"));
    EXPECT_EQ(d.integerValue(QStringLiteral("a")), 1);
    EXPECT_TRUE(d.setInteger(QStringLiteral("b"), 2));
    // A save that simply renamed a new file over the path would turn the link into a regular file
    // and leave the target without "b".
    EXPECT_EQ(kindOf(d.path()), u"link");
    EXPECT_EQ(versioned.integerValue(QStringLiteral("b")), 2);
}

// ---- An unreadable suite is kept aside before it is written over ---------------------------------------------

TEST(Defaults, aTruncatedSuiteIsKeptAsideAndTheNewFileHoldsOnlyTheNewKey) {
    Defaults d = freshSuite();
    ASSERT_TRUE(d.setString(QStringLiteral("a"), QStringLiteral("first")));
    ASSERT_TRUE(d.setString(QStringLiteral("b"), QStringLiteral("second")));
    const QByteArray whole = contents(d.path());
    // Cutting the text in half loses the closing brace, so the remainder no longer parses,
    // although its beginning looks like a proper suite.
    const QByteArray truncated = whole.left(whole.size() / 2);
    writeContents(d.path(), truncated);
    EXPECT_TRUE(d.dictionaryRepresentation().isEmpty());
    EXPECT_TRUE(keptCopies(d.path()).isEmpty()) << "reading keeps nothing aside";

    EXPECT_TRUE(d.setBool(QStringLiteral("c"), true));
    EXPECT_EQ(d.dictionaryRepresentation(), (QVariantMap{{QStringLiteral("c"), true}}));
    const QStringList kept = keptCopies(d.path());
    ASSERT_EQ(kept.size(), 1);
    // Anchored at both ends: a sole copy carries the time stamp and nothing after it.
    EXPECT_TRUE(kept.first().contains(QRegularExpression(QStringLiteral("^suite\\.json\\.unreadable-\\d{8}T\\d{6}Z$"))))
        << kept.first().toStdString();
    EXPECT_EQ(contents(QFileInfo(d.path()).absolutePath() + QLatin1Char('/') + kept.first()), truncated);

    // A readable suite is written over as before.
    EXPECT_TRUE(d.setBool(QStringLiteral("d"), true));
    EXPECT_EQ(keptCopies(d.path()).size(), 1);
}

TEST(Defaults, anEarlierKeptCopyIsNeverReplaced) {
    Defaults d = freshSuite();
    // Not only broken JSON counts as damaged: "[1, 2]" parses but is no object, and in the third
    // entry "values" is a number where a map belongs.
    const QList<QByteArray> damaged{"garbage", "[1, 2]", R"({"values": 3})", ""};
    for (const QByteArray& bytes : damaged) {
        writeContents(d.path(), bytes);
        EXPECT_TRUE(d.remove(QStringLiteral("absent"))); // a write of nothing keeps it aside too
        // The remove has already moved the damaged bytes away, so this write finds nothing to
        // keep. Four rounds therefore leave four copies, not eight.
        EXPECT_TRUE(d.setBool(QStringLiteral("c"), true));
    }
    const QString folder = QFileInfo(d.path()).absolutePath();
    QList<QByteArray> kept;
    for (const QString& name : keptCopies(d.path()))
        kept.append(contents(folder + QLatin1Char('/') + name));
    // Rounds within the same second share a time stamp, so name order need not be writing order.
    // Both lists are sorted, and the contents alone are compared.
    std::sort(kept.begin(), kept.end());
    QList<QByteArray> expected = damaged;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(kept, expected);
}

TEST(Defaults, anUnreadableFileThroughALinkIsKeptAsideBesideItAndTheLinkStays) {
    const QString folder = test::makeTempDirectory(QStringLiteral("linked"));
    const QString target = folder + QStringLiteral("/versioned/suite.json");
    ASSERT_TRUE(QDir().mkpath(QFileInfo(target).absolutePath()));
    // Cut off after the key, so the text starts like a suite but has no value and no closing
    // braces.
    writeContents(target, "{\"values\": {\"a\": ");
    Defaults d(folder + QStringLiteral("/suite.json"));
    ASSERT_TRUE(QFile::link(target, d.path()));
    EXPECT_TRUE(d.setBool(QStringLiteral("c"), true));
    EXPECT_EQ(kindOf(d.path()), u"link");
    EXPECT_EQ(Defaults(target).boolValue(QStringLiteral("c")), true);
    // Looks beside the link's target, not beside the link: the damaged file was kept in the folder
    // where it really lived.
    const QStringList kept = keptCopies(target);
    ASSERT_EQ(kept.size(), 1);
    EXPECT_EQ(contents(QFileInfo(target).absolutePath() + QLatin1Char('/') + kept.first()), "{\"values\": {\"a\": ");
}

TEST(Defaults, aSuiteOverItsSizeBoundIsKeptAsideWhenAskedAndTheProcessNamesEveryFileItKeptAside) {
    Defaults d = freshSuite();
    ASSERT_TRUE(d.setBool(QStringLiteral("readable"), true));
    EXPECT_EQ(d.keepAsideIfUnreadable(), std::nullopt) << "a readable suite stays where it is";
    EXPECT_EQ(d.boolValue(QStringLiteral("readable")), true);
    // The list belongs to the whole process, and earlier tests may have added to it, so the checks
    // below count from this snapshot.
    const QStringList before = Defaults::keptAsideFiles();

    // A suite one byte over the bound of 16 MiB.
    {
        // The enclosing block closes the file before the store looks at it.
        QFile file(d.path());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // 16'777'217 bytes. Setting the size is enough, as the content does not matter once the
        // bound is passed.
        ASSERT_TRUE(file.resize(16 * 1024 * 1024 + 1));
    }
    const std::optional<QString> kept = d.keepAsideIfUnreadable();
    ASSERT_TRUE(kept);
    const QStringList copies = keptCopies(d.path());
    ASSERT_EQ(copies.size(), 1);
    EXPECT_EQ(*kept, QFileInfo(d.path()).absolutePath() + QLatin1Char('/') + copies.first());
    EXPECT_EQ(QFileInfo(*kept).size(), 16 * 1024 * 1024 + 1);
    // Keeping aside on request only moves the file; no new suite appears until something is
    // written.
    EXPECT_FALSE(QFileInfo::exists(d.path()));
    EXPECT_EQ(Defaults::keptAsideFiles(), before + QStringList{*kept});
    // A write keeping one aside adds it too.
    writeContents(d.path(), "garbage");
    EXPECT_TRUE(d.setBool(QStringLiteral("c"), true));
    // Two more than the snapshot: the one kept on request and the one kept by this write.
    EXPECT_EQ(Defaults::keptAsideFiles().size(), before.size() + 2);
    // The write has left a readable suite behind, so there is nothing more to move.
    EXPECT_EQ(d.keepAsideIfUnreadable(), std::nullopt);
}

} // namespace
} // namespace tolvan
