/*
 * Drives SingleInstance over real Unix sockets, lock files and threads: one instance claims the
 * role of the first, and later instances or raw socket clients then talk to it. The first answers
 * from the event loop of the test's own thread, so a launch that blocks runs in std::async while
 * the test keeps that loop turning. Connection deadlines run on the fixture's VirtualClock but
 * sockets and threads take real time, so a test lets the loop read what was sent before it
 * advances the clock. A runtime folder per test keeps locks and sockets apart.
 */
#include "shell/SingleInstance.h"
#include "base/VirtualClock.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <atomic>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <future>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace tolvan {
namespace {

// Uses lstat so that a link reports itself and not its target. A path that cannot be read gives
// 07777, which no test expects, so a missing folder fails the comparison.
mode_t modeOf(const QString& path) {
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return 07777;
    return st.st_mode & 07777;
}

// The processor time the calling thread spends in work.
qint64 threadProcessorMilliseconds(const std::function<void()>& work) {
    // RUSAGE_THREAD counts the calling thread alone, so work done by other threads during the
    // measurement does not add to it.
    const auto now = [] {
        rusage usage{};
        ::getrusage(RUSAGE_THREAD, &usage);
        // User and system time are summed before the conversion, and the microseconds may pass a
        // full second: 1.7 s and 0.6 s give 1 * 1000 + 1300000 / 1000 = 2300.
        return qint64(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000 +
               qint64(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000;
    };
    const qint64 before = now();
    work();
    return now() - before;
}

// Each case has a runtime folder of its own.
class SingleInstanceTest : public testing::Test {
protected:
    void SetUp() override {
        m_saved = qgetenv("XDG_RUNTIME_DIR");
        runtime = test::makeTempDirectory(u"runtime"_qs);
        // Has to come before any use of SingleInstance in the test, because the folder for the
        // lock and the socket is derived from this variable.
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
    }
    void TearDown() override {
        // A listening instance's sweep of late connections waits on the clock after the instance is gone.
        clock.advance(std::chrono::hours(1));
        qputenv("XDG_RUNTIME_DIR", m_saved);
    }

    QString runtime;
    // The listening instances' clock: their connections' deadlines pass only when a test moves it.
    VirtualClock clock;

    // Asking for the folder also creates it when it is missing. The path is worked out on every
    // call because it follows the environment variable of the current test.
    static QByteArray socketPath() {
        return QFile::encodeName(SingleInstance::runtimeDirectory() + u"/instance.socket"_qs);
    }
    // A client of the socket that connects and then says nothing; -1 when the connection was not taken (a full
    // backlog answers a non-blocking connect at once).
    static int silentClient(int type = SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC) {
        const QByteArray path = socketPath();
        const int fd = ::socket(AF_UNIX, type, 0);
        // The zeroed structure supplies the terminating NUL, since the copy below takes only the
        // bytes of the path. The path has to be shorter than sun_path.
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path, path.constData(), std::size_t(path.size()));
        if (fd >= 0 && ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
            ::close(fd);
            return -1;
        }
        return fd;
    }
    // Whether the instance has closed its end of the client's connection.
    static bool closedByInstance(int fd) {
        // recv gives 0 only at the end of the stream. An open, quiet connection gives -1, and an
        // unread answer gives 1 and loses that byte, so read an expected answer before asking
        // this.
        char byte = 0;
        return ::recv(fd, &byte, 1, MSG_DONTWAIT) == 0;
    }
    // Runs on a thread of its own because claim blocks until the first instance answers, and that
    // instance needs the test's event loop. Called directly it would only run into its time-out.
    // The caller keeps the loop going with settled before it calls get.
    static std::future<std::pair<SingleInstance::Claim, QByteArray>> laterLaunch(int timeoutMs = 3000) {
        return std::async(std::launch::async, [timeoutMs] {
            SingleInstance later;
            const SingleInstance::Claim claim = later.claim(SingleInstance::showBoardRequest(), timeoutMs);
            return std::make_pair(claim, later.answer());
        });
    }
    // Polls with a zero wait so that the event loop runs between looks; a plain get would block
    // the very thread that has to answer.
    template <typename Future> static bool settled(Future& future, int timeoutMs = 10000) {
        return test::waitUntil(
            [&] { return future.wait_for(std::chrono::milliseconds(0)) == std::future_status::ready; }, timeoutMs);
    }

private:
    QByteArray m_saved;
};

TEST_F(SingleInstanceTest, theFolderIsMadePrivateAndALinkInItsPlaceIsRefused) {
    const QString folder = SingleInstance::runtimeDirectory();
    EXPECT_EQ(folder, runtime + u"/tolvan"_qs);
    EXPECT_EQ(modeOf(folder), 0700u);
    ::chmod(QFile::encodeName(folder).constData(), 0755);
    // A folder that already exists with wider rights is narrowed again, not just accepted.
    EXPECT_EQ(SingleInstance::runtimeDirectory(), folder);
    EXPECT_EQ(modeOf(folder), 0700u);

    ASSERT_TRUE(QDir(folder).removeRecursively());
    const QString elsewhere = test::makeTempDirectory(u"elsewhere"_qs);
    // The link leads to a usable directory, so following it would succeed. The empty result
    // therefore shows that the link itself was noticed.
    ASSERT_TRUE(QFile::link(elsewhere, folder));
    EXPECT_TRUE(SingleInstance::runtimeDirectory().isEmpty());
    SingleInstance instance;
    // Without a folder there is no place for the lock or the socket, so the claim fails instead of
    // falling back to another location.
    EXPECT_EQ(instance.claim(SingleInstance::showBoardRequest(), 200), SingleInstance::Claim::failed);
}

TEST_F(SingleInstanceTest, aLaterLaunchHandsItsRequestToTheFirstAndTheFirstIsTold) {
    {
        // A socket file left by a process that crashed does not stop the first launch.
        QDir().mkpath(runtime + u"/tolvan"_qs);
        QFile stale(runtime + u"/tolvan/instance.socket"_qs);
        ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    }
    SingleInstance first(clock);
    ASSERT_EQ(first.claim(SingleInstance::showBoardRequest()), SingleInstance::Claim::first);
    // Attached after the first claim, so it counts just what the later launch hands over.
    QSignalSpy requests(&first, &SingleInstance::requestReceived);

    // The later launch blocks on its socket; the first answers from its event loop.
    std::future<SingleInstance::Claim> later = std::async(std::launch::async, [] {
        SingleInstance second;
        return second.claim(SingleInstance::showBoardRequest());
    });
    ASSERT_TRUE(test::waitUntil(
        [&] { return later.wait_for(std::chrono::milliseconds(0)) == std::future_status::ready; }, 5000));
    EXPECT_EQ(later.get(), SingleInstance::Claim::handedOver);
    ASSERT_EQ(requests.count(), 1);
    EXPECT_EQ(requests.front().front().toByteArray(), SingleInstance::showBoardRequest());
}

TEST_F(SingleInstanceTest, theAnswerComesAfterTheHandlersChecksAndAnOversizedRequestIsRefused) {
    SingleInstance first(clock);
    ASSERT_EQ(first.claim(SingleInstance::showBoardRequest()), SingleInstance::Claim::first);
    first.setRequestHandler([](const QByteArray& line) {
        return line.startsWith("add-to-board") ? QByteArrayLiteral("Tolvan tracks folders, not files.") : "ok";
    });
    const auto handOver = [](const QByteArray& request) {
        return std::async(std::launch::async, [request] {
            SingleInstance later;
            const SingleInstance::Claim claim = later.claim(request, 10000);
            return std::make_pair(claim, later.answer());
        });
    };
    // Uses EXPECT because a fatal assertion cannot stand in a function that returns a value. If
    // the wait fails, get still ends, as the claim has a time-out of its own.
    const auto settle = [](auto& future) {
        EXPECT_TRUE(test::waitUntil(
            [&] { return future.wait_for(std::chrono::milliseconds(0)) == std::future_status::ready; }, 10000));
        return future.get();
    };
    auto refused = handOver("add-to-board - file%3A%2F%2F%2Fa.txt");
    // A refused request still counts as handed over: the claim tells that the request was
    // delivered, the answer tells what came of it.
    EXPECT_EQ(settle(refused), std::make_pair(SingleInstance::Claim::handedOver,
                                              QByteArrayLiteral("Tolvan tracks folders, not files.")));
    // A large selection within the bound is read whole.
    QSignalSpy requests(&first, &SingleInstance::requestReceived);
    auto large = handOver("send-to-folder - " + QByteArray(1024 * 1024, 'x'));
    EXPECT_EQ(settle(large).second, "ok");
    ASSERT_EQ(requests.count(), 1);
    // The prefix "send-to-folder - " has 17 characters, so 17 + 1048576 = 1048593 bytes arrive,
    // without the line's end.
    EXPECT_EQ(requests.front().front().toByteArray().size(), 17 + 1024 * 1024);
    // With its prefix this request is 27 bytes over the bound.
    auto oversized = handOver("send-to-folder - " + QByteArray(SingleInstance::longestRequest + 10, 'x'));
    EXPECT_EQ(settle(oversized).second, SingleInstance::oversizedAnswer());
}

TEST_F(SingleInstanceTest, theSocketIsTheUsersAloneAndGoesWithTheFirstProcess) {
    const QString socket = SingleInstance::runtimeDirectory() + u"/instance.socket"_qs;
    {
        // The inner scope destroys the instance before the checks that follow, which look at what
        // it leaves behind.
        SingleInstance first(clock);
        ASSERT_EQ(first.claim(SingleInstance::showBoardRequest()), SingleInstance::Claim::first);
        struct stat st {};
        ASSERT_EQ(::lstat(QFile::encodeName(socket).constData(), &st), 0);
        EXPECT_TRUE(S_ISSOCK(st.st_mode));
        EXPECT_EQ(st.st_mode & 0777, 0700u);
    }
    EXPECT_FALSE(QFile::exists(socket));
    SingleInstance next;
    // Being first again shows that the lock was released along with the socket file.
    EXPECT_EQ(next.claim(SingleInstance::showBoardRequest()), SingleInstance::Claim::first);
}

TEST_F(SingleInstanceTest, aSenderThatClosesItsSideAfterItsRequestsGetsEachAnswer) {
    SingleInstance first(clock);
    ASSERT_EQ(first.claim(SingleInstance::showBoardRequest()), SingleInstance::Claim::first);
    QSignalSpy requests(&first, &SingleInstance::requestReceived);
    const QByteArray path = QFile::encodeName(SingleInstance::runtimeDirectory() + u"/instance.socket"_qs);
    // Two lines at once, then the sender's end of the socket closed: both are answered in turn before the close.
    std::future<QByteArray> answers = std::async(std::launch::async, [path] {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path, path.constData(), std::size_t(path.size()));
        // The texts returned on failure differ from the expected answers, so the comparison at the
        // end shows which step went wrong.
        if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
            return QByteArray("no connection");
        // The second line has spaces around it; the last check of the test shows that the request
        // is reported without them.
        const QByteArray lines =
            SingleInstance::showBoardRequest() + "\n  " + SingleInstance::showBoardRequest() + " \n";
        if (::send(fd, lines.constData(), std::size_t(lines.size()), MSG_NOSIGNAL) != lines.size())
            return QByteArray("not sent");
        ::shutdown(fd, SHUT_WR);
        QByteArray read;
        char chunk[256];
        ssize_t n = 0;
        // Ends only when the instance closes its side. If it answered but kept the connection
        // open, the future would never be ready and the wait below would fail.
        while ((n = ::read(fd, chunk, sizeof chunk)) > 0)
            read.append(chunk, qsizetype(n));
        ::close(fd);
        return read;
    });
    ASSERT_TRUE(test::waitUntil(
        [&] { return answers.wait_for(std::chrono::milliseconds(0)) == std::future_status::ready; }, 5000));
    EXPECT_EQ(answers.get(), "ok\nok\n");
    ASSERT_EQ(requests.count(), 2);
    EXPECT_EQ(requests.at(1).front().toByteArray(), SingleInstance::showBoardRequest());
}

TEST_F(SingleInstanceTest, aHolderThatDoesNotAnswerFailsTheLaterLaunchWithinItsTimeOut) {
    const QString folder = SingleInstance::runtimeDirectory();
    const int fd = ::open(QFile::encodeName(folder + u"/instance.lock"_qs).constData(), O_RDWR | O_CREAT, 0600);
    ASSERT_GE(fd, 0);
    // An flock belongs to the opened file description, so this one shuts out the claim below even
    // though both are in one process. With no socket listening, it looks like a running instance
    // that stays silent.
    ASSERT_EQ(::flock(fd, LOCK_EX), 0);
    SingleInstance later;
    EXPECT_EQ(later.claim(SingleInstance::showBoardRequest(), 300), SingleInstance::Claim::failed);
    EXPECT_EQ(later.failure(), u"Tolvan is already running but did not answer."_qs);
    ::close(fd);
}

TEST_F(SingleInstanceTest, aConnectionWithoutACompleteLineIsClosedOnceItsTimeIsUpAndALineGivesItMoreTime) {
    SingleInstance first(clock);
    ASSERT_EQ(first.claim(SingleInstance::showBoardRequest()), SingleInstance::Claim::first);
    struct Client {
        const char* name;
        QByteArray sentAtOnce;
        QByteArray sentThreeSecondsLater;
    };
    const std::vector<Client> clients{
        {"silent", "", ""},
        {"half a line", "show-bo", ""},
        {"the rest of its line later", "show-bo", "ard -\n"},
    };
    const auto sendAll = [](int fd, const QByteArray& bytes) {
        // An empty string passes too: sending zero bytes returns 0, which equals its size.
        return ::send(fd, bytes.constData(), std::size_t(bytes.size()), MSG_NOSIGNAL) == bytes.size();
    };
    std::vector<int> fds;
    for (const Client& client : clients) {
        fds.push_back(silentClient());
        ASSERT_GE(fds.back(), 0) << client.name;
        ASSERT_TRUE(sendAll(fds.back(), client.sentAtOnce)) << client.name;
    }
    ASSERT_TRUE(test::waitUntil([&] { return first.openConnections() == 3; }));
    // Real time for the instance to read the bytes already sent, before the virtual clock moves.
    QTest::qWait(50);
    clock.advance(std::chrono::seconds(3));
    for (std::size_t i = 0; i < clients.size(); ++i) {
        SCOPED_TRACE(clients[i].name);
        EXPECT_FALSE(closedByInstance(fds[i]));
        ASSERT_TRUE(sendAll(fds[i], clients[i].sentThreeSecondsLater));
    }
    char answer[8] = {};
    // The buffer is zeroed and three bytes are awaited, so what arrives is a terminated string.
    ASSERT_TRUE(test::waitUntil([&] { return ::recv(fds[2], answer, sizeof answer, MSG_DONTWAIT) == 3; }));
    EXPECT_STREQ(answer, "ok\n");

    // At its time-out, a connection without a complete line is closed; the one whose line came has its full time
    // again from then on.
    clock.advance(SingleInstance::lineTimeout - std::chrono::seconds(3));
    // The clock now stands at lineTimeout after the connections were made. The first two are due,
    // while the third, whose line was completed at 3 s, has until lineTimeout + 3 s.
    ASSERT_TRUE(test::waitUntil([&] { return first.openConnections() == 1; }));
    for (std::size_t i = 0; i < clients.size(); ++i) {
        SCOPED_TRACE(clients[i].name);
        EXPECT_EQ(closedByInstance(fds[i]), i != 2);
    }
    // Stops one millisecond short of the third connection's deadline; the short real wait after it
    // gives a premature close the chance to show.
    clock.advance(std::chrono::seconds(3) - std::chrono::milliseconds(1));
    QTest::qWait(20);
    EXPECT_EQ(first.openConnections(), 1);
    clock.advance(std::chrono::milliseconds(1));
    ASSERT_TRUE(test::waitUntil([&] { return first.openConnections() == 0; }));
    EXPECT_TRUE(closedByInstance(fds[2]));
    for (const int fd : fds)
        ::close(fd);
}

TEST_F(SingleInstanceTest, silentClientsHoldNoMoreThanTheBoundAndALaunchIsAnsweredWhileTheyWait) {
    SingleInstance first(clock);
    ASSERT_EQ(first.claim(SingleInstance::showBoardRequest()), SingleInstance::Claim::first);
    // Four times the bound of silent clients, none of them timed out (the clock stands still).
    std::vector<int> fds;
    int mostOpen = 0;
    const int wanted = 4 * SingleInstance::maximumConnections;
    QElapsedTimer elapsed;
    elapsed.start();
    while (int(fds.size()) < wanted && elapsed.elapsed() < 10000) {
        // A full backlog makes the connect fail at once. The instance can only empty it from this
        // thread's event loop, so the loop gets a turn before the next attempt.
        if (const int fd = silentClient(); fd >= 0)
            fds.push_back(fd);
        else
            QCoreApplication::processEvents();
        mostOpen = std::max(mostOpen, first.openConnections());
    }
    ASSERT_EQ(int(fds.size()), wanted);
    // A successful connect only means that the kernel queued the client. The instance may still be
    // taking clients here, so the peak is sampled inside the wait as well.
    ASSERT_TRUE(test::waitUntil([&] {
        mostOpen = std::max(mostOpen, first.openConnections());
        return first.openConnections() == SingleInstance::maximumConnections;
    }));
    EXPECT_LE(mostOpen, SingleInstance::maximumConnections);

    auto later = laterLaunch();
    ASSERT_TRUE(settled(later));
    // The clock has not moved, so this answer cannot be owed to silent clients timing out.
    EXPECT_EQ(later.get(), std::make_pair(SingleInstance::Claim::handedOver, QByteArray("ok")));
    EXPECT_LE(first.openConnections(), SingleInstance::maximumConnections);
    for (const int fd : fds)
        ::close(fd);
}

TEST_F(SingleInstanceTest, outOfDescriptorsTheSocketIsNotWatchedUntilOneIsFreeAndTheWaitingClientIsThenTaken) {
    SingleInstance first(clock);
    ASSERT_EQ(first.claim(SingleInstance::showBoardRequest()), SingleInstance::Claim::first);
    // The kernel completes the connect from the backlog. The event loop has not run since, so the
    // instance has not accepted this client yet.
    const int client = silentClient(SOCK_STREAM | SOCK_CLOEXEC);
    ASSERT_GE(client, 0);

    // Every descriptor the process may have is taken before the instance sees the connection.
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
    std::vector<int> fillers;
    // Only the soft limit is changed, which lets the process raise it again at the end.
    rlimit lowered = saved;
    // Duplicating yields the lowest free number, which is closed again at once. If that is 20, the
    // limit becomes 28 and the numbers 20 to 27 are left to fill.
    lowered.rlim_cur = rlim_t(::fcntl(client, F_DUPFD_CLOEXEC, 0));
    ::close(int(lowered.rlim_cur));
    lowered.rlim_cur += 8;
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &lowered), 0);
    for (int fd = 0; (fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;)
        fillers.push_back(fd);
    // Confirms that the loop ended at the process's limit and not because opening failed for
    // another reason.
    ASSERT_EQ(errno, EMFILE);

    // Turns of the event loop that find the socket readable but no descriptor to take it with.
    QTest::qWait(100);
    EXPECT_FALSE(first.isAccepting());
    EXPECT_EQ(first.openConnections(), 0);
    // While it is not watched, the loop waits instead of spinning on the connection it cannot take.
    EXPECT_LT(threadProcessorMilliseconds([] { QTest::qWait(300); }), 60);

    // A descriptor comes free elsewhere; after the retry the waiting client is taken.
    ::close(fillers.back());
    fillers.pop_back();
    // The retry hangs on the virtual clock, so the freed descriptor alone would change nothing.
    clock.advance(SingleInstance::retryAfterRunningOut);
    EXPECT_TRUE(test::waitUntil([&] { return first.openConnections() == 1; }, 2000));
    for (const int fd : fillers)
        ::close(fd);
    ::setrlimit(RLIMIT_NOFILE, &saved);
    // The client took the one free descriptor, so the instance may have stopped watching again.
    // With the fillers closed, a further retry lets it resume.
    clock.advance(SingleInstance::retryAfterRunningOut);
    EXPECT_TRUE(test::waitUntil([&] { return first.isAccepting(); }, 2000));
    ::close(client);
}

// The loop's longest stall while two thousand clients connect at once (and leave after a while), measured by a
// timer that should fire every millisecond.
TEST_F(SingleInstanceTest, twoThousandConnectionsAtOnceStallTheEventLoopForLessThanATenthOfASecond) {
    SingleInstance first(clock);
    ASSERT_EQ(first.claim(SingleInstance::showBoardRequest()), SingleInstance::Claim::first);
    QElapsedTimer sinceTick;
    qint64 longestStall = 0;
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    // restart returns the time since the previous tick and begins the next interval, so a blocked
    // loop shows up as one long gap.
    QObject::connect(&tick, &QTimer::timeout, [&] { longestStall = std::max(longestStall, sinceTick.restart()); });
    std::atomic<int> connected = 0;
    std::future<void> flood = std::async(std::launch::async, [&connected] {
        std::vector<int> fds;
        for (int i = 0; i < 2000; ++i) {
            // These sockets block, so a full backlog makes connect wait instead of fail, and all
            // 2000 can get through.
            if (const int fd = silentClient(SOCK_STREAM | SOCK_CLOEXEC); fd >= 0) {
                fds.push_back(fd);
                ++connected;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        for (const int fd : fds)
            ::close(fd);
    });
    // Has to run before the first tick, which reads this timer.
    sinceTick.start();
    tick.start(1);
    ASSERT_TRUE(settled(flood, 30000));
    // Covers the burst of closed connections too, which the loop may still be working through.
    QTest::qWait(100);
    tick.stop();
    // The stall only means something if the full load was reached.
    EXPECT_EQ(connected.load(), 2000);
    std::printf("longest stall of the event loop during 2000 connections: %lld ms\n", longestStall);
    EXPECT_LT(longestStall, 100);
}

} // namespace
} // namespace tolvan
