#include "shell/SingleInstance.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSignalSpy>

#include <fcntl.h>
#include <future>
#include <sys/file.h>
#include <sys/stat.h>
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
