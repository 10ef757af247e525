#include "platform/desktop/SystemWorkspace.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusContext>
#include <QDBusError>
#include <QDesktopServices>
#include <QObject>

namespace tolvan {
namespace {

// A file manager on the test's private session bus that records what it was asked to show, or refuses every
// request with an error when told to.
class RecordingFileManager : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")
public:
    // A refused request is not recorded, so shown stays empty although the call arrived.
    bool refuse = false;
    QList<QStringList> shown;
    QStringList startupIds;

public slots:
    // Qt exports the slot under its own name and derives the D-Bus signature from the parameter
    // types, so a changed name or type would no longer match what callers of the interface send.
    void ShowItems(const QStringList& uris, const QString& startupId) {
        if (refuse) {
            // Works only while a D-Bus call is being handled; the error then takes the place of
            // the slot's normal empty reply.
            sendErrorReply(QDBusError::Failed, QStringLiteral("The file manager cannot show that."));
            return;
        }
        shown.append(uris);
        startupIds.append(startupId);
    }
};

// Stands in for the desktop's default applications: records what QDesktopServices was asked to open.
class RecordingOpener : public QObject {
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    void openUrl(const QUrl& url) { opened.append(url); }
};

class SystemWorkspaceTest : public testing::Test {
protected:
    void SetUp() override {
        // Asked before anything else, so that a run on a user's own session claims no name and
        // replaces no handler. TearDown runs after a skip too and must cope with a SetUp that
        // stopped here.
        if (qgetenv("TOLVAN_PRIVATE_SESSION_BUS") != "1")
            GTEST_SKIP() << "needs the private session bus that ctest starts for this suite (dbus-run-session)";
        ASSERT_TRUE(QDBusConnection::sessionBus().isConnected());
        for (const char* scheme : {"file", "https", "mailto"})
            QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), &m_opener, "openUrl");
    }
    void TearDown() override {
        // The handlers point to m_opener, which goes with the fixture, so they have to be taken
        // back first.
        for (const char* scheme : {"file", "https", "mailto"})
            QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
        // Empty unless the case called startFileManager. Dropping the named connection lets a
        // later case open a new one under the same name.
        if (m_serviceBus) {
            m_serviceBus->unregisterObject(QString::fromLatin1(SystemWorkspace::fileManagerPath));
            m_serviceBus->unregisterService(QString::fromLatin1(SystemWorkspace::fileManagerService));
            QDBusConnection::disconnectFromBus(m_serviceBus->name());
        }
    }

    // Puts the recording file manager on the bus under its well-known name, from a connection of its own.
    void startFileManager() {
        m_serviceBus.emplace(QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("fileManager")));
        ASSERT_TRUE(m_serviceBus->isConnected());
        // The object comes before the name: whoever sees the name on the bus then also finds the
        // object behind it.
        ASSERT_TRUE(m_serviceBus->registerObject(QString::fromLatin1(SystemWorkspace::fileManagerPath), &m_fileManager,
                                                 QDBusConnection::ExportAllSlots));
        ASSERT_TRUE(m_serviceBus->registerService(QString::fromLatin1(SystemWorkspace::fileManagerService)));
    }

    RecordingFileManager m_fileManager;
    RecordingOpener m_opener;
    std::optional<QDBusConnection> m_serviceBus;
};

TEST_F(SystemWorkspaceTest, aRevealReachesTheFileManagerOnTheSessionBusWithEncodedAddresses) {
    startFileManager();
    SystemWorkspace workspace;
    const QUrl folder = QUrl::fromLocalFile(QStringLiteral("/srv/work/Quarterly report #3/"));
    const QUrl file = QUrl::fromLocalFile(QStringLiteral("/srv/work/notes ü.txt"));

    EXPECT_TRUE(test::await(workspace.reveal({folder, file})));

    ASSERT_EQ(m_fileManager.shown.size(), 1);
    // The space becomes %20 and ü its two UTF-8 bytes, %C3%BC. The # has to become %23, as a bare
    // one would start a fragment and cut the path short. The folder keeps its closing slash.
    EXPECT_EQ(m_fileManager.shown.first(), (QStringList{QStringLiteral("file:///srv/work/Quarterly%20report%20%233/"),
                                                        QStringLiteral("file:///srv/work/notes%20%C3%BC.txt")}));
    EXPECT_EQ(m_fileManager.startupIds, QStringList{QString()});
    EXPECT_TRUE(m_opener.opened.isEmpty()) << "no folder is opened when the file manager answered";
}

struct FallbackCase {
    const char* name;
    bool fileManagerPresent;
    bool connected = true;
};

class SystemWorkspaceFallbackTest : public SystemWorkspaceTest, public testing::WithParamInterface<FallbackCase> {};

TEST_P(SystemWorkspaceFallbackTest, opensTheEnclosingFoldersWhenNoFileManagerShowsTheItems) {
    if (GetParam().fileManagerPresent) {
        startFileManager();
        // With a bus the manager answers with an error. Without one refuse stays false, so that a
        // call that got through after all would be recorded in shown and fail the case.
        m_fileManager.refuse = GetParam().connected; // without a bus it must not be reached at all
    }
    // A connection that was never made stands for a session without a bus.
    SystemWorkspace workspace(GetParam().connected ? QDBusConnection::sessionBus()
                                                   : QDBusConnection(QStringLiteral("neverConnected")));
    // The first two items share a parent, so three items make two folders, in the order in which
    // they first occur. The slash after "Card two" must not make that folder count as its own
    // parent.
    const QUrl card = QUrl::fromLocalFile(QStringLiteral("/srv/work/Card one"));
    const QUrl sibling = QUrl::fromLocalFile(QStringLiteral("/srv/work/Card two/"));
    const QUrl elsewhere = QUrl::fromLocalFile(QStringLiteral("/home/me/plan.md"));

    EXPECT_TRUE(test::await(workspace.reveal({card, sibling, elsewhere})));

    EXPECT_TRUE(m_fileManager.shown.isEmpty());
    EXPECT_EQ(m_opener.opened, (QList<QUrl>{QUrl::fromLocalFile(QStringLiteral("/srv/work")),
                                            QUrl::fromLocalFile(QStringLiteral("/home/me"))}));
}

// The last function turns the name into part of the test's name, where only letters, digits and
// underscores are allowed.
INSTANTIATE_TEST_SUITE_P(Cases, SystemWorkspaceFallbackTest,
                         testing::Values(FallbackCase{"noServiceOnTheBus", false},
                                         FallbackCase{"fileManagerAnswersWithAnError", true},
                                         FallbackCase{"noSessionBus", true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SystemWorkspaceTest, aRevealOfNothingAsksNobody) {
    // The file manager is present and willing, so an empty request that was sent anyway would show
    // up in shown.
    startFileManager();
    SystemWorkspace workspace;
    EXPECT_FALSE(test::await(workspace.reveal({})));
    EXPECT_TRUE(m_fileManager.shown.isEmpty());
    EXPECT_TRUE(m_opener.opened.isEmpty());
}

TEST_F(SystemWorkspaceTest, openHandsTheAddressToTheDefaultApplications) {
    SystemWorkspace workspace;
    // One address for each scheme that SetUp gave a handler, so no real program is started.
    const QList<QUrl> addresses{QUrl(QStringLiteral("https://example.org/spec?a=1")),
                                QUrl(QStringLiteral("mailto:team@example.org")),
                                QUrl::fromLocalFile(QStringLiteral("/srv/work/notes.md"))};
    for (const QUrl& address : addresses)
        EXPECT_TRUE(workspace.open(address));
    EXPECT_EQ(m_opener.opened, addresses);
}

} // namespace
} // namespace tolvan

#include "SystemWorkspaceTest.moc"
