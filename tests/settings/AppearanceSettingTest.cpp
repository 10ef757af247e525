/*
 * Checks how the stored theme text becomes a preference and when that preference reaches the
 * process-wide applier. The fixture gives each test its own settings file and an applier that
 * records what it receives, so a test can compare three effects of one action: the value read, the
 * text stored and the calls made. The applier has to be installed before an AppearanceSetting is
 * constructed, because construction already applies the value.
 */
#include "settings/AppearanceSetting.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QSignalSpy>

namespace tolvan {
namespace {

class AppearanceSettingTest : public testing::Test {
protected:
    void SetUp() override {
        AppearanceSetting::setApplier([this](AppearancePreference p) { applied.push_back(p); });
    }
    // The applier is static and its lambda holds this fixture's address, so it must be dropped
    // before the fixture is destroyed.
    void TearDown() override { AppearanceSetting::setApplier(nullptr); }

    Defaults defaults{QDir(test::makeTempDirectory(u"appearance"_qs)).filePath(u"defaults.json"_qs)};
    std::vector<AppearancePreference> applied;
};

TEST_F(AppearanceSettingTest, onlyLightAndDarkExactlyAreReadAsThemselves) {
    const QList<std::pair<QVariant, AppearancePreference>> cases = {
        {QVariant(), AppearancePreference::system},
        {QVariant(u"light"_qs), AppearancePreference::light},
        {QVariant(u"dark"_qs), AppearancePreference::dark},
        {QVariant(u"Dark"_qs), AppearancePreference::system},
        {QVariant(u"system"_qs), AppearancePreference::system},
        {QVariant(true), AppearancePreference::system},
    };
    for (const auto& [stored, expected] : cases) {
        SCOPED_TRACE(stored.toString().toStdString());
        defaults.set(AppearanceSetting::key(), stored);
        // The previous case's construction left its value here; without clearing, the comparison
        // with a single element would fail from the second case on.
        applied.clear();
        AppearanceSetting setting(defaults);
        EXPECT_EQ(setting.preference(), expected);
        EXPECT_EQ(applied, std::vector{expected});                    // applied as it is read
        EXPECT_EQ(defaults.object(AppearanceSetting::key()), stored); // nothing rewrites the stored value
    }
}

TEST_F(AppearanceSettingTest, pickingTheSameThemeStillWritesAndAppliesButNotifiesOnlyOnAChange) {
    AppearanceSetting setting(defaults);
    QSignalSpy changes(&setting, &AppearanceSetting::preferenceChanged);
    // Construction has already applied system. Clearing it leaves only the two picks below for the
    // final comparison.
    applied.clear();
    // Nothing is stored yet, so the preference already reads as system: no signal is due, but the
    // text is still written.
    setting.setPreference(AppearancePreference::system);
    EXPECT_EQ(changes.count(), 0);
    EXPECT_EQ(defaults.stringValue(AppearanceSetting::key()), u"system"_qs);
    setting.setPreference(AppearancePreference::dark);
    EXPECT_EQ(changes.count(), 1);
    EXPECT_EQ(defaults.stringValue(AppearanceSetting::key()), u"dark"_qs);
    EXPECT_EQ(applied, (std::vector{AppearancePreference::system, AppearancePreference::dark}));
}

TEST_F(AppearanceSettingTest, withoutAnApplicationObjectTheSettingIsReadButNotApplied) {
    AppearanceSetting::setApplier(nullptr);
    defaults.setString(AppearanceSetting::key(), u"dark"_qs);
    AppearanceSetting setting(defaults);
    EXPECT_EQ(setting.preference(), AppearancePreference::dark);
    EXPECT_TRUE(applied.empty());
    // The launch hook applies it once the application exists.
    AppearanceSetting::setApplier([this](AppearancePreference p) { applied.push_back(p); });
    setting.apply();
    EXPECT_EQ(applied, std::vector{AppearancePreference::dark});
}

} // namespace
} // namespace tolvan
