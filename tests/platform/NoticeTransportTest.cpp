/*
 * Checks delivery of named notices from posters to observers through datagram sockets kept in a
 * directory per name. The fixture gives each test a private runtime directory, so the sockets a
 * test counts are the ones it made itself. Most tests follow one path: observe a name, post to it,
 * then run the event loop until the handler's counter reaches the expected value. A wait for a
 * count shows that a notice came, and a further settle shows that no surplus one follows. Other
 * tests put links, open permissions or leftover sockets in the directories and check what is
 * refused or removed.
 */
#include "platform/NoticeTransport.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTimer>

#include <algorithm>
#include <memory>
#include <vector>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace tolvan {
namespace {

// Points XDG_RUNTIME_DIR at a fresh private directory for one test and puts the old value back afterwards.
class NoticeTransportTest : public testing::Test {
protected:
    void SetUp() override {
        // The old value must be read before the variable is overwritten below, since TearDown has
        // no other source for it. The mode is set to 0700 before the variable points at the
        // directory, because a runtime directory open to others is passed over in favour of a
        // folder in /tmp.
        m_saved = qgetenv("XDG_RUNTIME_DIR");
        m_runtime = test::makeTempDirectory(QStringLiteral("runtime"));
        ::chmod(QFile::encodeName(m_runtime).constData(), 0700);
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_runtime));
    }
    void TearDown() override { qputenv("XDG_RUNTIME_DIR", m_saved); }

    // Mirrors the layout on disk: the runtime directory, then tolvan-notices, then one directory
    // per name, called by its 32-character file name rather than by the notice name itself.
    QString nameDirectory(const QString& name) const {
        return m_runtime + QStringLiteral("/tolvan-notices/") + NoticeTransport::fileNameFor(name);
    }
    // QDir::System is what makes QDir list sockets; with Files alone they would be left out. A
    // directory that does not exist gives an empty list, so a count of 0 does not prove that the
    // directory is there.
    QStringList socketsOf(const QString& name) const {
        return QDir(nameDirectory(name)).entryList(QDir::System | QDir::Files | QDir::NoDotAndDotDot);
    }
    // The memory this process holds (resident set).
    static qint64 residentBytes() {
        QFile statm(QStringLiteral("/proc/self/statm"));
        if (!statm.open(QIODevice::ReadOnly))
            return 0;
        // The second field of statm is the resident size in pages, so it is multiplied by the page
        // size. With 1200 resident pages of 4096 bytes the result is 4,915,200. An unreadable or
        // short file gives 0.
        const QList<QByteArray> fields = statm.readAll().split(' ');
        return fields.size() > 1 ? fields.at(1).toLongLong() * ::sysconf(_SC_PAGESIZE) : 0;
    }
    // Lets posted datagrams arrive and be delivered.
    static void settle() { QTest::qWait(50); }

    QByteArray m_saved;
    QString m_runtime;
    // Context object for the handlers. It belongs to the fixture and so outlives the registrations
    // that a test body holds as locals.
    QObject m_context;
};

TEST_F(NoticeTransportTest, everyObserverOfTheNameIsToldAndOthersAreNot) {
    int first = 0, second = 0, other = 0;
    auto a = NoticeTransport::observe(u"group.x.databaseDidChange"_qs, &m_context, [&] { ++first; });
    auto b = NoticeTransport::observe(u"group.x.databaseDidChange"_qs, &m_context, [&] { ++second; });
    auto c = NoticeTransport::observe(u"group.y.databaseDidChange"_qs, &m_context, [&] { ++other; });
    ASSERT_TRUE(a && b && c);
    NoticeTransport::post(u"group.x.databaseDidChange"_qs);
    ASSERT_TRUE(test::waitUntil([&] { return first == 1 && second == 1; }));
    // The wait above ends as soon as both counters reach 1. The extra time lets a duplicate, or a
    // notice for the other name, show up before the counts are compared.
    settle();
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 1);
    EXPECT_EQ(other, 0);
    // Each further post waits until the one before has been handled, because notices posted in a
    // row may coalesce and the exact counts would then not hold.
    NoticeTransport::post(u"group.x.databaseDidChange"_qs);
    ASSERT_TRUE(test::waitUntil([&] { return first == 2 && second == 2; }));
    NoticeTransport::post(u"group.x.databaseDidChange"_qs);
    ASSERT_TRUE(test::waitUntil([&] { return first == 3 && second == 3; }));
}

TEST_F(NoticeTransportTest, releasingTheRegistrationStopsDeliveryAndRemovesItsSocket) {
    int kept = 0, released = 0;
    auto keep = NoticeTransport::observe(u"n"_qs, &m_context, [&] { ++kept; });
    auto gone = NoticeTransport::observe(u"n"_qs, &m_context, [&] { ++released; });
    ASSERT_EQ(socketsOf(u"n"_qs).size(), 2);
    gone.reset();
    // The event loop has not run since the reset, so the socket has to be removed by the release
    // itself and not by some later cleanup.
    EXPECT_EQ(socketsOf(u"n"_qs).size(), 1);
    NoticeTransport::post(u"n"_qs);
    ASSERT_TRUE(test::waitUntil([&] { return kept == 1; }));
    settle();
    EXPECT_EQ(released, 0);
}

TEST_F(NoticeTransportTest, aNoticeAlreadyQueuedIsNotDeliveredAfterRelease) {
    int calls = 0;
    auto registration = NoticeTransport::observe(u"n"_qs, &m_context, [&] { ++calls; });
    NoticeTransport::post(u"n"_qs);
    registration.reset(); // before the event loop had a turn
    settle();
    EXPECT_EQ(calls, 0);
}

TEST_F(NoticeTransportTest, aHandlerMayReleaseItsOwnRegistration) {
    int calls = 0;
    // Declared before observe is called so that the handler can capture it by reference and reset
    // it. The registration is therefore destroyed while its own handler is still running, and
    // delivery has to cope with that.
    std::unique_ptr<NoticeTransport::Registration> registration;
    registration = NoticeTransport::observe(u"n"_qs, &m_context, [&] {
        ++calls;
        registration.reset();
    });
    // Three notices are posted before the loop runs. The first call releases the registration, so
    // whatever is left in the queue must not cause a second call.
    for (int i = 0; i < 3; ++i)
        NoticeTransport::post(u"n"_qs);
    ASSERT_TRUE(test::waitUntil([&] { return calls == 1; }));
    settle();
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(socketsOf(u"n"_qs).isEmpty());
}

// Poster and observer share one thread, and the loop does not run during the 200 posts. A post
// that waited for room in a full queue would hang here, as nothing could empty it.
TEST_F(NoticeTransportTest, aBurstIsDeliveredWithoutBlockingThePoster) {
    int calls = 0;
    auto registration = NoticeTransport::observe(u"n"_qs, &m_context, [&] { ++calls; });
    for (int i = 0; i < 200; ++i)
        NoticeTransport::post(u"n"_qs); // the receiver's queue fills; later notices coalesce
    ASSERT_TRUE(test::waitUntil([&] { return calls >= 1; }));
    settle();
    EXPECT_LE(calls, 200);
    // How many of the 200 notices coalesced is not predictable, so the final check counts from
    // whatever was reached and asks for exactly one more.
    const int before = calls;
    NoticeTransport::post(u"n"_qs);
    ASSERT_TRUE(test::waitUntil([&] { return calls == before + 1; }));
}

// Three other processes send datagrams as fast as the observer takes them for five seconds. A 10 ms timer on the
// observer's side measures how long its event loop is held at a time; a real notice after the flood still comes.
TEST_F(NoticeTransportTest, aFloodFromOtherProcessesKeepsTheLoopResponsiveAndLaterNoticesCome) {
    constexpr int floodMs = 5000;
    int calls = 0;
    // The observer has to exist before the flooders start, since a flooder that finds no socket
    // for the name exits with code 3 and never prints its first line.
    auto registration = NoticeTransport::observe(u"n"_qs, &m_context, [&] { ++calls; });
    ASSERT_TRUE(registration);

    std::vector<std::unique_ptr<QProcess>> flooders;
    for (int i = 0; i < 3; ++i) {
        auto flooder = std::make_unique<QProcess>();
        flooder->start(QStringLiteral(TOLVAN_NOTICE_FLOODER), {u"n"_qs, QString::number(floodMs)});
        flooders.push_back(std::move(flooder));
    }
    // Waiting for the first line of each process makes sure that all three are sending before
    // anything is measured. Reading that line also takes it out of the buffer, which leaves only
    // the number sent for the readAll further down.
    for (const auto& flooder : flooders) {
        ASSERT_TRUE(flooder->waitForReadyRead(10000)) << flooder->readAllStandardError().toStdString();
        ASSERT_EQ(flooder->readLine().trimmed(), "flooding");
    }

    const qint64 residentBefore = residentBytes();
    QEventLoop loop;
    QElapsedTimer sinceTick;
    qint64 longestStall = 0;
    QTimer tick;
    tick.setInterval(10);
    // restart returns the milliseconds since the previous tick, so the largest value is the
    // longest time the loop went without serving the timer. An idle loop gives about 10; one held
    // for 80 ms gives at least 80.
    QObject::connect(&tick, &QTimer::timeout, &loop,
                     [&] { longestStall = std::max(longestStall, sinceTick.restart()); });
    int finished = 0;
    for (const auto& flooder : flooders) {
        QObject::connect(flooder.get(), &QProcess::finished, &loop, [&] {
            if (++finished == 3)
                loop.quit();
        });
    }
    // Upper limit of 25 seconds (5000 + 20000 ms). If a flooder never ends, the loop still quits
    // and the check of finished fails, instead of the test hanging.
    QTimer::singleShot(floodMs + 20000, &loop, &QEventLoop::quit);
    sinceTick.start();
    tick.start();
    loop.exec();
    tick.stop();

    ASSERT_EQ(finished, 3);
    qint64 sent = 0;
    for (const auto& flooder : flooders) {
        EXPECT_EQ(flooder->exitCode(), 0);
        sent += flooder->readAll().trimmed().toLongLong();
    }
    EXPECT_GT(sent, 1000) << "the flood was no flood";
    EXPECT_GT(calls, 0);
    // Fewer calls than datagrams means that several datagrams were answered by one call of the
    // handler.
    EXPECT_LT(calls, sent);
    EXPECT_LT(longestStall, 100) << "the event loop was held for " << longestStall << " ms by " << sent << " datagrams";
    // 16 << 20 is 16,777,216 bytes. A backlog piling up in this process during the flood would
    // show as growth beyond that.
    EXPECT_LT(residentBytes() - residentBefore, 16 << 20);

    // Handles what the flood left in the queue, so that the next call counted comes from the real
    // notice.
    settle();
    const int before = calls;
    NoticeTransport::post(u"n"_qs);
    ASSERT_TRUE(test::waitUntil([&] { return calls == before + 1; }));
}

TEST_F(NoticeTransportTest, destroyingTheContextEndsDelivery) {
    int calls = 0;
    auto context = std::make_unique<QObject>();
    auto registration = NoticeTransport::observe(u"n"_qs, context.get(), [&] { ++calls; });
    // The context goes first while the registration is still held. The post that follows must not
    // reach the handler, and releasing the registration later must still work.
    context.reset();
    NoticeTransport::post(u"n"_qs);
    settle();
    EXPECT_EQ(calls, 0);
    registration.reset(); // still safe after its context went
}

TEST_F(NoticeTransportTest, theDirectoriesArePrivate) {
    auto registration = NoticeTransport::observe(u"n"_qs, &m_context, [] {});
    ASSERT_TRUE(registration);
    for (const QString& path : {m_runtime + u"/tolvan-notices"_qs, nameDirectory(u"n"_qs)}) {
        struct stat st {};
        // lstat describes the entry itself, so a link in place of a directory would fail the
        // S_ISDIR check and not pass on the strength of its target. The mask 0777 drops the file
        // type bits and leaves the permissions to compare with 0700.
        ASSERT_EQ(::lstat(QFile::encodeName(path).constData(), &st), 0) << path.toStdString();
        EXPECT_TRUE(S_ISDIR(st.st_mode));
        EXPECT_EQ(st.st_mode & 0777, 0700u);
        EXPECT_EQ(st.st_uid, ::getuid());
    }
    EXPECT_EQ(NoticeTransport::directory(), m_runtime + u"/tolvan-notices"_qs);
}

TEST_F(NoticeTransportTest, withoutAPrivateRuntimeDirectoryAPerUserFolderInTmpIsUsed) {
    const QString expected = u"/tmp/tolvan-notices-"_qs + QString::number(::getuid());
    ::chmod(QFile::encodeName(m_runtime).constData(), 0755); // not private: not used
    EXPECT_EQ(NoticeTransport::directory(), expected);
    qunsetenv("XDG_RUNTIME_DIR");
    EXPECT_EQ(NoticeTransport::directory(), expected);
    struct stat st {};
    // Nothing has been observed yet at this point, so asking for the directory is enough for the
    // folder to exist with the right mode.
    ASSERT_EQ(::lstat(QFile::encodeName(expected).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    int calls = 0;
    auto registration = NoticeTransport::observe(u"fallback"_qs, &m_context, [&] { ++calls; });
    ASSERT_TRUE(registration);
    NoticeTransport::post(u"fallback"_qs);
    ASSERT_TRUE(test::waitUntil([&] { return calls == 1; }));
}

TEST_F(NoticeTransportTest, anyTextIsASafeName) {
    const QString hostile = u"../../etc/passwd\u0000/x"_qs;
    EXPECT_EQ(NoticeTransport::fileNameFor(hostile).size(), 32);
    EXPECT_EQ(NoticeTransport::fileNameFor(hostile), NoticeTransport::fileNameFor(hostile));
    EXPECT_NE(NoticeTransport::fileNameFor(u"a"_qs), NoticeTransport::fileNameFor(u"b"_qs));
    int calls = 0;
    auto registration = NoticeTransport::observe(hostile, &m_context, [&] { ++calls; });
    ASSERT_TRUE(registration);
    NoticeTransport::post(hostile);
    ASSERT_TRUE(test::waitUntil([&] { return calls == 1; }));
    // The name holds slashes, dots and a null character, yet just one directory appears under the
    // root: the text is never used as a path, only the fixed-length name derived from it.
    EXPECT_EQ(QDir(m_runtime + u"/tolvan-notices"_qs).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(), 1);
}

TEST_F(NoticeTransportTest, aLinkInPlaceOfTheDirectoryIsRefused) {
    // The target belongs to the same user and gets mode 0700, so it would pass as a directory.
    // That leaves the link as the only reason to refuse it.
    const QString elsewhere = test::makeTempDirectory(QStringLiteral("elsewhere"));
    ::chmod(QFile::encodeName(elsewhere).constData(), 0700);
    ASSERT_TRUE(QFile::link(elsewhere, m_runtime + u"/tolvan-notices"_qs));
    EXPECT_FALSE(NoticeTransport::observe(u"n"_qs, &m_context, [] {}));
    EXPECT_EQ(NoticeTransport::directory(), std::nullopt);
    NoticeTransport::post(u"n"_qs);
    EXPECT_TRUE(QDir(elsewhere).isEmpty());
}

TEST_F(NoticeTransportTest, aDirectoryOthersMayEnterIsRefused) {
    ASSERT_TRUE(QDir().mkpath(m_runtime + u"/tolvan-notices"_qs));
    ::chmod(QFile::encodeName(m_runtime + u"/tolvan-notices"_qs).constData(), 0755);
    EXPECT_FALSE(NoticeTransport::observe(u"n"_qs, &m_context, [] {}));
    ::chmod(QFile::encodeName(m_runtime + u"/tolvan-notices"_qs).constData(), 0700);
    // The same call succeeds once the mode is 0700, which shows that the permissions alone caused
    // the refusal and that it is not remembered.
    EXPECT_TRUE(NoticeTransport::observe(u"n"_qs, &m_context, [] {}));
}

TEST_F(NoticeTransportTest, aNameDirectoryThatIsALinkIsNotFollowed) {
    auto setUp = NoticeTransport::observe(u"other"_qs, &m_context, [] {}); // creates the root
    const QString elsewhere = test::makeTempDirectory(QStringLiteral("elsewhere"));
    ::chmod(QFile::encodeName(elsewhere).constData(), 0700);
    ASSERT_TRUE(QFile::link(elsewhere, nameDirectory(u"n"_qs)));
    EXPECT_FALSE(NoticeTransport::observe(u"n"_qs, &m_context, [] {}));
    EXPECT_TRUE(QDir(elsewhere).isEmpty());
}

TEST_F(NoticeTransportTest, aSocketLeftByAGoneProcessIsRemovedOnPost) {
    int calls = 0;
    auto live = NoticeTransport::observe(u"n"_qs, &m_context, [&] { ++calls; });
    // A socket bound and then closed, as a crashed observer leaves it.
    const int directory = ::open(QFile::encodeName(nameDirectory(u"n"_qs)).constData(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(directory, 0);
    // Going through the open directory's descriptor keeps the address short, because sun_path
    // holds only about a hundred bytes and the temporary path may be longer. The descriptor must
    // stay open until bind has run.
    const QByteArray stale = "/proc/self/fd/" + QByteArray::number(directory) + "/00000000deadbeef.sock";
    const int fd = ::socket(AF_UNIX, SOCK_DGRAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // Strictly less, so that at least one zero byte of the cleared address remains after the
    // copied path and ends it.
    ASSERT_LT(static_cast<std::size_t>(stale.size()), sizeof address.sun_path) << "temporary path too long";
    std::memcpy(address.sun_path, stale.constData(), static_cast<std::size_t>(stale.size()));
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ::close(fd);
    ::close(directory);
    // Closing a bound Unix socket does not remove its file, so the stale entry is still counted
    // next to the live one.
    ASSERT_EQ(socketsOf(u"n"_qs).size(), 2);
    NoticeTransport::post(u"n"_qs);
    // Checked before the loop runs again: post itself removes the entry nobody listens on, and the
    // live observer still gets its notice.
    EXPECT_EQ(socketsOf(u"n"_qs).size(), 1);
    ASSERT_TRUE(test::waitUntil([&] { return calls == 1; }));
}

} // namespace
} // namespace tolvan
