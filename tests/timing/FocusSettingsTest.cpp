/*
 * Checks the focus settings on top of a defaults store: the target length in seconds, the flag for
 * showing card names, and the list of lengths to choose from. Values are put into the store or set
 * through the settings object, then read back both from that object and from the store. A second
 * settings object over the same store plays the part of a restart, which shows what was really
 * saved.
 */
#include "timing/FocusSettings.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

namespace tolvan {
namespace {

// Names a JSON path inside a temporary directory and writes no file itself. The tests count on the
// store starting out empty.
Defaults freshDefaults() {
    return Defaults(test::makeTempDirectory(QStringLiteral("focus-settings")) + QStringLiteral("/standard.json"));
}

TEST(FocusSettings, withNothingStoredTheTargetIs1500AndNamesAreShown) {
    Defaults defaults = freshDefaults();
    FocusSettings settings(defaults);
    EXPECT_EQ(settings.targetSeconds(), 1500);
    EXPECT_TRUE(settings.showsCardNameInFocusPanel());
    EXPECT_TRUE(settings.showsCardNames());
    // Reading writes nothing.
    EXPECT_TRUE(defaults.dictionaryRepresentation().isEmpty());
}

// The stored value is a QVariant because its type decides the outcome as much as its number does.
struct StoredTarget {
    const char* name;
    QVariant stored;
    qint64 expected;
};

void PrintTo(const StoredTarget& target, std::ostream* out) {
    *out << target.name;
}

class FocusSettingsStoredTarget : public testing::TestWithParam<StoredTarget> {};

TEST_P(FocusSettingsStoredTarget, readsWithinTheLimits) {
    Defaults defaults = freshDefaults();
    // Stored before the settings object is constructed, as a value left by an earlier run would
    // be.
    ASSERT_TRUE(defaults.set(FocusSettings::targetSecondsKey, GetParam().stored));
    FocusSettings settings(defaults);
    EXPECT_EQ(settings.targetSeconds(), GetParam().expected);
}

// Integers outside 60 to 14400 move to the nearer limit, so 30 reads as 60 and 20000 as 14400.
// Other types are not converted: the text "900" and the double 900.0 would both lie inside the
// limits, yet they read as the default 1500.
INSTANTIATE_TEST_SUITE_P(Cases, FocusSettingsStoredTarget,
                         testing::Values(StoredTarget{"belowTheFloor", QVariant::fromValue<qint64>(30), 60},
                                         StoredTarget{"atTheFloor", QVariant::fromValue<qint64>(60), 60},
                                         StoredTarget{"negative", QVariant::fromValue<qint64>(-5), 60},
                                         StoredTarget{"inside", QVariant::fromValue<qint64>(450), 450},
                                         StoredTarget{"atTheCeiling", QVariant::fromValue<qint64>(14400), 14400},
                                         StoredTarget{"aboveTheCeiling", QVariant::fromValue<qint64>(20000), 14400},
                                         StoredTarget{"text", QVariant(QStringLiteral("900")), 1500},
                                         StoredTarget{"double", QVariant(900.0), 1500},
                                         StoredTarget{"bool", QVariant(true), 1500}),
                         [](const testing::TestParamInfo<StoredTarget>& info) { return std::string(info.param.name); });

TEST(FocusSettings, aTextStoredForTheCardNameFlagReadsAsShown) {
    Defaults defaults = freshDefaults();
    // The text is not parsed as a boolean, so the flag keeps its default of shown. Storing a real
    // false further down is what turns it off.
    defaults.setString(FocusSettings::showsCardNameKey, QStringLiteral("false"));
    EXPECT_TRUE(FocusSettings(defaults).showsCardNameInFocusPanel());
    defaults.setBool(FocusSettings::showsCardNameKey, false);
    EXPECT_FALSE(FocusSettings(defaults).showsCardNameInFocusPanel());
}

TEST(FocusSettings, settingTheTargetClampsNotifiesOnChangeAndAlwaysStores) {
    Defaults defaults = freshDefaults();
    FocusSettings settings(defaults);
    QSignalSpy changed(&settings, &FocusSettings::targetSecondsChanged);

    // Zero is raised to 60, which differs from the default of 1500 and so counts as a change.
    settings.setTargetSeconds(0);
    EXPECT_EQ(settings.targetSeconds(), 60);
    EXPECT_EQ(defaults.integerValue(FocusSettings::targetSecondsKey), 60);
    EXPECT_EQ(changed.count(), 1);

    // The same value again: written, nobody told.
    defaults.remove(FocusSettings::targetSecondsKey);
    // The key was removed just before, so finding 60 there again proves that a write took place
    // although no signal was sent.
    settings.setTargetSeconds(60);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(defaults.integerValue(FocusSettings::targetSecondsKey), 60);

    // A value that clamps to the one held is no change either.
    settings.setTargetSeconds(-100);
    EXPECT_EQ(changed.count(), 1);

    // Lowered to 14400, which is not the 60 held so far, hence the second signal.
    settings.setTargetSeconds(99999);
    EXPECT_EQ(settings.targetSeconds(), 14400);
    EXPECT_EQ(defaults.integerValue(FocusSettings::targetSecondsKey), 14400);
    EXPECT_EQ(changed.count(), 2);

    EXPECT_EQ(FocusSettings(defaults).targetSeconds(), 14400);
}

TEST(FocusSettings, observersSeeTheNewTargetBeforeTheWrite) {
    Defaults defaults = freshDefaults();
    FocusSettings settings(defaults);
    std::optional<qint64> storedWhenTold;
    // The lambda samples the store while the signal is being delivered. Had the write come first,
    // it would find 900 there; an observer must therefore take the new target from the settings
    // object, not from the store.
    QObject::connect(&settings, &FocusSettings::targetSecondsChanged, &settings,
                     [&] { storedWhenTold = defaults.integerValue(FocusSettings::targetSecondsKey); });
    settings.setTargetSeconds(900);
    EXPECT_EQ(storedWhenTold, std::nullopt);
    EXPECT_EQ(defaults.integerValue(FocusSettings::targetSecondsKey), 900);
}

TEST(FocusSettings, theCardNameFlagSurvivesARestartAndIsAlwaysWritten) {
    Defaults defaults = freshDefaults();
    FocusSettings settings(defaults);
    QSignalSpy changed(&settings, &FocusSettings::showsCardNameInFocusPanelChanged);

    // True is already the default, so nobody is notified, but the key is still written and the
    // choice becomes explicit in the store.
    settings.persistShowsCardNames(true);
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(defaults.boolValue(FocusSettings::showsCardNameKey), true);

    settings.persistShowsCardNames(false);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_FALSE(settings.showsCardNames());
    EXPECT_FALSE(FocusSettings(defaults).showsCardNameInFocusPanel());
}

TEST(FocusSettings, lengthChoicesAddATargetThatIsNoStandardLength) {
    const QList<qint64>& standard = FocusSettings::standardLengths();
    // Asserted rather than expected, since front and back need a list that is not empty.
    ASSERT_EQ(standard.size(), 12);
    EXPECT_EQ(standard.front(), 300);
    EXPECT_EQ(standard.back(), 3600);

    Defaults defaults = freshDefaults();
    FocusSettings settings(defaults);
    EXPECT_EQ(settings.lengthChoices(), standard);

    // 450 is no standard length, so it is inserted in order between 300 and 600 and the list grows
    // from 12 to 13.
    settings.setTargetSeconds(450);
    QList<qint64> with450 = settings.lengthChoices();
    ASSERT_EQ(with450.size(), 13);
    EXPECT_EQ(with450.mid(0, 3), (QList<qint64>{300, 450, 600}));

    // 14400 lies beyond the last standard length of 3600 and goes to the end. The expected list no
    // longer holds 450, so an extra length stays only while it is the target.
    settings.setTargetSeconds(14400);
    QList<qint64> expected = standard;
    expected.append(14400);
    EXPECT_EQ(settings.lengthChoices(), expected);
}

} // namespace
} // namespace tolvan
