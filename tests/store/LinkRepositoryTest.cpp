/*
 * Runs the LinkRepository functions through the fixture's asynchronous Database and waits for each
 * result or error. Changes go through write or writeIfChanged, reads through run, and single
 * counts through plain SQL. Each test starts with the cards C1 and C2 and adds the links it needs.
 * Several tests take notices() before a step and compare it afterwards, so that the step is
 * checked for its change notice as well as for its rows.
 */
#include "BoardStoreFixture.h"

#include "store/LinkRepository.h"
#include "store/LinkStoreError.h"
#include "store/LinkURL.h"
#include "store/RepositoryError.h"
#include "store/SQLiteError.h"

#include <gtest/gtest.h>

namespace tolvan {
namespace {

using test::awaitOrThrow;

class LinkRepositoryTest : public test::BoardStoreFixture {
protected:
    void SetUp() override {
        BoardStoreFixture::SetUp();
        // Real card rows are needed, because attachLink fails for a card that has no row.
        addCard(QStringLiteral("C1"));
        addCard(QStringLiteral("C2"));
    }

    // The write goes through writeIfChanged, whose result carries the link whether it was added or
    // already stored. An error of the repository is thrown out of this call with its own type, so
    // a test can catch it around add.
    Link add(const QString& label, const QString& address, std::optional<QString> notes = std::nullopt) {
        return awaitOrThrow(database->writeIfChanged(&LinkRepository::addLink, label, address, std::move(notes))).link;
    }

    // Keeps the order of the links, so comparing the result checks the sorting too.
    QStringList labels(const QList<Link>& links) {
        QStringList list;
        for (const Link& link : links)
            list << link.label;
        return list;
    }
};

TEST_F(LinkRepositoryTest, AddStoresTheTrimmedValuesAndPostsOnce) {
    // Notices are counted relative to this value, so what the set-up did has no influence on the
    // check.
    const int before = notices();
    const Link link = add(QStringLiteral("  Design doc \n"), QStringLiteral(" https://Example.com/Doc?a=B \r\n"),
                          QStringLiteral(" \t \n"));
    // Only the ends are trimmed: the blank between the two words stays, and so do the capitals in
    // the address below.
    EXPECT_EQ(link.label, QStringLiteral("Design doc"));
    EXPECT_EQ(link.url, QStringLiteral("https://Example.com/Doc?a=B"));
    EXPECT_FALSE(link.notes.has_value()) << "blank notes are stored as absent";
    EXPECT_EQ(link.id.size(), 36);
    // Comparing the id with its own upper-case form fails as soon as it holds one lower-case
    // letter.
    EXPECT_EQ(link.id, link.id.toUpper());
    EXPECT_EQ(notices(), before + 1);
    // The link that add returned must equal the row read back, so the caller sees the trimmed
    // values and not its own input.
    EXPECT_EQ(awaitOrThrow(database->run(&LinkRepository::allLinks)), QList<Link>{link});
}

TEST_F(LinkRepositoryTest, AddingAStoredAddressReturnsTheStoredLinkAndWritesNothing) {
    const Link first = add(QStringLiteral("Spec"), QStringLiteral("https://example.com/spec"), QStringLiteral("v1"));
    const int before = notices();
    // The leading blanks show that the address is trimmed before it is looked up.
    const Link again =
        add(QStringLiteral("Other label"), QStringLiteral("  https://example.com/spec"), QStringLiteral("other notes"));
    // The whole link is compared: the label stays "Spec" and the notes stay "v1", and the new
    // label and notes are dropped.
    EXPECT_EQ(again, first);
    EXPECT_EQ(notices(), before);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM links")), 1);
}

TEST_F(LinkRepositoryTest, AddRefusesABlankLabelOrARefusedAddressAndWritesNothing) {
    const int before = notices();
    try {
        add(QStringLiteral(" \n\t"), QStringLiteral("https://example.com"));
        // FAIL leaves the test at once and is not caught below, while an error of a type other
        // than the expected one escapes the catch and fails the test as well.
        FAIL() << "a blank label was stored";
    } catch (const RepositoryError& error) {
        // The text is compared exactly, including the two spaces after "Row", where the place for
        // an id is empty.
        EXPECT_EQ(error.description(), QStringLiteral("Row  in links could not be read: a link needs a label"));
    }
    try {
        add(QStringLiteral("Key"), QStringLiteral("~/.ssh/id_rsa"));
        FAIL() << "a file path was stored";
    } catch (const LinkURLError& error) {
        EXPECT_EQ(error.kind(), LinkURLError::Kind::looksLikeAFilePath);
    }
    try {
        add(QStringLiteral("Mail"), QStringLiteral("mailto:a@example.com?attach=/etc/passwd"));
        FAIL() << "a mail link that attaches local files was stored";
    } catch (const LinkURLError& error) {
        EXPECT_EQ(error.kind(), LinkURLError::Kind::attachesLocalFiles);
    }
    // Checked once after all three refusals, so a row or a notice left by any of them shows up
    // here.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM links")), 0);
    EXPECT_EQ(notices(), before);
}

TEST_F(LinkRepositoryTest, ValidateLinkTrimsAndKeepsNotes) {
    // validateLink is called directly, without the database, and returns the cleaned values or
    // throws.
    const auto values = LinkRepository::validateLink(QStringLiteral(" A "), QStringLiteral("mailto:x@example.com"),
                                                     QStringLiteral("  keep\nthis  "));
    // The notes lose the blanks at both ends but keep the line break inside.
    EXPECT_EQ(values, (LinkRepository::Values{QStringLiteral("A"), QStringLiteral("mailto:x@example.com"),
                                              QStringLiteral("keep\nthis")}));
}

TEST_F(LinkRepositoryTest, UpdateRefusesAnAddressAnotherLinkHasNamingItsLabel) {
    const Link a = add(QStringLiteral("Roadmap"), QStringLiteral("https://example.com/roadmap"));
    Link b = add(QStringLiteral("Board"), QStringLiteral("https://example.com/board"));
    const int before = notices();

    // The blanks around the address make sure that the clash is found on the trimmed text;
    // compared as typed, the two addresses would differ.
    b.url = QStringLiteral(" https://example.com/roadmap ");
    try {
        awaitOrThrow(database->write(&LinkRepository::updateLink, b));
        FAIL() << "two links share an address";
    } catch (const LinkStoreError& error) {
        // The message names the label of the link that already has the address, not that of the
        // link being updated.
        EXPECT_EQ(error.description(), QStringLiteral("That address is already saved as \u201CRoadmap\u201D."));
    }
    EXPECT_EQ(notices(), before);
    // Index 0 is "Board", which sorts before "Roadmap"; the refused update must have left its
    // address alone.
    EXPECT_EQ(awaitOrThrow(database->run(&LinkRepository::allLinks)).at(0).url,
              QStringLiteral("https://example.com/board"));

    // Its own, unchanged address is no clash.
    Link renamed = a;
    renamed.label = QStringLiteral("  Road map ");
    renamed.notes = QStringLiteral("q3");
    awaitOrThrow(database->write(&LinkRepository::updateLink, renamed));
    EXPECT_EQ(notices(), before + 1);
    const QList<Link> all = awaitOrThrow(database->run(&LinkRepository::allLinks));
    // The new label is stored trimmed, and "Board" still comes before it.
    EXPECT_EQ(labels(all), (QStringList{"Board", "Road map"}));
    EXPECT_EQ(all.at(1).notes, QStringLiteral("q3"));
}

TEST_F(LinkRepositoryTest, AttachDetachCountAndDelete) {
    const Link link = add(QStringLiteral("Tracker"), QStringLiteral("https://example.com/t"));
    awaitOrThrow(database->write(&LinkRepository::attachLink, link.id, QStringLiteral("C1")));
    // Attaching the same link to the same card again is accepted and adds nothing: three calls
    // give a usage count of 2, one for each card.
    awaitOrThrow(database->write(&LinkRepository::attachLink, link.id, QStringLiteral("C1")));
    awaitOrThrow(database->write(&LinkRepository::attachLink, link.id, QStringLiteral("C2")));
    EXPECT_EQ(awaitOrThrow(database->run(&LinkRepository::linkUsageCount, link.id)), 2);
    EXPECT_EQ(awaitOrThrow(database->run(&LinkRepository::cardLinks, QStringLiteral("C1"))), QList<Link>{link});

    awaitOrThrow(database->write(&LinkRepository::detachLink, link.id, QStringLiteral("C1")));
    EXPECT_TRUE(awaitOrThrow(database->run(&LinkRepository::cardLinks, QStringLiteral("C1"))).isEmpty());
    EXPECT_EQ(awaitOrThrow(database->run(&LinkRepository::allLinks)), QList<Link>{link})
        << "a detached link stays in the library";

    const int before = notices();
    // The link is still attached to C2 here, so deleting it must take that attachment along, and
    // the whole step posts one notice.
    awaitOrThrow(database->write(&LinkRepository::deleteLink, link.id));
    EXPECT_EQ(notices(), before + 1);
    EXPECT_TRUE(awaitOrThrow(database->run(&LinkRepository::cardLinks, QStringLiteral("C2"))).isEmpty());
    EXPECT_EQ(awaitOrThrow(database->run(&LinkRepository::linkUsageCount, link.id)), 0);
}

TEST_F(LinkRepositoryTest, LinksComeByLabelIgnoringCaseThenId) {
    // The three addresses must differ, because adding a stored address would return the earlier
    // link instead of a new one.
    const Link beta = add(QStringLiteral("beta"), QStringLiteral("https://example.com/1"));
    const Link alphaUpper = add(QStringLiteral("Alpha"), QStringLiteral("https://example.com/2"));
    const Link alphaLower = add(QStringLiteral("alpha"), QStringLiteral("https://example.com/3"));
    for (const Link& link : {beta, alphaUpper, alphaLower})
        awaitOrThrow(database->write(&LinkRepository::attachLink, link.id, QStringLiteral("C1")));

    const QList<Link> ofCard = awaitOrThrow(database->run(&LinkRepository::cardLinks, QStringLiteral("C1")));
    // An ASSERT, because the at() calls below need all three entries.
    ASSERT_EQ(ofCard.size(), 3);
    EXPECT_EQ(ofCard.at(2), beta);
    // Which of "Alpha" and "alpha" comes first depends on the ids they were given, so the test
    // compares the ids instead of expecting a certain label.
    EXPECT_LT(ofCard.at(0).id, ofCard.at(1).id) << "equal labels come by id";
    EXPECT_EQ(awaitOrThrow(database->run(&LinkRepository::allLinks)), ofCard);
}

TEST_F(LinkRepositoryTest, TheTableRefusesTooLongNotesAndUnknownCards) {
    try {
        add(QStringLiteral("Long"), QStringLiteral("https://example.com/long"), QString(2001, u'n'));
        FAIL() << "notes over the limit were stored";
    } catch (const SQLiteError& error) {
        // The low byte of an extended SQLite code is the primary code, and 19 is
        // SQLITE_CONSTRAINT. The refusal therefore comes from the table itself: 2001 characters
        // fail, and the 2000 below fit.
        EXPECT_EQ(error.code() & 0xff, 19);
    }
    const Link link = add(QStringLiteral("Fits"), QStringLiteral("https://example.com/fits"), QString(2000, u'n'));
    try {
        awaitOrThrow(database->write(&LinkRepository::attachLink, link.id, QStringLiteral("NO-SUCH-CARD")));
        FAIL() << "attached to a card that has no row";
    } catch (const SQLiteError& error) {
        EXPECT_EQ(error.code() & 0xff, 19);
    }
}

TEST_F(LinkRepositoryTest, DeletingACardDetachesItsLinks) {
    const Link link = add(QStringLiteral("Tracker"), QStringLiteral("https://example.com/t"));
    awaitOrThrow(database->write(&LinkRepository::attachLink, link.id, QStringLiteral("C1")));
    // The card is deleted with plain SQL, past the repositories, so it is the database itself that
    // must drop the attachment. The link stays in the library.
    execute(QStringLiteral("DELETE FROM cards WHERE id = 'C1'"));
    EXPECT_EQ(awaitOrThrow(database->run(&LinkRepository::linkUsageCount, link.id)), 0);
    EXPECT_EQ(awaitOrThrow(database->run(&LinkRepository::allLinks)).size(), 1);
}

} // namespace
} // namespace tolvan
