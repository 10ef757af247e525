/*
 * Runs the board model's edits of cards, projects and tags against an SQLite database and reads
 * the outcome back from the model. SetUp stores one card and loads the board; a test then awaits
 * an edit and compares what the board holds afterwards. Cards are fetched again through stored()
 * before an edit, so the model receives its current row and not the copy made in SetUp. Failures
 * are provoked by triggers inside the database, so a refused write takes the same way through the
 * model as an accepted one.
 */
#include "support/BoardCommandsFixture.h"

#include "store/CardRepository.h"

namespace tolvan {
namespace {

class BoardEditsTest : public test::BoardCommandsFixture {
protected:
    void SetUp() override {
        BoardCommandsFixture::SetUp();
        card = addCard(u"Plan"_qs, CardStatus::inProgress);
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs on a board
        // that did not load.
        ASSERT_TRUE(load());
    }
    // Makes every write to the table fail.
    void refuseWritesTo(const QString& table) {
        // An SQLite trigger of this form reacts to one kind of write, hence three of them. For
        // cards the first is named refuse_cards_INSERT and raises "cards refused". RAISE(ABORT)
        // undoes the statement and reports a constraint error, number 19.
        for (const char* action : {"INSERT", "UPDATE", "DELETE"})
            execute(QStringLiteral("CREATE TRIGGER refuse_%1_%2 BEFORE %2 ON %1 BEGIN SELECT RAISE(ABORT, "
                                   "'%1 refused'); END")
                        .arg(table, QLatin1String(action)));
    }
    QStringList tagNames() const {
        QStringList names;
        for (const Tag& tag : model->tags())
            names.append(tag.name);
        return names;
    }

    Card card;
};

TEST_F(BoardEditsTest, titlesAndGoalsAreStoredTrimmedAndBlankMeansNone) {
    EXPECT_TRUE(test::awaitOrThrow(model->setTitle(u"  Quarterly plan \n"_qs, stored(card.id))));
    EXPECT_EQ(stored(card.id).title, u"Quarterly plan"_qs);
    EXPECT_TRUE(test::awaitOrThrow(model->setTitle(u" \n\t "_qs, stored(card.id))));
    EXPECT_EQ(stored(card.id).title, std::nullopt);

    test::awaitOrThrow(model->setGoal(u"Ship it"_qs, stored(card.id)));
    EXPECT_EQ(stored(card.id).goal, u"Ship it"_qs);
    test::awaitOrThrow(model->setGoal(std::nullopt, stored(card.id)));
    EXPECT_EQ(stored(card.id).goal, std::nullopt);
}

TEST_F(BoardEditsTest, aDeadlineKeepsTheWholeSecondBeforeIt) {
    // The fraction is cut, not rounded: 12:30:15.750 is stored as 12:30:15, where rounding would
    // give 12:30:16.
    const QDateTime due = QDateTime::fromString(u"2026-07-01T12:30:15.750Z"_qs, Qt::ISODateWithMs);
    test::awaitOrThrow(model->setDeadline(due, stored(card.id)));
    EXPECT_EQ(stored(card.id).deadline, QDateTime::fromString(u"2026-07-01T12:30:15Z"_qs, Qt::ISODate));
    test::awaitOrThrow(model->setDeadline(std::nullopt, stored(card.id)));
    EXPECT_EQ(stored(card.id).deadline, std::nullopt);
}

TEST_F(BoardEditsTest, anArchivedCardsPriorityIsWrittenLikeAnyOther) {
    Card old = makeCard(u"Old"_qs, CardStatus::complete, 1);
    // The date has to be set before storeCard, so that the row is already archived when the board
    // loads it.
    old.archivedAt = clock.now();
    storeCard(old);
    ASSERT_TRUE(load());
    test::awaitOrThrow(model->setPriority(Priority::now, stored(old.id)));
    EXPECT_EQ(stored(old.id).priority, Priority::now);
    EXPECT_TRUE(stored(old.id).isArchived());
}

TEST_F(BoardEditsTest, aRefusedWriteShowsTheErrorAndKeepsTheBoard) {
    refuseWritesTo(u"cards"_qs);
    const Card before = stored(card.id);
    EXPECT_FALSE(test::awaitOrThrow(model->setTitle(u"New"_qs, before)));
    ASSERT_TRUE(model->errorMessage());
    // The trigger's own text appears in the parentheses. Comparing just the start leaves the rest
    // of the message free to change.
    EXPECT_TRUE(model->errorMessage()->startsWith(u"SQLite error 19 (cards refused)"_qs));
    test::awaitOrThrow(model->setPriority(Priority::now, before));
    // Comparing whole cards covers both refused edits at once: neither the title nor the priority
    // may have changed.
    EXPECT_EQ(stored(card.id), before);
}

TEST_F(BoardEditsTest, projectsAreCreatedRenamedAndAClashIsReported) {
    test::awaitOrThrow(model->createProject(u"Pilot"_qs, u"#112233"_qs));
    ASSERT_EQ(model->projects().size(), 1);
    const Project pilot = model->projects().first();
    EXPECT_EQ(pilot.id.size(), 36);
    EXPECT_EQ(pilot.id, pilot.id.toUpper());

    // The colour differs, so the name alone causes the clash.
    test::awaitOrThrow(model->createProject(u"Pilot"_qs, u"#445566"_qs));
    ASSERT_TRUE(model->errorMessage());
    EXPECT_TRUE(model->errorMessage()->startsWith(u"SQLite error 19"_qs));
    EXPECT_EQ(model->projects().size(), 1);

    Project renamed = pilot;
    renamed.name = u"Pilot 2"_qs;
    EXPECT_TRUE(test::awaitOrThrow(model->updateProject(renamed)));
    EXPECT_EQ(model->projects().first().name, u"Pilot 2"_qs);
    refuseWritesTo(u"projects"_qs);
    // The triggers exist from here on, so the list has to keep "Pilot 2", the last name that was
    // written.
    renamed.name = u"Pilot 3"_qs;
    EXPECT_FALSE(test::awaitOrThrow(model->updateProject(renamed)));
    EXPECT_EQ(model->projects().first().name, u"Pilot 2"_qs);
}

TEST_F(BoardEditsTest, deletingTheFilteredProjectShowsEveryProjectAgainEvenWhenTheDeleteFails) {
    test::awaitOrThrow(model->createProject(u"Pilot"_qs, u"#112233"_qs));
    test::awaitOrThrow(model->createProject(u"Other"_qs, u"#445566"_qs));
    // The list is not in order of creation: "Pilot" was made first but stands at index 1, behind
    // "Other".
    const QString pilot = model->projects().at(1).id;
    const QString other = model->projects().at(0).id;
    BoardFilter filter = model->filter();
    filter.project = ProjectFilter::project(pilot);
    model->setFilter(filter);

    test::awaitOrThrow(model->deleteProject(other));
    EXPECT_EQ(model->filter().project, ProjectFilter::project(pilot)) << "another project's deletion leaves it";

    refuseWritesTo(u"projects"_qs);
    test::awaitOrThrow(model->deleteProject(pilot));
    EXPECT_TRUE(model->errorMessage());
    EXPECT_EQ(model->filter().project, ProjectFilter::any());
    // "Other" is gone and the refused delete left "Pilot" in place, so the filter was reset
    // although its project still exists.
    EXPECT_EQ(model->projects().size(), 1);
}

TEST_F(BoardEditsTest, addingATagFindsItByNameWhateverTheCaseAndABlankNameIsRefused) {
    test::awaitOrThrow(model->addTag(u"Urgent"_qs, stored(card.id)));
    ASSERT_EQ(tagNames(), QStringList{u"Urgent"_qs});
    const QString urgent = model->tags().first().id;
    const Card other = addCard(u"Other"_qs, CardStatus::inProgress, 1);
    ASSERT_TRUE(load());
    // The lookup ignores case and keeps the first spelling: "uRGENT" links this card to the
    // existing "Urgent" instead of making a second tag.
    test::awaitOrThrow(model->addTag(u"uRGENT"_qs, stored(other.id)));
    EXPECT_EQ(tagNames(), QStringList{u"Urgent"_qs});
    EXPECT_EQ(model->tagIDsByCard().value(other.id), QSet<QString>{urgent});
    // Adding a tag the card already has is accepted without an error and changes nothing.
    test::awaitOrThrow(model->addTag(u"urgent"_qs, stored(card.id)));
    EXPECT_EQ(model->tagIDsByCard().value(card.id), QSet<QString>{urgent});
    EXPECT_EQ(model->errorMessage(), std::nullopt);

    test::awaitOrThrow(model->addTag(u"  "_qs, stored(card.id)));
    ASSERT_TRUE(model->errorMessage());
    EXPECT_TRUE(model->errorMessage()->contains(u"a tag needs a name"_qs));
    EXPECT_EQ(tagNames(), QStringList{u"Urgent"_qs});

    test::awaitOrThrow(model->removeTag(urgent, stored(card.id)));
    // A card that loses its last tag has no entry in the map at all, not an empty set.
    EXPECT_FALSE(model->tagIDsByCard().contains(card.id));
}

TEST_F(BoardEditsTest, deletingATagTakesItOutOfTheFilterAndOffEveryCard) {
    test::awaitOrThrow(model->addTag(u"urgent"_qs, stored(card.id)));
    test::awaitOrThrow(model->addTag(u"later"_qs, stored(card.id)));
    // The ids are picked by name, so the test does not depend on the order of tags().
    QString urgent, later;
    for (const Tag& tag : model->tags())
        (tag.name == u"urgent"_qs ? urgent : later) = tag.id;
    test::awaitOrThrow(model->setTagColor(u"#ABCDEF"_qs, urgent));
    for (const Tag& tag : model->tags()) {
        if (tag.id == urgent) {
            EXPECT_EQ(tag.color, u"#ABCDEF"_qs);
        }
    }
    BoardFilter filter = model->filter();
    filter.tagIDs = {urgent, later};
    model->setFilter(filter);

    // No load follows here: the delete itself must bring filter, links and tag list up to date. A
    // deleted id left in the filter would hide every card, since a card must carry all the
    // filter's tags.
    test::awaitOrThrow(model->deleteTag(urgent));

    EXPECT_EQ(model->filter().tagIDs, QSet<QString>{later});
    EXPECT_EQ(model->tagIDsByCard().value(card.id), QSet<QString>{later});
    EXPECT_EQ(tagNames(), QStringList{u"later"_qs});
}

} // namespace
} // namespace tolvan
