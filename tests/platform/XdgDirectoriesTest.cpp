/*
 * Checks how the base directories are derived from the environment and where the settings file
 * ends up as a result. The parameterised suite calls resolve with plain values and needs no
 * environment at all. The second suite changes the real variables of the process, so its changes
 * go through set, which records what TearDown has to put back.
 */
#include "platform/XdgDirectories.h"
#include "platform/Defaults.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

namespace tolvan {
namespace {

// One call of resolve with its result. An expected value of nullopt means that no directory can be
// named.
struct BaseDirectoryCase {
    const char* name;
    QString variable;
    QString home;
    std::optional<QString> expected;
};
// GoogleTest uses this to print a parameter, so a failure shows the name of the case rather than
// the raw bytes of the struct.
std::ostream& operator<<(std::ostream& out, const BaseDirectoryCase& c) {
    return out << c.name;
}

class XdgBaseDirectory : public testing::TestWithParam<BaseDirectoryCase> {};

TEST_P(XdgBaseDirectory, isTheAbsoluteVariableElseTheDefaultInTheHome) {
    EXPECT_EQ(XdgDirectories::resolve(GetParam().variable, GetParam().home, u".local/share"_qs), GetParam().expected);
}

// An absolute variable wins even without a home and is cleaned: /data//u/ becomes /data/u. A
// relative one is ignored, so "data" with the home /home/u gives /home/u/.local/share. If the home
// is relative too, nothing is left and the result is nullopt. The case names become part of the
// test names, so they must be unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, XdgBaseDirectory,
    testing::Values(BaseDirectoryCase{"variableSet", u"/data/u"_qs, u"/home/u"_qs, u"/data/u"_qs},
                    BaseDirectoryCase{"variableCleaned", u"/data//u/"_qs, u"/home/u"_qs, u"/data/u"_qs},
                    BaseDirectoryCase{"variableUnset", u""_qs, u"/home/u"_qs, u"/home/u/.local/share"_qs},
                    BaseDirectoryCase{"variableRelative", u"data"_qs, u"/home/u"_qs, u"/home/u/.local/share"_qs},
                    BaseDirectoryCase{"noHome", u""_qs, u""_qs, std::nullopt},
                    BaseDirectoryCase{"relativeHome", u"data"_qs, u"home/u"_qs, std::nullopt},
                    BaseDirectoryCase{"variableWithoutHome", u"/data/u"_qs, u""_qs, u"/data/u"_qs}),
    [](const auto& info) { return std::string(info.param.name); });

// Sets the environment variables of one case and puts the test process's values back afterwards.
class XdgEnvironment : public testing::Test {
protected:
    void TearDown() override {
        for (const auto& [name, value] : m_saved) {
            // An empty optional stands for a variable that was not set. It is unset again here,
            // which is not the same as setting it to an empty text.
            if (value)
                qputenv(name, *value);
            else
                qunsetenv(name);
        }
    }
    void set(const char* name, const std::optional<QString>& value) {
        if (!m_saved.contains(name))
            m_saved[name] = qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt;
        if (value)
            qputenv(name, value->toLocal8Bit());
        else
            qunsetenv(name);
    }
    std::map<const char*, std::optional<QByteArray>> m_saved;
};

TEST_F(XdgEnvironment, theDataAndConfigHomesFollowTheirVariablesElseHome) {
    const QString home = test::makeTempDirectory(u"home"_qs);
    set("HOME", home);
    set("XDG_DATA_HOME", std::nullopt);
    set("XDG_CONFIG_HOME", std::nullopt);
    EXPECT_EQ(XdgDirectories::dataHome(), home + u"/.local/share"_qs);
    EXPECT_EQ(XdgDirectories::configHome(), home + u"/.config"_qs);
    EXPECT_EQ(Defaults::standardPath(), home + u"/.config/Tolvan/io.quorvast.Tolvan.json"_qs);

    set("XDG_DATA_HOME", u"/srv/data"_qs);
    set("XDG_CONFIG_HOME", u"/srv/config"_qs);
    // The new values are seen within the same process, so the directories are worked out from the
    // environment on each call and not kept from the first one.
    EXPECT_EQ(XdgDirectories::dataHome(), u"/srv/data"_qs);
    EXPECT_EQ(XdgDirectories::configHome(), u"/srv/config"_qs);
    EXPECT_EQ(Defaults::standardPath(), u"/srv/config/Tolvan/io.quorvast.Tolvan.json"_qs);
}

TEST_F(XdgEnvironment, withNoHomeAtAllTheSettingsGoToTheUsersConfigFolder) {
    set("HOME", std::nullopt);
    set("XDG_CONFIG_HOME", std::nullopt);
    // Without a variable and without HOME there is no config home, yet the settings still need a
    // path. It is then built on the home that userDatabaseHome answers.
    EXPECT_EQ(XdgDirectories::configHome(), std::nullopt);
    EXPECT_EQ(Defaults::standardPath(),
              XdgDirectories::userDatabaseHome() + u"/.config/Tolvan/io.quorvast.Tolvan.json"_qs);
}

} // namespace
} // namespace tolvan
