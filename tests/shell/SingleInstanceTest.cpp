#include "shell/SingleInstance.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSignalSpy>

#include <cstring>
#include <fcntl.h>
#include <future>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace tolvan {
namespace {

mode_t modeOf(const QString& path) {
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return 07777;
    return st.st_mode & 07777;
}

// Each case has a runtime folder of its own.
class SingleInstanceTest : public testing::Test {
protected:
    void SetUp() override {
        m_saved = qgetenv("XDG_RUNTIME_DIR");
        runtime = test::makeTempDirectory(u"runtime"_qs);
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
    }
    void TearDown() override { qputenv("XDG_RUNTIME_DIR", m_saved); }

    QString runtime;

private:
    QByteArray m_saved;
};

TEST_F(SingleInstanceTest, theFolderIsMadePrivateAndALinkInItsPlaceIsRefused) {
    const QString folder = SingleInstance::runtimeDirectory();
    EXPECT_EQ(folder, runtime + u"/tolvan"_qs);
    EXPECT_EQ(modeOf(folder), 0700u);
    ::chmod(QFile::encodeName(folder).constData(), 0755);
    EXPECT_EQ(SingleInstance::runtimeDirectory(), folder);
    EXPECT_EQ(modeOf(folder), 0700u);

    ASSERT_TRUE(QDir(folder).removeRecursively());
    const QString elsewhere = test::makeTempDirectory(u"elsewhere"_qs);
    ASSERT_TRUE(QFile::link(elsewhere, folder));
    EXPECT_TRUE(SingleInstance::runtimeDirectory().isEmpty());
    SingleInstance instance;
    EXPECT_EQ(instance.claim(SingleInstance::showBoardRequest(), 200), SingleInstance::Claim::failed);
}

TEST_F(SingleInstanceTest, aLaterLaunchHandsItsRequestToTheFirstAndTheFirstIsTold) {
    {
        // A socket file left by a process that crashed does not stop the first launch.
        QDir().mkpath(runtime + u"/tolvan"_qs);
        QFile stale(runtime + u"/tolvan/instance.socket"_qs);
        ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    }
    SingleInstance first;
    ASSERT_EQ(first.claim(SingleInstance::showBoardRequest()), SingleInstance::Claim::first);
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
    SingleInstance first;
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
    const auto settle = [](auto& future) {
        EXPECT_TRUE(test::waitUntil(
            [&] { return future.wait_for(std::chrono::milliseconds(0)) == std::future_status::ready; }, 10000));
        return future.get();
    };
    auto refused = handOver("add-to-board - file%3A%2F%2F%2Fa.txt");
    EXPECT_EQ(settle(refused), std::make_pair(SingleInstance::Claim::handedOver,
                                              QByteArrayLiteral("Tolvan tracks folders, not files.")));
    // A large selection within the bound is read whole.
    QSignalSpy requests(&first, &SingleInstance::requestReceived);
    auto large = handOver("send-to-folder - " + QByteArray(1024 * 1024, 'x'));
    EXPECT_EQ(settle(large).second, "ok");
    ASSERT_EQ(requests.count(), 1);
    EXPECT_EQ(requests.front().front().toByteArray().size(), 17 + 1024 * 1024);
    auto oversized = handOver("send-to-folder - " + QByteArray(SingleInstance::longestRequest + 10, 'x'));
    EXPECT_EQ(settle(oversized).second, SingleInstance::oversizedAnswer());
}

TEST_F(SingleInstanceTest, theSocketIsTheUsersAloneAndGoesWithTheFirstProcess) {
    const QString socket = SingleInstance::runtimeDirectory() + u"/instance.socket"_qs;
    {
        SingleInstance first;
        ASSERT_EQ(first.claim(SingleInstance::showBoardRequest()), SingleInstance::Claim::first);
        struct stat st {};
        ASSERT_EQ(::lstat(QFile::encodeName(socket).constData(), &st), 0);
        EXPECT_TRUE(S_ISSOCK(st.st_mode));
        EXPECT_EQ(st.st_mode & 0777, 0700u);
    }
    EXPECT_FALSE(QFile::exists(socket));
    SingleInstance next;
    EXPECT_EQ(next.claim(SingleInstance::showBoardRequest()), SingleInstance::Claim::first);
}

TEST_F(SingleInstanceTest, aSenderThatClosesItsSideAfterItsRequestsGetsEachAnswer) {
    SingleInstance first;
    ASSERT_EQ(first.claim(SingleInstance::showBoardRequest()), SingleInstance::Claim::first);
    QSignalSpy requests(&first, &SingleInstance::requestReceived);
    const QByteArray path = QFile::encodeName(SingleInstance::runtimeDirectory() + u"/instance.socket"_qs);
    // Two lines at once, then the sender's end of the socket closed: both are answered in turn before the close.
    std::future<QByteArray> answers = std::async(std::launch::async, [path] {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path, path.constData(), std::size_t(path.size()));
        if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
            return QByteArray("no connection");
        const QByteArray lines =
            SingleInstance::showBoardRequest() + "\n  " + SingleInstance::showBoardRequest() + " \n";
        if (::send(fd, lines.constData(), std::size_t(lines.size()), MSG_NOSIGNAL) != lines.size())
            return QByteArray("not sent");
        ::shutdown(fd, SHUT_WR);
        QByteArray read;
        char chunk[256];
        ssize_t n = 0;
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
    ASSERT_EQ(::flock(fd, LOCK_EX), 0);
    SingleInstance later;
    EXPECT_EQ(later.claim(SingleInstance::showBoardRequest(), 300), SingleInstance::Claim::failed);
    EXPECT_EQ(later.failure(), u"Tolvan is already running but did not answer."_qs);
    ::close(fd);
}

} // namespace
} // namespace tolvan
