#include "card_detail_views/CardDetailHeader.h"
#include "card_detail_views/DetailPaneSettings.h"
#include "card_detail_views/PaneLayout.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

namespace tolvan {
namespace {

using namespace std::chrono_literals;

TEST(CardDetailHeaderTest, theBriefingButtonSaysCopiedForTwoAndAHalfSecondsAfterTheCopy) {
    const QDateTime copied = QDateTime::fromSecsSinceEpoch(1780000000, Qt::UTC);
    struct Case {
        const char* name;
        std::optional<QDateTime> copiedAt;
        qint64 afterMs;
        CardDetailHeader::BriefingFace face;
    };
    const Case cases[] = {
        {"never copied", std::nullopt, 0, {}},
        {"just copied", copied, 0, {true, 2500ms}},
        {"a moment before the end", copied, 2499, {true, 1ms}},
        {"at the end", copied, 2500, {}},
        {"a copy stamped later than now", copied, -10, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CardDetailHeader::briefingFace(c.copiedAt, copied.addMSecs(c.afterMs)), c.face) << c.name;
}

TEST(CardDetailHeaderTest, theNewFilesLineCountsInPlainDigits) {
    EXPECT_EQ(CardDetailHeader::newFilesText(0), std::nullopt);
    EXPECT_EQ(CardDetailHeader::newFilesText(1), u"1 new file since you last opened this"_qs);
    EXPECT_EQ(CardDetailHeader::newFilesText(12), u"12 new files since you last opened this"_qs);
    EXPECT_EQ(CardDetailHeader::newFilesText(12345), u"12345 new files since you last opened this"_qs);
}

TEST(CardDetailHeaderTest, leavingTheTitleWritesOnlyAChangedTrimmedTitle) {
    using Commit = std::optional<std::optional<QString>>;
    struct Case {
        const char* name;
        QString draft;
        std::optional<QString> title;
        Commit commit;
    };
    const Case cases[] = {
        {"typed for a card without a title", u"  Q3 plan  "_qs, std::nullopt, std::optional<QString>(u"Q3 plan"_qs)},
        {"only blanks on a card without a title", u"   "_qs, std::nullopt, std::nullopt},
        {"unchanged", u"Q3 plan"_qs, u"Q3 plan"_qs, std::nullopt},
        {"changed only in surrounding blanks", u"\tQ3 plan \n"_qs, u"Q3 plan"_qs, std::nullopt},
        {"cleared", QString(), u"Q3 plan"_qs, std::optional<QString>()},
        {"blanks over a title", u"  "_qs, u"Q3 plan"_qs, std::optional<QString>()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CardDetailHeader::titleToCommit(c.draft, c.title), c.commit) << c.name;
}

TEST(PaneLayoutTest, thePaneIsRegularFrom360Points) {
    EXPECT_EQ(paneLayoutForWidth(359), PaneLayout::narrow);
    EXPECT_EQ(paneLayoutForWidth(359.9), PaneLayout::narrow);
    EXPECT_EQ(paneLayoutForWidth(360), PaneLayout::regular);
    EXPECT_EQ(paneLayoutForWidth(480), PaneLayout::regular);
}

class DetailPaneSettingsTest : public testing::Test {
protected:
    Defaults suite() const { return Defaults(m_dir + u"/defaults.json"_qs); }
    const QString m_dir = test::makeTempDirectory(u"pane-settings"_qs);
};

TEST_F(DetailPaneSettingsTest, withNothingStoredOnlyTimeIsOpen) {
    const DetailPaneSettings settings(suite());
    for (const auto section : DetailPaneSettings::sections)
        EXPECT_EQ(settings.isFolded(section), section != DetailPaneSettings::Section::time)
            << DetailPaneSettings::rawValue(section).toStdString();
    EXPECT_EQ(DetailPaneSettings::defaultsKey(DetailPaneSettings::Section::keyFiles), u"detailPaneFolded.keyFiles"_qs);
    EXPECT_EQ(DetailPaneSettings::section(u"links"_qs), DetailPaneSettings::Section::links);
    EXPECT_EQ(DetailPaneSettings::section(u"Links"_qs), std::nullopt);
}

TEST_F(DetailPaneSettingsTest, storedFlagsHoldInASettingsObjectMadeLaterAndATextCountsAsNone) {
    Defaults stored = suite();
    stored.setBool(u"detailPaneFolded.time"_qs, true);
    stored.setBool(u"detailPaneFolded.links"_qs, false);
    stored.setString(u"detailPaneFolded.folder"_qs, u"false"_qs);
    const DetailPaneSettings settings(suite());
    EXPECT_TRUE(settings.isFolded(DetailPaneSettings::Section::time));
    EXPECT_FALSE(settings.isFolded(DetailPaneSettings::Section::links));
    EXPECT_TRUE(settings.isFolded(DetailPaneSettings::Section::folder));
}

TEST_F(DetailPaneSettingsTest, everyChangeIsWrittenThroughAndAnUnchangedValueToo) {
    DetailPaneSettings settings(suite());
    QSignalSpy changes(&settings, &DetailPaneSettings::foldedChanged);
    settings.setFolded(false, DetailPaneSettings::Section::desktop);
    EXPECT_EQ(changes.size(), 1);
    EXPECT_EQ(suite().boolValue(u"detailPaneFolded.desktop"_qs), false);
    // Time is open by default; folding it "open" again still writes the key.
    EXPECT_FALSE(suite().contains(u"detailPaneFolded.time"_qs));
    settings.setFolded(false, DetailPaneSettings::Section::time);
    EXPECT_EQ(changes.size(), 1);
    EXPECT_EQ(suite().boolValue(u"detailPaneFolded.time"_qs), false);
    // The defaults are read only when the object is made.
    Defaults other = suite();
    other.setBool(u"detailPaneFolded.desktop"_qs, true);
    EXPECT_FALSE(settings.isFolded(DetailPaneSettings::Section::desktop));
    EXPECT_TRUE(DetailPaneSettings(suite()).isFolded(DetailPaneSettings::Section::desktop));
}

} // namespace
} // namespace tolvan
