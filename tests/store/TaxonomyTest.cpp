/*
 * Checks the colour palette as plain functions, then tags, projects and card memberships in a real
 * store. The two halves are linked: a new tag takes the suggested colour for the number of tags
 * already stored, so the order fixed in the palette tests reappears in the tag tests. Store tests
 * read with run, change data with write, and find or create tags with writeIfChanged, which posts
 * a notice only when a tag was made. Notices are compared with a count taken just before, since
 * the set-up also touches the store.
 */
#include "BoardStoreFixture.h"

#include "store/ProjectPalette.h"
#include "store/RepositoryError.h"
#include "store/SQLiteError.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace tolvan {
namespace {

TEST(ProjectPaletteTest, SlotsAndSuggestionOrder) {
    const auto& table = ProjectPalette::allSlots();
    EXPECT_EQ(table[0],
              (ProjectPalette::Slot{QStringLiteral("Blue"), QStringLiteral("#2A78D6"), QStringLiteral("#3987E5")}));
    EXPECT_EQ(table[7],
              (ProjectPalette::Slot{QStringLiteral("Red"), QStringLiteral("#E34948"), QStringLiteral("#E66767")}));
    QStringList suggested;
    // Nine suggestions from eight colours show the wrap: n = 8 gives #2A78D6 again, the same as n
    // = 0.
    for (qint64 n = 0; n < 9; ++n)
        suggested << ProjectPalette::suggestedColor(n);
    EXPECT_EQ(suggested, (QStringList{"#2A78D6", "#4A3AA7", "#E87BA4", "#EB6834", "#1BAF7A", "#EDA100", "#008300",
                                      "#E34948", "#2A78D6"}));
}

// The lookup ignores letter case, and a colour outside the palette comes back unchanged. #008300
// is its own dark variant, so a result equal to the input doesn't mean the colour is unknown.
TEST(ProjectPaletteTest, DarkVariant) {
    EXPECT_EQ(ProjectPalette::darkVariant(QStringLiteral("#2a78d6")), QStringLiteral("#3987E5"));
    EXPECT_EQ(ProjectPalette::darkVariant(QStringLiteral("#123456")), QStringLiteral("#123456"));
    EXPECT_EQ(ProjectPalette::darkVariant(QStringLiteral("#008300")), QStringLiteral("#008300"));
    EXPECT_EQ(ProjectPalette::darkVariant(QStringLiteral("#1BAF7A")), QStringLiteral("#199E70"));
    EXPECT_EQ(ProjectPalette::darkVariant(QStringLiteral("#EDA100")), QStringLiteral("#C98500"));
    EXPECT_EQ(ProjectPalette::darkVariant(QStringLiteral("#EB6834")), QStringLiteral("#D95926"));
    EXPECT_EQ(ProjectPalette::darkVariant(QStringLiteral("#E34948")), QStringLiteral("#E66767"));
}

// Steps through the suggestion order rather than the slot table, ignoring case. The last colour,
// #E34948, wraps to the first, and an unknown or null colour also starts there.
TEST(ProjectPaletteTest, NextColor) {
    EXPECT_EQ(ProjectPalette::nextColor(QStringLiteral("#2A78D6")), QStringLiteral("#4A3AA7"));
    EXPECT_EQ(ProjectPalette::nextColor(QStringLiteral("#4a3aa7")), QStringLiteral("#E87BA4"));
    EXPECT_EQ(ProjectPalette::nextColor(QStringLiteral("#E34948")), QStringLiteral("#2A78D6"));
    EXPECT_EQ(ProjectPalette::nextColor(QStringLiteral("#123456")), QStringLiteral("#2A78D6"));
    EXPECT_EQ(ProjectPalette::nextColor(QString()), QStringLiteral("#2A78D6"));
}

TEST(ProjectPaletteTest, IsValidHex) {
    struct Case {
        QString text;
        bool valid;
    };
    // The leading # is optional, but exactly six ASCII hex digits must follow and nothing is
    // trimmed. The full-width digits guard against a test such as QChar::isDigit, which accepts
    // decimal digits of other scripts.
    const Case cases[] = {
        {QStringLiteral("#2A78D6"), true},   {QStringLiteral("#2a78d6"), true},
        {QStringLiteral("2A78D6"), true},    {QStringLiteral(""), false},
        {QStringLiteral("#"), false},        {QStringLiteral("##2A78D6"), false},
        {QStringLiteral("#GGGGGG"), false},  {QStringLiteral("#12345"), false},
        {QStringLiteral("#1234567"), false}, {QStringLiteral("#１２３４５６"), false},
        {QStringLiteral(" #2A78D6"), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ProjectPalette::isValidHex(c.text), c.valid) << c.text.toStdString();
}

// Projects, tags and memberships in the store.

using test::awaitOrThrow;

class TaxonomyTest : public test::BoardStoreFixture {
protected:
    void SetUp() override {
        BoardStoreFixture::SetUp();
        addCard(QStringLiteral("C1"));
        addCard(QStringLiteral("C2"));
    }

    Tag tag(const QString& name) {
        return awaitOrThrow(database->writeIfChanged(&TaxonomyRepository::findOrCreateTag, name)).tag;
    }

    // Colours come in the order in which the repository lists the tags, so the expected lists
    // depend on that order.
    QStringList tagColors() {
        QStringList colors;
        for (const Tag& t : awaitOrThrow(database->run(&TaxonomyRepository::tags)))
            colors << t.color;
        return colors;
    }
};

TEST_F(TaxonomyTest, FindOrCreateTagTrimsMatchesIgnoringCaseAndPostsOnlyWhenItMakesOne) {
    int before = notices();
    const Tag design = tag(QStringLiteral("  Design \n"));
    EXPECT_EQ(design.name, QStringLiteral("Design"));
    EXPECT_EQ(design.color, QStringLiteral("#2A78D6"));
    EXPECT_EQ(design.id.size(), 36);
    EXPECT_EQ(notices(), before + 1);

    before = notices();
    // Whole tags are compared, so the match must return the stored spelling Design and the same id
    // and colour, not the text searched for.
    EXPECT_EQ(tag(QStringLiteral("DESIGN")), design);
    EXPECT_EQ(notices(), before);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tags")), 1);

    const Tag second = tag(QStringLiteral("Research"));
    const Tag third = tag(QStringLiteral("Writing"));
    EXPECT_EQ(second.color, QStringLiteral("#4A3AA7"));
    EXPECT_EQ(third.color, QStringLiteral("#E87BA4"));
    // Three tags exist at this point, so the colour is suggestedColor(3), #EB6834.
    EXPECT_EQ(tag(QStringLiteral("Ops")).color, QStringLiteral("#EB6834")) << "with three tags stored: Orange";
}

TEST_F(TaxonomyTest, ABlankTagNameIsRefusedAndNothingIsWritten) {
    const int before = notices();
    // Covers a null string and one that becomes empty only after trimming. FAIL returns from the
    // test instead of throwing, so the catch below can't hide it.
    for (const QString& blank : {QString(), QStringLiteral(" \t\n ")}) {
        try {
            tag(blank);
            FAIL() << "a blank tag was made";
        } catch (const RepositoryError& error) {
            // The message has two spaces after Row because a refused tag has no id to name.
            EXPECT_EQ(error.description(), QStringLiteral("Row  in tags could not be read: a tag needs a name"));
        }
    }
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tags")), 0);
    EXPECT_EQ(notices(), before);
}

TEST_F(TaxonomyTest, TagColoursFollowTheNumberOfTagsThatExist) {
    // The names t0 to t7 sort in the order they are created, so the expected colours hold for a
    // listing by name as well as by creation.
    for (int i = 0; i < 8; ++i)
        tag(QStringLiteral("t%1").arg(i));
    EXPECT_EQ(tagColors(),
              (QStringList{"#2A78D6", "#4A3AA7", "#E87BA4", "#EB6834", "#1BAF7A", "#EDA100", "#008300", "#E34948"}));
    EXPECT_EQ(tag(QStringLiteral("ninth")).color, QStringLiteral("#2A78D6"));

    // With two deleted, nine become seven and the next colour repeats an earlier one.
    const QList<Tag> all = awaitOrThrow(database->run(&TaxonomyRepository::tags));
    // Which two tags go doesn't matter, only how many remain: 9 - 2 = 7, and suggestedColor(7) is
    // #E34948, which t7 was given earlier.
    awaitOrThrow(database->write(&TaxonomyRepository::deleteTag, all.at(0).id));
    awaitOrThrow(database->write(&TaxonomyRepository::deleteTag, all.at(1).id));
    EXPECT_EQ(tag(QStringLiteral("later")).color, QStringLiteral("#E34948"));
}

// The two names differ only in the case of a non-ASCII letter. A lookup that folded full Unicode
// case would return the first tag again, and the ids would be equal.
TEST_F(TaxonomyTest, TagLookupIgnoresOnlyAsciiCase) {
    const Tag upper = tag(QStringLiteral("\u00C4rger"));
    const Tag lower = tag(QStringLiteral("\u00E4rger"));
    EXPECT_NE(upper.id, lower.id);
}

TEST_F(TaxonomyTest, MembershipsAttachDetachAndGoWithTheTag) {
    EXPECT_TRUE(awaitOrThrow(database->run(&TaxonomyRepository::cardTagIDs)).isEmpty());
    const Tag a = tag(QStringLiteral("a"));
    const Tag b = tag(QStringLiteral("b"));
    awaitOrThrow(database->write(&TaxonomyRepository::attachTag, a.id, QStringLiteral("C1")));
    // Attaching the same pair twice must not throw. The set compared below couldn't show a
    // duplicate, so it is the call itself that tests this.
    awaitOrThrow(database->write(&TaxonomyRepository::attachTag, a.id, QStringLiteral("C1")));
    awaitOrThrow(database->write(&TaxonomyRepository::attachTag, b.id, QStringLiteral("C1")));
    awaitOrThrow(database->write(&TaxonomyRepository::attachTag, a.id, QStringLiteral("C2")));
    QHash<QString, QSet<QString>> expected{{QStringLiteral("C1"), {a.id, b.id}}, {QStringLiteral("C2"), {a.id}}};
    EXPECT_EQ(awaitOrThrow(database->run(&TaxonomyRepository::cardTagIDs)), expected);

    // With b detached, a holds the only memberships left. Deleting it must therefore empty the
    // map, which has no entry for a card without tags, and the delete posts one notice although
    // two cards lose a tag.
    awaitOrThrow(database->write(&TaxonomyRepository::detachTag, b.id, QStringLiteral("C1")));
    const int before = notices();
    awaitOrThrow(database->write(&TaxonomyRepository::deleteTag, a.id));
    EXPECT_EQ(notices(), before + 1);
    EXPECT_TRUE(awaitOrThrow(database->run(&TaxonomyRepository::cardTagIDs)).isEmpty());

    try {
        // Tag b was detached but not deleted, so the missing card is what makes this attach fail.
        awaitOrThrow(database->write(&TaxonomyRepository::attachTag, b.id, QStringLiteral("NO-SUCH-CARD")));
        FAIL() << "attached a tag to a card that has no row";
    } catch (const SQLiteError& error) {
        // SQLite keeps the primary result code in the low byte of an extended code, and 19 is its
        // constraint violation. A foreign key failure, for example, is 787, and 787 & 0xff = 19.
        EXPECT_EQ(error.code() & 0xff, 19);
    }
}

TEST_F(TaxonomyTest, SetTagColorStoresTheTextAsGiven) {
    const Tag t = tag(QStringLiteral("x"));
    // The colour comes before the tag id. Both are strings, so swapping them would still compile.
    awaitOrThrow(database->write(&TaxonomyRepository::setTagColor, QStringLiteral("not a colour"), t.id));
    EXPECT_EQ(tagColors(), QStringList{"not a colour"});
}

TEST_F(TaxonomyTest, ProjectsInsertUpdateListAndDelete) {
    const int before = notices();
    awaitOrThrow(database->write(&TaxonomyRepository::insertProject,
                                 Project{QStringLiteral("P1"), QStringLiteral("zeta"), QStringLiteral("#2A78D6")}));
    awaitOrThrow(database->write(&TaxonomyRepository::insertProject,
                                 Project{QStringLiteral("P2"), QStringLiteral("Alpha"), QStringLiteral("#4A3AA7")}));
    awaitOrThrow(database->write(&TaxonomyRepository::updateProject,
                                 Project{QStringLiteral("P1"), QStringLiteral("Beta"), QStringLiteral("#E34948")}));
    awaitOrThrow(database->write(&TaxonomyRepository::updateProject,
                                 Project{QStringLiteral("NONE"), QStringLiteral("x"), QStringLiteral("#000000")}));
    EXPECT_EQ(notices(), before + 4) << "an update that matches no row still posts";
    // P2 comes before P1, so the list follows neither id nor insertion order; after the rename,
    // Alpha sorts before Beta.
    EXPECT_EQ(awaitOrThrow(database->run(&TaxonomyRepository::projects)),
              (QList<Project>{{QStringLiteral("P2"), QStringLiteral("Alpha"), QStringLiteral("#4A3AA7")},
                              {QStringLiteral("P1"), QStringLiteral("Beta"), QStringLiteral("#E34948")}}));

    try {
        // The name Beta is in use only because the update above renamed P1, so this step has to
        // come after it.
        awaitOrThrow(database->write(&TaxonomyRepository::insertProject,
                                     Project{QStringLiteral("P3"), QStringLiteral("Beta"), QString()}));
        FAIL() << "two projects share a name";
    } catch (const SQLiteError& error) {
        EXPECT_EQ(error.code() & 0xff, 19);
    }

    execute(QStringLiteral("UPDATE cards SET project_id = 'P1' WHERE id = 'C1'"));
    awaitOrThrow(database->write(&TaxonomyRepository::deleteProject, QStringLiteral("P1")));
    // A count of 1 proves two things at once: the card survived the deletion of its project, and
    // its link was cleared.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM cards WHERE id = 'C1' AND project_id IS NULL")), 1);
    // Only P2 remains, which also shows that the refused P3 left no row behind.
    EXPECT_EQ(awaitOrThrow(database->run(&TaxonomyRepository::projects)).size(), 1);
}

} // namespace
} // namespace tolvan
