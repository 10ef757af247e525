/*
 * Exercises the sheet that edits one session's start, end and mood: first its plain rule for valid
 * times, then the widget itself. The fixture builds the sheet with two callbacks that append to
 * saved and count cancels, and with a virtual clock that decides what "now" is. Tests change the
 * fields or send keys and clicks, then read the footer, the Save button and what the callbacks
 * received. The sheet reports its result and stays open; closing it is left to whoever shows it.
 */
#include "card_detail_views/ui/SessionEditor.h"

#include "base/DateTexts.h"
#include "base/VirtualClock.h"
#include "look/ThemeColor.h"
#include "look/ui/ThemedLabel.h"
#include "platform/SizeScale.h"
#include "support/Screenshots.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTest>

#include <memory>

namespace tolvan::test {
namespace {

QDateTime at(const char* isoUtc) {
    return QDateTime::fromString(QString::fromLatin1(isoUtc), Qt::ISODate);
}

// Problem takes "now" as an argument, so the rule can be tested without a widget or a clock. Each
// failing case breaks a single rule: 10:00 to 10:00 breaks the order, while 11:00 to 12:01 is in
// order but ends a minute past 12:00. An end of exactly now is accepted, and there is no limit on
// how old or how long a session is.
TEST(SessionEditorRulesTest, anEndMustComeAfterTheStartAndNoLaterThanNow) {
    const QDateTime now = at("2026-03-04T12:00:00Z");
    struct Case {
        const char* name;
        QDateTime start;
        QDateTime end;
        std::optional<QString> problem;
    };
    const QString order = u"A session has to end after it starts."_qs;
    const QString future = u"A session cannot end later than now."_qs;
    const QList<Case> cases{
        {"an end equal to the start", at("2026-03-04T10:00:00Z"), at("2026-03-04T10:00:00Z"), order},
        {"a start after the end, both past", at("2026-03-04T11:00:00Z"), at("2026-03-04T10:00:00Z"), order},
        {"an end a minute ahead", at("2026-03-04T11:00:00Z"), at("2026-03-04T12:01:00Z"), future},
        {"a start and an end in the future", at("2026-03-04T13:00:00Z"), at("2026-03-04T14:00:00Z"), future},
        {"an end of now", at("2026-03-04T11:00:00Z"), now, std::nullopt},
        {"a session years back", at("1990-01-01T00:00:00Z"), at("1990-01-03T00:00:00Z"), std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SessionEditor::problem(c.start, c.end, now), c.problem) << c.name;
}

class SessionEditorTest : public ::testing::Test {
protected:
    // The sheet's callbacks write into saved and cancels, so it is destroyed here while both still
    // exist. The palette belongs to the whole application and would otherwise carry over into the
    // next test.
    void TearDown() override {
        editor.reset();
        QApplication::setPalette(QPalette());
    }

    // Replaces the sheet of an earlier call, so a returned reference holds until the next open or
    // TearDown. The sheet reads the fixture's clock as it works, which lets a test move time on
    // after opening it. Events are processed so that the sheet is shown and laid out before it is
    // inspected.
    SessionEditor& open(bool asksForMood, const QDateTime& start, const QDateTime& end, std::optional<Mood> mood) {
        editor = std::make_unique<SessionEditor>(
            asksForMood ? u"Edit Session"_qs : u"Edit Visit"_qs, asksForMood, start, end, mood,
            [this](const QDateTime& s, const QDateTime& e, std::optional<Mood> m) {
                saved.append({s, e, m});
            },
            [this] { ++cancels; }, clock);
        editor->show();
        QApplication::processEvents();
        return *editor;
    }

    // A popup is a window of its own and is missing from a grab of the sheet, so it is grabbed
    // separately and both are painted onto one canvas.
    void screenshot(const QString& name, QWidget* popup = nullptr) {
        inBothLooks([&](Appearance look) {
            QImage image = editor->grab().toImage();
            if (popup) {
                // The open menu where it stands over the sheet.
                const QPoint offset = popup->mapToGlobal(QPoint()) - editor->mapToGlobal(QPoint());
                // Works in the sheet's coordinates, where the popup may start at a negative
                // position. With a 400x200 sheet and a 420x100 popup at (-10, 150), the union
                // starts at (-10, 0) and measures 420x250, so the sheet is drawn at (10, 0) and
                // the popup at (0, 150).
                const QRect both = QRect(QPoint(), image.size()).united(QRect(offset, popup->size()));
                QImage canvas(both.size(), QImage::Format_ARGB32);
                // A new QImage holds undefined pixels, and the corners that neither picture covers
                // would show them.
                canvas.fill(Qt::transparent);
                QPainter painter(&canvas);
                painter.drawImage(-both.topLeft(), image);
                painter.drawPixmap(offset - both.topLeft(), popup->grab());
                painter.end();
                image = canvas;
            }
            saveScreenshot(QPixmap::fromImage(image), u"session-editor-"_qs + name + u'-' + lookName(look));
        });
    }

    struct Saved {
        QDateTime start;
        QDateTime end;
        std::optional<Mood> mood;
    };
    VirtualClock clock{at("2026-03-04T12:00:00Z")};
    std::unique_ptr<SessionEditor> editor;
    QList<Saved> saved;
    int cancels = 0;
};

TEST_F(SessionEditorTest, theFooterShowsTheLengthOrTheProblemAndSaveFollowsIt) {
    SessionEditor& sheet = open(true, at("2026-03-04T11:00:00Z"), at("2026-03-04T12:00:00Z"), std::nullopt);
    EXPECT_EQ(sheet.width(), scaledPixels(400));
    EXPECT_EQ(sheet.windowTitle(), u"Edit Session"_qs);
    EXPECT_EQ(sheet.footerLabel()->text(), u"1h"_qs);
    EXPECT_FALSE(sheet.warningSymbol()->isVisible());
    EXPECT_TRUE(sheet.saveButton()->isEnabled());
    EXPECT_TRUE(sheet.startField()->calendarPopup());
    // Seconds are hidden from the user, though the sheet still carries them along with the value.
    EXPECT_FALSE(sheet.startField()->displayFormat().contains(u's'));
    screenshot(u"duration"_qs);

    // The end back to the start: the order problem, with the warning symbol, and no Save.
    sheet.endField()->setDateTime(sheet.startField()->dateTime());
    EXPECT_EQ(sheet.footerLabel()->text(), u"A session has to end after it starts."_qs);
    EXPECT_TRUE(sheet.warningSymbol()->isVisible());
    EXPECT_FALSE(sheet.saveButton()->isEnabled());
    QTest::mouseClick(sheet.saveButton(), Qt::LeftButton);
    QTest::keyClick(&sheet, Qt::Key_Return);
    // The click and the Return key are separate routes to saving, so both have to respect the
    // disabled state.
    EXPECT_TRUE(saved.isEmpty());
    screenshot(u"problem"_qs);

    // A minute ahead of now.
    sheet.endField()->setDateTime(at("2026-03-04T12:01:00Z").toLocalTime());
    EXPECT_EQ(sheet.footerLabel()->text(), u"A session cannot end later than now."_qs);
    EXPECT_FALSE(sheet.saveButton()->isEnabled());
    // Time passing alone redraws nothing: the sheet checks when its fields change.
    clock.set(at("2026-03-04T12:05:00Z"));
    // The end of 12:01 is no longer in the future at 12:05, yet Save stays disabled until a field
    // changes.
    QApplication::processEvents();
    EXPECT_FALSE(sheet.saveButton()->isEnabled());
    sheet.startField()->setDateTime(at("2026-03-04T11:30:00Z").toLocalTime());
    // Changing the start checks both fields against the clock again: 12:01 is now before 12:05,
    // and 11:30 to 12:01 is 31 minutes.
    EXPECT_EQ(sheet.footerLabel()->text(), u"31m"_qs);
    EXPECT_TRUE(sheet.saveButton()->isEnabled());
}

TEST_F(SessionEditorTest, thePickersWriteTheDateAndTimeAsTheTimeListDoes) {
    // Both times lie after the clock's 4 March, which makes them invalid for saving; here just the
    // field texts matter.
    SessionEditor& sheet = open(true, at("2026-12-27T09:38:20Z"), at("2026-12-27T22:41:05Z"), std::nullopt);
    const DateTexts texts = DateTexts::current();
    // The list writes the minute the picker shows: the seconds are left out of both.
    EXPECT_EQ(sheet.startField()->text(), texts.mediumDateAndTime(at("2026-12-27T09:38:00Z")));
    EXPECT_EQ(sheet.endField()->text(), texts.mediumDateAndTime(at("2026-12-27T22:41:00Z")));
}

TEST_F(SessionEditorTest, theValuesGoBackAsPickedWithTheirHiddenSeconds) {
    SessionEditor& sheet = open(true, at("2026-03-04T09:00:30Z"), at("2026-03-04T09:45:10Z"), Mood::ok);
    // One minute up, with the keyboard, on the start's minutes.
    sheet.startField()->setFocus();
    // The Up key steps whichever section is current, so the minutes have to be chosen first.
    sheet.startField()->setCurrentSection(QDateTimeEdit::MinuteSection);
    QTest::keyClick(sheet.startField(), Qt::Key_Up);
    EXPECT_EQ(sheet.start(), at("2026-03-04T09:01:30Z"));
    // From 09:01:30 to 09:45:10 is 43 minutes and 40 seconds; the footer drops the started minute.
    EXPECT_EQ(sheet.footerLabel()->text(), u"43m"_qs);
    QTest::keyClick(&sheet, Qt::Key_Return);
    ASSERT_EQ(saved.size(), 1);
    EXPECT_EQ(saved.first().start, at("2026-03-04T09:01:30Z"));
    EXPECT_EQ(saved.first().end, at("2026-03-04T09:45:10Z"));
    EXPECT_EQ(saved.first().mood, Mood::ok);
    // The editor does not close itself.
    EXPECT_TRUE(sheet.isVisible());
}

TEST_F(SessionEditorTest, theMoodMenuOffersNotRatedThenEachMoodAndHandsBackThePick) {
    SessionEditor& sheet = open(true, at("2026-03-04T09:00:00Z"), at("2026-03-04T10:00:00Z"), Mood::focused);
    QComboBox* mood = sheet.moodField();
    ASSERT_NE(mood, nullptr);
    QStringList items;
    for (int i = 0; i < mood->count(); ++i)
        items << mood->itemText(i);
    EXPECT_EQ(items, (QStringList{u"Not rated"_qs, QString(), u"😃  Deep"_qs, u"🙂  Focused"_qs, u"😐  OK"_qs,
                                  u"😕  Scattered"_qs, u"😞  Interrupted"_qs}));
    // The second item is a separator, which cannot be chosen.
    const auto* model = qobject_cast<QStandardItemModel*>(mood->model());
    ASSERT_NE(model, nullptr);
    EXPECT_FALSE(model->item(1)->isEnabled());
    // The separator takes up an index, so Focused, the second mood, stands at 3 and not at 2.
    EXPECT_EQ(mood->currentIndex(), 3);

    mood->showPopup();
    QApplication::processEvents();
    screenshot(u"mood-menu"_qs, mood->view()->window());
    mood->hidePopup();

    // Index 0 hands back no mood at all and index 2 the first mood after the separator. Both saves
    // come from one sheet, since saving does not close it.
    mood->setCurrentIndex(0);
    QTest::mouseClick(sheet.saveButton(), Qt::LeftButton);
    mood->setCurrentIndex(2);
    QTest::mouseClick(sheet.saveButton(), Qt::LeftButton);
    ASSERT_EQ(saved.size(), 2);
    EXPECT_EQ(saved.at(0).mood, std::nullopt);
    EXPECT_EQ(saved.at(1).mood, Mood::deep);
}

// A visit's editor does not ask for the mood, so the mood it was given has to pass through
// untouched or editing the times would erase it.
TEST_F(SessionEditorTest, withoutTheMoodQuestionSaveHandsBackTheMoodItWasOpenedWith) {
    SessionEditor& sheet = open(false, at("2026-03-04T09:00:00Z"), at("2026-03-04T10:00:00Z"), Mood::scattered);
    EXPECT_EQ(sheet.moodField(), nullptr);
    EXPECT_EQ(sheet.findChild<QComboBox*>(), nullptr);
    QTest::mouseClick(sheet.saveButton(), Qt::LeftButton);
    ASSERT_EQ(saved.size(), 1);
    EXPECT_EQ(saved.first().mood, Mood::scattered);
}

TEST_F(SessionEditorTest, cancelAndEscapeCallCancelAndLeaveTheSheetToThePresenter) {
    SessionEditor& sheet = open(true, at("2026-03-04T09:00:00Z"), at("2026-03-04T10:00:00Z"), std::nullopt);
    QTest::mouseClick(sheet.cancelButton(), Qt::LeftButton);
    QTest::keyClick(&sheet, Qt::Key_Escape);
    EXPECT_EQ(cancels, 2);
    EXPECT_TRUE(sheet.isVisible());
    EXPECT_TRUE(saved.isEmpty());
    // Closing the window is a third way out and has to reach the same callback as the button and
    // Escape.
    sheet.close();
    EXPECT_EQ(cancels, 3);
}

} // namespace
} // namespace tolvan::test
