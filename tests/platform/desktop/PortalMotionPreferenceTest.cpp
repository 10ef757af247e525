/*
 * Checks that the wish for less motion is read from the desktop's settings portal and followed
 * when it changes. A fake portal is registered on a private session bus under the real service
 * name and path, and the preference talks to it over D-Bus as it would on a desktop. Tests fill
 * the portal's table first, create the preference, wait until its reads are answered and then
 * signal changes. The last test needs no bus and covers how the preference turns into animation
 * times.
 */
#include "platform/desktop/PortalMotionPreference.h"
#include "support/FakeMotionPreference.h"

#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusError>
#include <QSignalSpy>
#include <QTest>

#include <map>

namespace tolvan {
namespace {

// A settings portal on the test's private session bus: answers Read from its table (wrapped twice, as the portal
// does) and signals SettingChanged when told to.
class FakeSettingsPortal : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")
public:
    // Keyed by namespace and key. A pair that is not in the table is answered with an error, not
    // with an empty value.
    std::map<std::pair<QString, QString>, QVariant> values;
    // Counts requests before the lookup, so reads that end in an error count too. awaitReads
    // relies on this when nothing is stored.
    int reads = 0;

    void change(const QString& settingNamespace, const QString& key, const QVariant& value) {
        // Stored before the signal goes out, so a Read made in answer to the signal already gets
        // the new value.
        values[{settingNamespace, key}] = value;
        emit SettingChanged(settingNamespace, key, QDBusVariant(value));
    }

public slots:
    QDBusVariant Read(const QString& settingNamespace, const QString& key) {
        ++reads;
        const auto found = values.find({settingNamespace, key});
        if (found == values.end()) {
            // Once an error reply has been sent, Qt ignores the value the slot returns, so the
            // empty one below never reaches the caller.
            sendErrorReply(QStringLiteral("org.freedesktop.portal.Error.NotFound"),
                           QStringLiteral("Requested setting not found"));
            return {};
        }
        // The return type is one variant and its content is another, so a stored false travels as
        // a variant in a variant. SettingChanged wraps its value only once, so the receiver has to
        // unwrap the two differently.
        return QDBusVariant(QVariant::fromValue(QDBusVariant(found->second)));
    }

signals:
    void SettingChanged(const QString& settingNamespace, const QString& key, const QDBusVariant& value);
};

const QString gnome = QString::fromLatin1(PortalMotionPreference::gnomeNamespace);
const QString gnomeKey = QString::fromLatin1(PortalMotionPreference::gnomeKey);
const QString kde = QString::fromLatin1(PortalMotionPreference::kdeNamespace);
const QString kdeKey = QString::fromLatin1(PortalMotionPreference::kdeKey);

class PortalMotionPreferenceTest : public testing::Test {
protected:
    void SetUp() override {
        // The tests claim the portal's well-known name, which a real session bus may already have
        // given to the desktop's own portal. Skipping here also skips the test body, but TearDown
        // still runs.
        if (qgetenv("TOLVAN_PRIVATE_SESSION_BUS") != "1")
            GTEST_SKIP() << "needs the private session bus that ctest starts for this suite (dbus-run-session)";
        ASSERT_TRUE(QDBusConnection::sessionBus().isConnected());
    }
    void TearDown() override {
        // Empty when the test was skipped or never started a portal. Closing the named connection
        // matters because connectToBus would otherwise hand the old one to the next test that asks
        // for "portal".
        if (m_portalBus) {
            m_portalBus->unregisterObject(QString::fromLatin1(PortalMotionPreference::portalPath));
            m_portalBus->unregisterService(QString::fromLatin1(PortalMotionPreference::portalService));
            QDBusConnection::disconnectFromBus(m_portalBus->name());
        }
    }

    void startPortal() {
        // A connection of its own makes the portal a separate peer on the bus, apart from the
        // shared session connection. The object is registered before the service name, so whoever
        // sees the name also finds the object.
        m_portalBus.emplace(QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("portal")));
        ASSERT_TRUE(m_portalBus->isConnected());
        ASSERT_TRUE(m_portalBus->registerObject(QString::fromLatin1(PortalMotionPreference::portalPath), &m_portal,
                                                QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals));
        ASSERT_TRUE(m_portalBus->registerService(QString::fromLatin1(PortalMotionPreference::portalService)));
    }

    // Lets the preference hear both answers to its reads.
    void awaitReads(int count = 2) {
        ASSERT_TRUE(QTest::qWaitFor([&] { return m_portal.reads >= count; }, 5000));
        // The counter goes up when a request arrives, before its answer has travelled back. This
        // pause gives the preference time to receive and apply it.
        QTest::qWait(50);
    }

    FakeSettingsPortal m_portal;
    std::optional<QDBusConnection> m_portalBus;
};

TEST_F(PortalMotionPreferenceTest, withoutAPortalItAnimates) {
    PortalMotionPreference preference;
    // With no portal there is nothing to wait for, so a fixed time passes in which a wrong change
    // could show.
    QTest::qWait(100);
    EXPECT_FALSE(preference.reduceMotion());
}

TEST_F(PortalMotionPreferenceTest, theSettingsReadAtTheStartDecide) {
    struct Case {
        const char* name;
        std::vector<std::tuple<QString, QString, QVariant>> stored;
        bool reduce;
    };
    // Either desktop is enough to reduce motion: GNOME's switch at false or KDE's factor at 0. In
    // the mixed case GNOME's false wins over a factor of 1.0. The last case stores the text
    // "false", which a plain conversion to bool would take as animations switched off; a value of
    // the wrong type has to be ignored instead.
    const std::vector<Case> cases = {
        {"nothing stored", {}, false},
        {"animations enabled", {{gnome, gnomeKey, true}}, false},
        {"animations disabled", {{gnome, gnomeKey, false}}, true},
        {"duration factor zero", {{kde, kdeKey, 0.0}}, true},
        {"duration factor one", {{kde, kdeKey, 1.0}}, false},
        {"disabled on one desktop, normal on the other", {{gnome, gnomeKey, false}, {kde, kdeKey, 1.0}}, true},
        {"a text where a switch belongs", {{gnome, gnomeKey, QStringLiteral("false")}}, false},
    };
    startPortal();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_portal.values.clear();
        // The same portal serves every case. Without this reset the count from the case before
        // would already satisfy awaitReads, and the result would be checked too early.
        m_portal.reads = 0;
        for (const auto& [ns, key, value] : c.stored)
            m_portal.values[{ns, key}] = value;
        PortalMotionPreference preference;
        awaitReads();
        EXPECT_EQ(preference.reduceMotion(), c.reduce);
    }
}

TEST_F(PortalMotionPreferenceTest, followsTheChangesThePortalSignals) {
    startPortal();
    m_portal.values[{gnome, gnomeKey}] = true;
    PortalMotionPreference preference;
    awaitReads();
    // Attached only after the first reads are done, so the spy counts changes made later and not
    // the start.
    QSignalSpy changes(&preference, &MotionPreference::reduceMotionChanged);

    m_portal.change(gnome, gnomeKey, false);
    ASSERT_TRUE(changes.wait(5000));
    EXPECT_TRUE(preference.reduceMotion());

    // Another setting of the same namespace changes nothing.
    m_portal.change(gnome, QStringLiteral("font-name"), QStringLiteral("Cantarell 11"));
    // KDE now asks for less motion as well, but the combined answer stays true, so no second
    // signal may come.
    m_portal.change(kde, kdeKey, 0.0);
    QTest::qWait(100);
    EXPECT_EQ(changes.size(), 1) << "already reduced";

    m_portal.change(gnome, gnomeKey, true);
    QTest::qWait(100);
    EXPECT_TRUE(preference.reduceMotion()) << "KDE's factor still asks for less motion";
    // Any factor above zero such as 0.5 lets animations run again. With GNOME's switch already
    // back on, nothing asks for less motion any more, and this gives the second and last signal.
    m_portal.change(kde, kdeKey, 0.5);
    ASSERT_TRUE(changes.wait(5000));
    EXPECT_FALSE(preference.reduceMotion());
    EXPECT_EQ(changes.size(), 2);
}

// Without a preference the time is returned unchanged: 160 stays 160. With reduced motion 200
// becomes 0. Setting the same value twice signals only once.
TEST(MotionPreferenceTest, animationsLastTheirTimeUnlessMotionIsReduced) {
    test::FakeMotionPreference preference;
    EXPECT_EQ(animationMilliseconds(&preference, 200), 200);
    EXPECT_EQ(animationMilliseconds(nullptr, 160), 160);
    QSignalSpy changes(&preference, &MotionPreference::reduceMotionChanged);
    preference.setReduceMotion(true);
    preference.setReduceMotion(true);
    EXPECT_EQ(changes.size(), 1);
    EXPECT_EQ(animationMilliseconds(&preference, 200), 0);
}

} // namespace
} // namespace tolvan

#include "PortalMotionPreferenceTest.moc"
