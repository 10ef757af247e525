/*
 * Checks how an app group identifier is chosen, turned into a container path and made into a
 * directory, and how settings are kept for a container. An identifier is taken from the
 * information list or else from an environment value, and is refused unless it can serve as one
 * path component. resolve() joins it to the data directory, or to a path built in the home
 * directory when there is none, and records which route was taken; that route later appears in the
 * error text. Tests of the overloads without arguments change process-wide state, so their fixture
 * saves and restores it.
 */
#include "store/AppGroupContainer.h"
#include "platform/BundleInfo.h"
#include "store/AppGroupError.h"
#include "store/TolvanSettings.h"
#include "support/DatabaseFixture.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <cerrno>

namespace tolvan {
namespace {

// An invalid QVariant leaves the key out of the map altogether. A test can so tell an absent key
// from one that holds an empty text or a value of the wrong type, such as 42.
BundleInfo infoWith(const QVariant& identifier) {
    QVariantMap values;
    if (identifier.isValid())
        values.insert(QString::fromLatin1(BundleInfo::appGroupIdentifierKey), identifier);
    return BundleInfo(values);
}

// The whole expected message, so a change of wording in the error has to be made here too. It is a
// namespace-scope constant, so buildConfigurationPath() is called while statics are initialised,
// before a fixture has set anything up.
const QString notConfigured = u"No data folder identifier. Set TOLVAN_TEAM_ID in "_qs +
                              BundleInfo::buildConfigurationPath() +
                              u" and build again, or set the TOLVAN_APP_GROUP environment variable."_qs;

// --- usable identifiers ---------------------------------------------------------------------------------------

struct UsableCase {
    const char* name;
    QString candidate;
    bool usable;
};
// Googletest prints a parameter with this operator when a case fails. It has to be in the
// namespace of the type to be found; without it the failure would show the bytes of the struct.
std::ostream& operator<<(std::ostream& out, const UsableCase& c) {
    return out << c.name;
}
class UsableIdentifier : public testing::TestWithParam<UsableCase> {};

TEST_P(UsableIdentifier, isOneFilledInSafePathComponent) {
    EXPECT_EQ(AppGroupContainer::isUsableIdentifier(GetParam().candidate), GetParam().usable);
}

// Two dots are refused only where they could climb: "my group..x" is one ordinary name and passes,
// while ".." and "group/../../etc" do not. The "nul" case keeps its embedded zero because the
// literal carries its length; a C path made from it would end at "group".
INSTANTIATE_TEST_SUITE_P(
    Cases, UsableIdentifier,
    testing::Values(UsableCase{"shipped", u"K8TQ2MW5RD.group.io.quorvast.Tolvan"_qs, true},
                    UsableCase{"plain", u"group"_qs, true}, UsableCase{"innerDotsAndSpaces", u"my group..x"_qs, true},
                    UsableCase{"empty", u""_qs, false},
                    UsableCase{"unexpandedSetting", u"$(TOLVAN_TEAM_ID).group.io.quorvast.Tolvan"_qs, false},
                    UsableCase{"placeholder", u"REPLACE_WITH_TEAM.group"_qs, false},
                    UsableCase{"leadingDot", u".group"_qs, false}, UsableCase{"dot", u"."_qs, false},
                    UsableCase{"dotDot", u".."_qs, false}, UsableCase{"slash", u"group/../../etc"_qs, false},
                    UsableCase{"absolute", u"/etc"_qs, false}, UsableCase{"trailingSlash", u"group/"_qs, false},
                    UsableCase{"nul", u"group\u0000x"_qs, false}),
    [](const auto& info) { return std::string(info.param.name); });

// --- where the identifier comes from --------------------------------------------------------------------------

struct SourceCase {
    const char* name;
    QVariant infoValue; // invalid: key absent
    // Without a value the variable counts as not set, which differs from set but empty. It is
    // handed over as an argument, so these cases leave the real environment alone.
    std::optional<QString> environment;
    std::optional<QString> identifier; // none: identifierNotConfigured
};
std::ostream& operator<<(std::ostream& out, const SourceCase& c) {
    return out << c.name;
}
class ConfiguredIdentifier : public testing::TestWithParam<SourceCase> {};

TEST_P(ConfiguredIdentifier, comesFromTheInformationListThenTheEnvironment) {
    const auto& c = GetParam();
    if (c.identifier) {
        EXPECT_EQ(AppGroupContainer::configuredIdentifier(infoWith(c.infoValue), c.environment), *c.identifier);
        return;
    }
    // A plain EXPECT_THROW could not look at the kind and the text. FAIL() records the failure and
    // returns, so it does not end up in the catch below.
    try {
        AppGroupContainer::configuredIdentifier(infoWith(c.infoValue), c.environment);
        FAIL() << "an identifier was accepted";
    } catch (const AppGroupError& e) {
        EXPECT_EQ(e.kind(), AppGroupError::Kind::identifierNotConfigured);
        EXPECT_EQ(e.description(), notConfigured);
    }
}

// An unusable value in the list falls through to the environment, but an unusable environment
// value has nothing after it and ends in the error. The number 42 could be converted to the usable
// text "42"; the expected "B" shows that a value that is not a text is passed over.
INSTANTIATE_TEST_SUITE_P(
    Cases, ConfiguredIdentifier,
    testing::Values(SourceCase{"informationListWins", QVariant(u"A.group.x"_qs), u"B.group.x"_qs, u"A.group.x"_qs},
                    SourceCase{"unexpandedFallsToEnvironment", QVariant(u"$(TOLVAN_TEAM_ID).group.x"_qs),
                               u"B.group.x"_qs, u"B.group.x"_qs},
                    SourceCase{"placeholderFallsToEnvironment", QVariant(u"REPLACE_WITH.group"_qs), u"B"_qs, u"B"_qs},
                    SourceCase{"leadingDotFallsToEnvironment", QVariant(u".group.x"_qs), u"B"_qs, u"B"_qs},
                    SourceCase{"notATextFallsToEnvironment", QVariant(42), u"B"_qs, u"B"_qs},
                    SourceCase{"absentKeyUsesEnvironment", QVariant(), u"B"_qs, u"B"_qs},
                    SourceCase{"bothAbsent", QVariant(), std::nullopt, std::nullopt},
                    SourceCase{"emptyEnvironment", QVariant(u""_qs), u""_qs, std::nullopt},
                    SourceCase{"environmentClimbingOut", QVariant(), u"../../.ssh"_qs, std::nullopt},
                    SourceCase{"environmentWithSlash", QVariant(), u"group/evil"_qs, std::nullopt},
                    SourceCase{"environmentDotDot", QVariant(), u".."_qs, std::nullopt},
                    SourceCase{"informationListWithSlashFallsToEnvironment", QVariant(u"a/b"_qs), u"B"_qs, u"B"_qs}),
    [](const auto& info) { return std::string(info.param.name); });

// For tests that go through the real environment and the main BundleInfo. Both belong to the whole
// process, so a value left behind would change the result of later tests. HOME is not covered
// here; a test that changes it has to put it back itself.
class ContainerEnvironment : public testing::Test {
protected:
    void SetUp() override {
        m_savedGroup = qgetenv("TOLVAN_APP_GROUP");
        // qgetenv() gives an empty array both for an unset variable and for one set to nothing, so
        // a flag of its own decides between setting and unsetting it in TearDown().
        m_hadGroup = qEnvironmentVariableIsSet("TOLVAN_APP_GROUP");
        m_savedData = qgetenv("XDG_DATA_HOME");
    }
    void TearDown() override {
        BundleInfo::setMainForTesting(std::nullopt);
        if (m_hadGroup)
            qputenv("TOLVAN_APP_GROUP", m_savedGroup);
        else
            qunsetenv("TOLVAN_APP_GROUP");
        qputenv("XDG_DATA_HOME", m_savedData);
    }
    QByteArray m_savedGroup, m_savedData;
    bool m_hadGroup = false;
};

TEST_F(ContainerEnvironment, theEnvironmentVariableIsReadWhenTheListHasNoUsableValue) {
    // The list value still holds an unexpanded setting, so it is passed over and the variable
    // decides. Once the variable is gone too, no source is left and the same call throws.
    BundleInfo::setMainForTesting(infoWith(QVariant(u"$(TOLVAN_TEAM_ID).group"_qs)));
    qputenv("TOLVAN_APP_GROUP", "ENV.group.test");
    EXPECT_EQ(AppGroupContainer::configuredIdentifier(), u"ENV.group.test"_qs);
    qunsetenv("TOLVAN_APP_GROUP");
    EXPECT_THROW(AppGroupContainer::configuredIdentifier(), AppGroupError);
}

// No list is put in place here, so the identifier comes from the build under test. The variable is
// removed first, as it could otherwise stand in for an unusable built-in value and hide it.
TEST_F(ContainerEnvironment, theCompiledInIdentifierIsUsable) {
    qunsetenv("TOLVAN_APP_GROUP");
    EXPECT_TRUE(AppGroupContainer::isUsableIdentifier(AppGroupContainer::configuredIdentifier()));
}

TEST_F(ContainerEnvironment, resolveUsesTheDataDirectoryAsTheEntitlementRoute) {
    BundleInfo::setMainForTesting(infoWith(QVariant(u"T.group.test"_qs)));
    const QString data = test::makeTempDirectory(QStringLiteral("data"));
    // Environment values are bytes, so the path is encoded the way Qt encodes file names.
    qputenv("XDG_DATA_HOME", QFile::encodeName(data));
    const AppGroupContainer container = AppGroupContainer::resolve();
    EXPECT_EQ(container.identifier, u"T.group.test"_qs);
    EXPECT_EQ(container.path(), data + u"/T.group.test"_qs);
    EXPECT_EQ(container.route, AppGroupContainer::Route::entitlement);
}

TEST_F(ContainerEnvironment, withoutADataHomeVariableTheContainerIsInTheHomesLocalShare) {
    BundleInfo::setMainForTesting(infoWith(QVariant(u"T.group.test"_qs)));
    const QString home = qEnvironmentVariable("HOME");
    // An empty value and a relative path are both treated as if the variable were not set, in line
    // with the XDG base directory rules. With the unset case below, the three ways of having no
    // data home give the same folder.
    for (const char* unusable : {"", "relative/is/ignored"}) {
        qputenv("XDG_DATA_HOME", unusable);
        EXPECT_EQ(AppGroupContainer::platformDataDirectory(), home + u"/.local/share"_qs) << unusable;
    }
    qunsetenv("XDG_DATA_HOME");
    const AppGroupContainer container = AppGroupContainer::resolve();
    EXPECT_EQ(container.route, AppGroupContainer::Route::entitlement);
    EXPECT_EQ(container.path(), home + u"/.local/share/T.group.test"_qs);
}

TEST_F(ContainerEnvironment, onlyWithoutAnyDataHomeThePathIsBuiltInTheHomeDirectory) {
    const QByteArray home = qgetenv("HOME");
    qunsetenv("XDG_DATA_HOME");
    qunsetenv("HOME");
    // The results are collected first and compared only after HOME is back. The checks and
    // whatever runs after them then see the real home directory again.
    const auto unset = AppGroupContainer::platformDataDirectory();
    qputenv("HOME", "relative/home");
    const auto relative = AppGroupContainer::platformDataDirectory();
    BundleInfo::setMainForTesting(infoWith(QVariant(u"T.group.test"_qs)));
    const AppGroupContainer container = AppGroupContainer::resolve();
    qputenv("HOME", home);
    EXPECT_EQ(unset, std::nullopt);
    EXPECT_EQ(relative, std::nullopt);
    EXPECT_EQ(container.route, AppGroupContainer::Route::homeDirectoryFallback);
    // The container was resolved while HOME was relative, but userHomeDirectory() is called here
    // with HOME restored. The two agree only if the relative value was not used for the fallback
    // path.
    EXPECT_EQ(container.path(), AppGroupContainer::userHomeDirectory() + u"/Library/Group Containers/T.group.test"_qs);
}

TEST(AppGroupContainerResolve, buildsEitherRouteFromItsInputs) {
    // The slash at the end of "/data/" is not doubled: the path is "/data/G". The expected value
    // stands in extra parentheses because the macro would otherwise split it at the commas inside
    // the braces.
    EXPECT_EQ(AppGroupContainer::resolve(u"G"_qs, u"/data/"_qs, u"/home/u"_qs),
              (AppGroupContainer{u"G"_qs, QUrl::fromLocalFile(u"/data/G"_qs), AppGroupContainer::Route::entitlement}));
    EXPECT_EQ(AppGroupContainer::resolve(u"G"_qs, std::nullopt, u"/home/u"_qs),
              (AppGroupContainer{u"G"_qs, QUrl::fromLocalFile(u"/home/u/Library/Group Containers/G"_qs),
                                 AppGroupContainer::Route::homeDirectoryFallback}));
}

// This build's own identifier names no folder: its data is in "Tolvan"; earlier builds kept it in a folder named
// after the identifier.
TEST(AppGroupContainerResolve, theBuildsOwnIdentifierLivesInTheAppsFolder) {
    const QString own = BundleInfo::builtInAppGroupIdentifier();
    EXPECT_EQ(AppGroupContainer::resolve(own, u"/data"_qs, u"/home/u"_qs).path(), u"/data/Tolvan"_qs);
    EXPECT_EQ(AppGroupContainer::earlierPath(own, u"/data"_qs), u"/data/"_qs + own);
    EXPECT_EQ(AppGroupContainer::earlierPath(own, std::nullopt), std::nullopt);
    // An earlier path exists only for the build's own identifier. Another identifier still names
    // its folder, so resolve() already gives that place and there is nothing earlier to look for.
    EXPECT_EQ(AppGroupContainer::earlierPath(u"T.group.test"_qs, u"/data"_qs), std::nullopt);
}

TEST(AppGroupContainerRoute, storedTexts) {
    EXPECT_EQ(storedValue(AppGroupContainer::Route::entitlement), u"entitlement"_qs);
    EXPECT_EQ(storedValue(AppGroupContainer::Route::homeDirectoryFallback), u"homeDirectoryFallback"_qs);
    EXPECT_EQ(appGroupRouteFromStored(u"homeDirectoryFallback"_qs), AppGroupContainer::Route::homeDirectoryFallback);
    // Stored texts are matched with their letter case, and an unknown text gives no value instead
    // of a default route.
    EXPECT_EQ(appGroupRouteFromStored(u"Entitlement"_qs), std::nullopt);
}

// --- the directory --------------------------------------------------------------------------------------------

TEST(AppGroupContainerDirectory, isCreatedWithItsParentsAndMayAlreadyExist) {
    const QString root = test::makeTempDirectory();
    // Without a data directory the path runs through "Library" and "Group Containers", neither of
    // which exists in the fresh root. One call therefore has to create three levels.
    const AppGroupContainer container = AppGroupContainer::resolve(u"G.group"_qs, std::nullopt, root);
    container.ensureDirectory();
    EXPECT_TRUE(QFileInfo(root + u"/Library/Group Containers/G.group"_qs).isDir());
    EXPECT_NO_THROW(container.ensureDirectory());
}

struct UnreachableCase {
    const char* name;
    AppGroupContainer::Route route;
    QString routeText;
};
std::ostream& operator<<(std::ostream& out, const UnreachableCase& c) {
    return out << c.name;
}
class UnreachableContainer : public testing::TestWithParam<UnreachableCase> {};

TEST_P(UnreachableContainer, aFileInTheWayIsDescribedWithTheRoute) {
    const QString root = test::makeTempDirectory();
    {
        // An ordinary file takes the place of the first parent folder. The inner scope closes it
        // before the directory is attempted. Unlike removed permissions, this also stops a process
        // running as root.
        QFile blocker(root + u"/Library"_qs);
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    }
    // Put together by hand so that both routes can be tried on the same path; only the sentence
    // about the route then differs between the two messages.
    const AppGroupContainer container{u"G"_qs, QUrl::fromLocalFile(root + u"/Library/Group Containers/G"_qs),
                                      GetParam().route};
    try {
        container.ensureDirectory();
        FAIL() << "created a folder through a file";
    } catch (const AppGroupError& e) {
        EXPECT_EQ(e.kind(), AppGroupError::Kind::containerUnreachable);
        EXPECT_EQ(e.container(), container);
        // The message holds the wanted path, the sentence for the route and the underlying error.
        // The last part names "/Library", the level at which creation stopped, and not the final
        // folder.
        EXPECT_EQ(e.description(), u"Could not use the data folder at "_qs + root +
                                       u"/Library/Group Containers/G.\n"_qs + GetParam().routeText +
                                       u"\nUnderlying error: The folder \u201C"_qs + root +
                                       u"/Library\u201D could not be created: Not a directory."_qs);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, UnreachableContainer,
                         testing::Values(
                             UnreachableCase{
                                 "fallback", AppGroupContainer::Route::homeDirectoryFallback,
                                 u"No XDG data home was found, so this path was built by hand inside your home folder. "
                                 u"The badge helper may not find it."_qs},
                             UnreachableCase{"entitlement", AppGroupContainer::Route::entitlement,
                                             u"Found in the XDG data home ($XDG_DATA_HOME, else ~/.local/share)."_qs}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(AppGroupContainerDirectory, aRefusedCreationNamesTheSystemsReason) {
    const QString root = test::makeTempDirectory();
    const AppGroupContainer container = AppGroupContainer::resolve(u"G"_qs, root, u"/unused"_qs);
    try {
        // Replaces the system call that makes a directory and follows its convention: -1 for
        // failure, with the reason in errno. The refusal then does not depend on the rights of the
        // user who runs the tests.
        container.ensureDirectory([](const char*, mode_t) {
            errno = EACCES;
            return -1;
        });
        FAIL() << "no error";
    } catch (const AppGroupError& e) {
        EXPECT_TRUE(e.underlying().endsWith(u" could not be created: Permission denied."_qs))
            << e.underlying().toStdString();
        EXPECT_TRUE(
            e.description().contains(u"\nFound in the XDG data home ($XDG_DATA_HOME, else ~/.local/share).\n"_qs));
    }
}

// --- shared settings ------------------------------------------------------------------------------------------

TEST(TolvanSettings, liveInTheConfigFolderAndDefaultBadgesToShown) {
    const QString root = test::makeTempDirectory();
    // The settings file is expected below this folder and not inside the container, so the
    // variable has to be set for the whole test run. The container contributes only its
    // identifier, as the file name "G.group.json".
    const QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    const AppGroupContainer container = AppGroupContainer::resolve(u"G.group"_qs, root, u"/unused"_qs);
    auto settings = TolvanSettings::forContainer(container);
    ASSERT_TRUE(settings);
    EXPECT_EQ(settings->defaults.path(), config + u"/Tolvan/G.group.json"_qs);
    EXPECT_EQ(TolvanSettings::earlierSuitePath(container), root + u"/G.group/Library/Preferences/G.group.json"_qs);
    EXPECT_EQ(TolvanSettings::suitePath(
                  AppGroupContainer::resolve(BundleInfo::builtInAppGroupIdentifier(), root, u"/unused"_qs)),
              config + u"/Tolvan/io.quorvast.Tolvan.shared.json"_qs);
    EXPECT_TRUE(settings->showBadgesInFinder());
    // A text and an integer under the key are both ignored, even the integer 0, and the default of
    // true stays in force. Only a stored Bool can hide the badges.
    settings->defaults.setString(u"showBadgesInFinder"_qs, u"no"_qs);
    EXPECT_TRUE(settings->showBadgesInFinder()); // not a Bool
    settings->defaults.setInteger(u"showBadgesInFinder"_qs, 0);
    EXPECT_TRUE(settings->showBadgesInFinder());
    settings->defaults.setBool(u"showBadgesInFinder"_qs, false);
    EXPECT_FALSE(settings->showBadgesInFinder());
    // Another reader of the same container sees the same suite.
    EXPECT_FALSE(TolvanSettings::forContainer(container)->showBadgesInFinder());
    // The file lies in the config folder and not in this test's own root. Left there with false in
    // it, it would break the check of the default the next time the test runs.
    QFile::remove(settings->defaults.path());
}

TEST(TolvanSettings, noSuiteForAnUnusableIdentifier) {
    // Built directly, since this identifier would not pass the check for a usable one. Used in a
    // file name it would lead out of the config folder, so no settings object is handed out.
    const AppGroupContainer container{u"../x"_qs, QUrl::fromLocalFile(u"/tmp/x"_qs),
                                      AppGroupContainer::Route::entitlement};
    EXPECT_FALSE(TolvanSettings::forContainer(container));
}

} // namespace
} // namespace tolvan
