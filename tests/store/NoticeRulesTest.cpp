// Which writes post the change notice and which do not: every store write, through the path of Database its
// repository names, counted against a scene with one of each record in place.
#include "BoardStoreFixture.h"

#include "store/TaskStatusRepository.h"

#include <gtest/gtest.h>

#include <QUrl>

#include <functional>

namespace tolvan {
namespace {

// A fixed moment, so that no row depends on the clock. The open session starts here, and the rows
// for sessions count their seconds from it.
const QDateTime sceneTime = QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC);

// The id also serves as the last part of the path and as the name: "N" gives /tmp/N. Both rows
// that add a card use N, which cannot clash because each row runs as its own test on a new scene.
Card newCard(const QString& id) {
    return Card(id, QByteArray("bookmark"), u"/tmp/"_qs + id, id, CardStatus::waiting, Priority::later, std::nullopt,
                std::nullopt, 5.0, false, sceneTime, sceneTime);
}

// A session without an end is an open one. The set-up stores this value, and the updateSession row
// builds it again to change the same session S.
TimeSession openSessionOnA() {
    return TimeSession(u"S"_qs, u"A"_qs, sceneTime, std::nullopt, TimeSession::Source::manual);
}

// One row of the table: the write to run and the exact number of notices it must post. The
// function only returns the task; the test awaits it.
struct NoticeRule {
    const char* name;
    std::function<QCoro::Task<>(Database&)> write;
    int notices;
};

// A not-started card A with a key file K, a link L and a tag T attached and an open session S; an archived card Z;
// a project P.
class NoticeRulesTest : public test::BoardStoreFixture, public testing::WithParamInterface<NoticeRule> {
protected:
    void SetUp() override {
        BoardStoreFixture::SetUp();
        addCard(u"A"_qs);
        addCard(u"Z"_qs, true);
        // Plain SQL puts the records in place without posting a notice. Cards, links and tags come
        // before the rows that attach them, because those refer to their ids.
        execute(u"INSERT INTO checklist_items (id, card_id, bookmark, display_name, is_done, is_missing, sort_order) "
                "VALUES ('K', 'A', x'00', 'k.md', 0, 0, 0);"
                "INSERT INTO links (id, label, url) VALUES ('L', 'Docs', 'https://example.com/');"
                "INSERT INTO card_links (card_id, link_id) VALUES ('A', 'L');"
                "INSERT INTO tags (id, name, color) VALUES ('T', 'Urgent', '#E34948');"
                "INSERT INTO card_tags (card_id, tag_id) VALUES ('A', 'T');"
                "INSERT INTO projects (id, name, color) VALUES ('P', 'Home', '#2A78D6');"_qs);
        // The session is inserted on the connection itself rather than through Database::write,
        // which would post a notice and spoil the count.
        onDatabase([](SQLiteConnection& c) { TimeSessionRepository::insertSession(c, openSessionOnA()); });
        // The rows state absolute numbers, so the scene must leave the count at zero. If this
        // fails, googletest does not run the test body.
        ASSERT_EQ(notices(), 0);
    }
};

TEST_P(NoticeRulesTest, postsAsItsRuleSays) {
    // A write that fails throws here, so an error cannot pass for a write that posts nothing.
    test::awaitOrThrow(GetParam().write(*database));
    // The number must match exactly, so a write that posts twice fails just like one that stays
    // silent.
    EXPECT_EQ(notices(), GetParam().notices);
}

using R = NoticeRule;
using D = Database;
using CR = CardRepository;
using KR = KeyFileRepository;
using LR = LinkRepository;
using XR = TaxonomyRepository;
using SR = TimeSessionRepository;

// Turns any write into a task of nothing, for the table.
template <typename T> QCoro::Task<> done(QCoro::Task<T> task) {
    // The task is taken by value and so lives in this coroutine until it has finished. Its result
    // is dropped, but an error still reaches whoever awaits the outer task. The table needs this
    // because NoticeRule::write must return a task without a result.
    co_await std::move(task);
}

// In these rows write posts after each success, writeIfChanged posts when its result reports a
// change, and run posts nothing. So archiveCards, which goes through write, is expected to post
// even where no card qualifies, while unarchiving a card that is not archived stays silent. A tag
// is found without regard to case or outer blanks: " urgent " matches the stored "Urgent", so
// nothing is created or posted. A new store write belongs here with the path its repository names,
// and with a row for each outcome if it uses writeIfChanged.
INSTANTIATE_TEST_SUITE_P(
    EveryWrite, NoticeRulesTest,
    testing::Values(
        // Cards.
        R{"insertCard", [](D& d) { return d.write(&CR::insertCard, newCard(u"N"_qs)); }, 1},
        R{"appendCard", [](D& d) { return done(d.write(&CR::appendCard, newCard(u"N"_qs))); }, 1},
        R{"moveCard", [](D& d) { return d.write(&CR::moveCard, u"A"_qs, CardStatus::waiting, 0, sceneTime); }, 1},
        R{"relocateCard",
          [](D& d) { return d.write(&CR::relocateCard, u"A"_qs, QUrl::fromLocalFile(u"/y"_qs), QByteArray("b")); }, 1},
        R{"applyResolutionsThatChangeARow",
          [](D& d) {
              // The hash key and the id inside the update are both A. The flag after the id is
              // true here and false in the next row, and that is the one difference between the
              // two.
              return done(d.writeIfChanged(
                  &CR::applyResolutions,
                  QHash<QString, CardRowUpdate>{
                      {u"A"_qs, CardRowUpdate{u"A"_qs, true, u"x"_qs, u"/tmp/x"_qs, {}, QByteArray("bookmark")}}}));
          },
          1},
        R{"applyResolutionsThatChangeNothing",
          [](D& d) {
              // The name, path and bookmark are the same as above, so it is the false flag that
              // makes this a write without a change.
              return done(d.writeIfChanged(
                  &CR::applyResolutions,
                  QHash<QString, CardRowUpdate>{
                      {u"A"_qs, CardRowUpdate{u"A"_qs, false, u"x"_qs, u"/tmp/x"_qs, {}, QByteArray("bookmark")}}}));
          },
          0},
        R{"setPriority", [](D& d) { return d.write(&CR::setPriority, u"A"_qs, Priority::now); }, 1},
        R{"setProject", [](D& d) { return d.write(&CR::setProject, u"A"_qs, std::optional(u"P"_qs)); }, 1},
        R{"setDeadline", [](D& d) { return d.write(&CR::setDeadline, u"A"_qs, std::optional(sceneTime)); }, 1},
        R{"setCardText",
          [](D& d) { return d.write(&CR::setCardText, u"A"_qs, CardTextField::goal, std::optional(u"G"_qs)); }, 1},
        R{"setLastSeenFileCount", [](D& d) { return d.run(&CR::setLastSeenFileCount, u"A"_qs, qint64(4)); }, 0},
        R{"setFinderTag",
          [](D& d) { return d.run(&CR::setFinderTag, u"A"_qs, std::optional(u"Tolvan: Waiting on Others"_qs)); }, 0},
        R{"deleteCard", [](D& d) { return d.write(&CR::deleteCard, u"A"_qs); }, 1},
        R{"archiveCardsOfNoneThatQualify",
          [](D& d) { return done(d.write(&CR::archiveCards, QStringList{u"A"_qs}, sceneTime)); }, 1},
        R{"unarchiveCardsThatAreArchived",
          [](D& d) { return done(d.writeIfChanged(&CR::unarchiveCards, QStringList{u"Z"_qs})); }, 1},
        R{"unarchiveCardsThatAreNot",
          [](D& d) { return done(d.writeIfChanged(&CR::unarchiveCards, QStringList{u"A"_qs})); }, 0},
        R{"unarchiveCardThatIsArchived", [](D& d) { return done(d.writeIfChanged(&CR::unarchiveCard, u"Z"_qs)); }, 1},
        R{"unarchiveCardThatIsNot", [](D& d) { return done(d.writeIfChanged(&CR::unarchiveCard, u"A"_qs)); }, 0},
        // Key files.
        R{"insertChecklistItem",
          [](D& d) {
              // A new id, because K is already in the scene, and card A as its owner, because that
              // row exists.
              return d.write(&KR::insertChecklistItem,
                             ChecklistItem{u"K2"_qs, u"A"_qs, QByteArray("b"), u"k2.md"_qs, false, false, 1.0});
          },
          1},
        R{"setChecklistItemDone", [](D& d) { return d.write(&KR::setChecklistItemDone, true, u"K"_qs); }, 1},
        R{"setChecklistItemMissing", [](D& d) { return d.run(&KR::setChecklistItemMissing, true, u"K"_qs); }, 0},
        R{"deleteChecklistItem", [](D& d) { return d.write(&KR::deleteChecklistItem, u"K"_qs); }, 1},
        // Links.
        R{"addLinkOfANewAddress",
          [](D& d) {
              return done(
                  d.writeIfChanged(&LR::addLink, u"Wiki"_qs, u"https://example.org/"_qs, std::optional<QString>()));
          },
          1},
        R{"addLinkOfAStoredAddress",
          [](D& d) {
              // The same address as link L under another label: the address alone decides, so
              // nothing is written and no notice goes out.
              return done(
                  d.writeIfChanged(&LR::addLink, u"Again"_qs, u"https://example.com/"_qs, std::optional<QString>()));
          },
          0},
        R{"updateLink",
          [](D& d) {
              // Keeps the id and label of L and changes its address. The empty braces stand for
              // absent notes.
              return d.write(&LR::updateLink, Link{u"L"_qs, u"Docs"_qs, u"https://example.net/"_qs, {}});
          },
          1},
        R{"deleteLink", [](D& d) { return d.write(&LR::deleteLink, u"L"_qs); }, 1},
        R{"attachLink", [](D& d) { return d.write(&LR::attachLink, u"L"_qs, u"Z"_qs); }, 1},
        R{"detachLink", [](D& d) { return d.write(&LR::detachLink, u"L"_qs, u"A"_qs); }, 1},
        // Projects and tags.
        R{"insertProject",
          [](D& d) {
              return d.write(&XR::insertProject, Project{u"P2"_qs, u"Work"_qs, u"#000"_qs});
          },
          1},
        R{"updateProject",
          [](D& d) {
              // The id must be that of the stored project P, since it tells which row to change.
              return d.write(&XR::updateProject, Project{u"P"_qs, u"Away"_qs, u"#000"_qs});
          },
          1},
        R{"deleteProject", [](D& d) { return d.write(&XR::deleteProject, u"P"_qs); }, 1},
        R{"findOrCreateTagThatIsNew", [](D& d) { return done(d.writeIfChanged(&XR::findOrCreateTag, u"Later"_qs)); },
          1},
        R{"findOrCreateTagThatExists",
          [](D& d) { return done(d.writeIfChanged(&XR::findOrCreateTag, u" urgent "_qs)); }, 0},
        R{"attachTag", [](D& d) { return d.write(&XR::attachTag, u"T"_qs, u"Z"_qs); }, 1},
        R{"detachTag", [](D& d) { return d.write(&XR::detachTag, u"T"_qs, u"A"_qs); }, 1},
        R{"setTagColor", [](D& d) { return d.write(&XR::setTagColor, u"#123456"_qs, u"T"_qs); }, 1},
        R{"deleteTag", [](D& d) { return d.write(&XR::deleteTag, u"T"_qs); }, 1},
        // Task statuses: saved inside the card detail's transaction.
        R{"saveTaskStatus",
          [](D& d) {
              // This write goes through transaction instead of write, and it must still post
              // exactly one notice.
              return d.transaction(&TaskStatusRepository::saveTaskStatus, u"A"_qs,
                                   std::optional(QByteArray("bookmark")), std::optional<QString>(), QByteArray("task"),
                                   CardStatus::inProgress);
          },
          1},
        // Time sessions.
        R{"insertSession",
          [](D& d) {
              // A finished session of 300 seconds: it runs from 600 to 300 seconds before the
              // scene's time, so it is over before the open session S starts and the two do not
              // overlap.
              return d.write(&SR::insertSession, TimeSession(u"S2"_qs, u"A"_qs, sceneTime.addSecs(-600),
                                                             sceneTime.addSecs(-300), TimeSession::Source::manual));
          },
          1},
        R{"updateSession",
          [](D& d) {
              // Starts from the same values as the stored session, so the update meets the row S,
              // and then closes it 60 seconds after its start.
              TimeSession ended = openSessionOnA();
              ended.setEndedAt(sceneTime.addSecs(60));
              return d.write(&SR::updateSession, ended, false);
          },
          1},
        R{"deleteSession", [](D& d) { return d.write(&SR::deleteSession, u"S"_qs); }, 1},
        R{"setMood", [](D& d) { return d.write(&SR::setMood, std::optional(Mood::deep), u"S"_qs); }, 1},
        R{"endOpenSessionThatEnds",
          [](D& d) { return done(d.writeIfChanged(&SR::endOpenSession, SR::EndRequest{sceneTime.addSecs(60)})); }, 1},
        R{"endOpenSessionThatAFilterRefuses",
          [](D& d) {
              // The end time is the same as in the row before. The set at the end names only card
              // Z, while the open session belongs to A, so no session is ended and no notice is
              // posted.
              return done(d.writeIfChanged(&SR::endOpenSession,
                                           SR::EndRequest{sceneTime.addSecs(60), {}, {}, {}, QSet<QString>{u"Z"_qs}}));
          },
          0}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace tolvan
