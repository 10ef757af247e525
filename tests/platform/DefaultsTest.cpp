#include "platform/Defaults.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProcess>

namespace tolvan {
namespace {

Defaults freshSuite() { return Defaults(test::makeTempDirectory(QStringLiteral("defaults")) + QStringLiteral("/suite.json")); }

TEST(Defaults, valuesKeepTheirTypes) {
    Defaults d = freshSuite();
    EXPECT_TRUE(d.setBool(QStringLiteral("flag"), false));
    EXPECT_TRUE(d.setInteger(QStringLiteral("count"), 9'007'199'254'740'993LL)); // beyond a double's precision
    EXPECT_TRUE(d.setDouble(QStringLiteral("ratio"), 0.25));
    EXPECT_TRUE(d.setString(QStringLiteral("name"), QStringLiteral("Plan \u00E9")));
    EXPECT_TRUE(d.setData(QStringLiteral("blob"), QByteArray("\x00\x01\xff", 3)));
    EXPECT_TRUE(d.set(QStringLiteral("list"), QVariantList{1, QStringLiteral("two"), true}));
    EXPECT_TRUE(d.set(QStringLiteral("map"), QVariantMap{{QStringLiteral("k"), 2.5}}));

    Defaults reread(d.path());
    EXPECT_EQ(reread.boolValue(QStringLiteral("flag")), false);
    EXPECT_EQ(reread.integerValue(QStringLiteral("count")), 9'007'199'254'740'993LL);
    EXPECT_EQ(reread.doubleValue(QStringLiteral("ratio")), 0.25);
    EXPECT_EQ(reread.stringValue(QStringLiteral("name")), QStringLiteral("Plan \u00E9"));
    EXPECT_EQ(reread.dataValue(QStringLiteral("blob")), QByteArray("\x00\x01\xff", 3));
    const auto list = reread.arrayValue(QStringLiteral("list"));
    ASSERT_TRUE(list);
    EXPECT_EQ(list->at(0).typeId(), QMetaType::LongLong);
    EXPECT_EQ(list->at(1).toString(), u"two");
    EXPECT_EQ(list->at(2).typeId(), QMetaType::Bool);
    EXPECT_EQ(reread.dictionaryValue(QStringLiteral("map"))->value(QStringLiteral("k")).toDouble(), 2.5);
}

TEST(Defaults, aKeyOfAnotherTypeReadsAsAbsent) {
    Defaults d = freshSuite();
    d.setString(QStringLiteral("focusTargetSeconds"), QStringLiteral("1500"));
    d.setInteger(QStringLiteral("count"), 3);
    d.setBool(QStringLiteral("flag"), true);
    EXPECT_FALSE(d.integerValue(QStringLiteral("focusTargetSeconds")));
    EXPECT_FALSE(d.boolValue(QStringLiteral("focusTargetSeconds")));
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
    for (const char* prefix : {"a", "b"}) {
        auto* p = new QProcess;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TOLVAN_DEFAULTS_CHILD_PATH"), path);
        env.insert(QStringLiteral("TOLVAN_DEFAULTS_CHILD_PREFIX"), QString::fromLatin1(prefix));
        p->setProcessEnvironment(env);
        p->start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=DefaultsChild.*")});
        writers << p;
    }
    for (auto* p : writers) {
        ASSERT_TRUE(p->waitForFinished(60'000));
        EXPECT_EQ(p->exitCode(), 0) << p->readAllStandardOutput().constData();
        delete p;
    }
    const QVariantMap all = Defaults(path).dictionaryRepresentation();
    EXPECT_EQ(all.size(), 80);
}

} // namespace
} // namespace tolvan
