// The rules of the colour dots, the projects-and-tags sheet, the new-card sheet, the deadline badges and the file
// preview, apart from their widgets.
#include "base/VirtualClock.h"
#include "board_views/DueSoonRules.h"
#include "board_views/NewCardSheetProgress.h"
#include "board_views/NewCardSheetState.h"
#include "board_views/PreviewContent.h"
#include "board_views/TaxonomySheetRules.h"
#include "folders/SecurityScopedBookmark.h"
#include "look/LookPalette.h"
#include "look/SwatchColor.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPalette>

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace tolvan {
namespace {

// ---- Swatch colours.

TEST(SwatchColorTest, paletteColoursTakeTheirDarkPartnerInTheDarkLookAndOtherColoursShowThemselves) {
    // This palette only supplies the fallback colour. The look is passed to swatchColor
    // separately, so an unreadable colour in the dark look is still checked against the light
    // palette's placeholder colour.
    const QPalette palette = boardPalette(Appearance::light);
    struct Case {
        const char* name;
        QString hex;
        Appearance look;
        QString expected; // empty: the secondary colour
    };
    // Expected values are in lower case because QColor::name() writes them so. The palette lookup
    // ignores case but not a leading blank: in the dark look "#2A78D6" becomes "#3987e5", while "
    // #2A78D6" misses the lookup, is still read as a colour and keeps its own value.
    const QList<Case> cases{
        {"paletteLight", u"#2A78D6"_qs, Appearance::light, u"#2a78d6"_qs},
        {"paletteDark", u"#2A78D6"_qs, Appearance::dark, u"#3987e5"_qs},
        {"paletteDarkAnyCase", u"#4a3aa7"_qs, Appearance::dark, u"#9085e9"_qs},
        {"outsideThePalette", u"#123456"_qs, Appearance::dark, u"#123456"_qs},
        {"blankBeforeAPaletteColourIsNotFoundButStillReads", u" #2A78D6"_qs, Appearance::dark, u"#2a78d6"_qs},
        {"unreadable", u"teal"_qs, Appearance::light, QString()},
        {"unreadableDark", u"#12345"_qs, Appearance::dark, QString()},
    };
    for (const Case& c : cases) {
        const QColor color = swatchColor(c.hex, c.look, palette);
        if (c.expected.isEmpty())
            EXPECT_EQ(color, palette.color(QPalette::PlaceholderText)) << c.name;
        else
            EXPECT_EQ(color.name(), c.expected) << c.name;
        // QColor::name() leaves out the alpha channel, so opacity needs its own check. It covers
        // the fallback as well, which means the board palette's placeholder colour must be opaque.
        EXPECT_EQ(color.alphaF(), 1.0f) << c.name;
    }
}

// ---- Projects and tags.

TEST(TaxonomySheetRulesTest, countsIncludeArchivedCardsAndATagOnlyArchivedCardsCarryIsNotUnused) {
    // Card A is archived in p1, card B is active in p1, and card C has no project. The count of 2
    // for p1 therefore holds only if the archived card is counted.
    Card archived;
    archived.id = u"A"_qs;
    archived.projectID = u"p1"_qs;
    archived.archivedAt = QDateTime::currentDateTimeUtc();
    Card active;
    active.id = u"B"_qs;
    active.projectID = u"p1"_qs;
    Card loose;
    loose.id = u"C"_qs;
    const QHash<QString, qint64> projects = projectCardCounts({archived, active, loose});
    EXPECT_EQ(projects.value(u"p1"_qs), 2);
    // QHash::value gives 0 for a missing key, so a project without cards needs no entry of its
    // own.
    EXPECT_EQ(projects.value(u"p2"_qs), 0);

    // The input maps card ids to tag ids and says nothing of archiving, so card A's tags count
    // like any others: t1 is on A and B and gets 2, t2 is on B alone and gets 1.
    const QHash<QString, qint64> tags = tagCardCounts({{u"A"_qs, {u"t1"_qs}}, {u"B"_qs, {u"t1"_qs, u"t2"_qs}}});
    EXPECT_EQ(tags.value(u"t1"_qs), 2);
    EXPECT_EQ(tags.value(u"t2"_qs), 1);
    const QList<Tag> all{
        {u"t1"_qs, u"a"_qs, u"#2A78D6"_qs}, {u"t2"_qs, u"b"_qs, u"#2A78D6"_qs}, {u"t3"_qs, u"c"_qs, u"#2A78D6"_qs}};
    // Only t3 has no count, so it is the one unused tag. Unused is worked out from the full tag
    // list, because the counts hold nothing for a tag that no card carries.
    EXPECT_EQ(unusedTagCount(all, tags), 1);
    EXPECT_EQ(unusedTagsText(1), u"1 unused"_qs);
    EXPECT_EQ(cardCountHelp(1), u"1 card(s)"_qs);
    EXPECT_EQ(cardCountHelp(0), u"0 card(s)"_qs);
}

TEST(TaxonomySheetRulesTest, addingTrimsTheNameAndAdvancesTheSuggestedColour) {
    // Two checks with different reach are compared here. canAddProject refuses spaces and tabs but
    // lets a line break through; projectAddition trims line breaks too and returns nothing when no
    // name is left. A caller must therefore handle an empty result even when Add was enabled.
    EXPECT_FALSE(canAddProject(u"   \t"_qs));
    EXPECT_TRUE(canAddProject(u"\n"_qs)) << "only blanks disable Add";
    EXPECT_EQ(projectAddition(u"\n\n"_qs, u"#2A78D6"_qs), std::nullopt) << "but line breaks add nothing";
    EXPECT_EQ(projectAddition(u"  Acme \n"_qs, u"#2A78D6"_qs),
              (ProjectAddition{u"Acme"_qs, u"#2A78D6"_qs, u"#4A3AA7"_qs}));
    // Red is followed by Blue, and so is a colour outside the palette, so the next suggestion is a
    // palette colour even after an odd one.
    EXPECT_EQ(projectAddition(u"Red one"_qs, u"#E34948"_qs)->nextColor, u"#2A78D6"_qs);
    EXPECT_EQ(projectAddition(u"Odd"_qs, u"#123456"_qs)->nextColor, u"#2A78D6"_qs);

    // Five in a row from the first suggestion: Blue, Violet, Magenta, Orange, Aqua.
    QString color = TaxonomyTexts::firstNewProjectColor;
    // Each round feeds nextColor back in, as repeated adding would. The order of suggestions
    // differs from the order of the colour menu, where Orange comes straight after Blue.
    QStringList given;
    for (int i = 0; i < 5; ++i) {
        // The result can be dereferenced unchecked because "P" is not blank after trimming.
        const ProjectAddition added = *projectAddition(u"P"_qs, color);
        given.append(added.color);
        color = added.nextColor;
    }
    EXPECT_EQ(given, (QStringList{u"#2A78D6"_qs, u"#4A3AA7"_qs, u"#E87BA4"_qs, u"#EB6834"_qs, u"#1BAF7A"_qs}));
}

TEST(TaxonomySheetRulesTest, renamesAreTrimmedAndABlankDraftKeepsTheName) {
    // Only the ends are trimmed: the two blanks inside "Acme  Labs" stay.
    EXPECT_EQ(committedRename(u" Acme  Labs \n"_qs), u"Acme  Labs"_qs);
    EXPECT_EQ(committedRename(u" \t\n"_qs), std::nullopt);
}

TEST(TaxonomySheetRulesTest, theColourMenuListsThePaletteAndMarksOnlyAnExactMatch) {
    QList<ColorChoiceItem> items = colorChoiceItems(u"#EB6834"_qs);
    // The checks below index into the list, so a wrong size has to stop the test here.
    ASSERT_EQ(items.size(), 8);
    QStringList names;
    // The star is the test's own sign for a marked item. It lets one comparison cover the names,
    // their order and the fact that a single item is marked.
    for (const ColorChoiceItem& item : items)
        names.append(item.name + (item.isMarked ? u"*"_qs : QString()));
    EXPECT_EQ(names, (QStringList{u"Blue"_qs, u"Orange*"_qs, u"Aqua"_qs, u"Yellow"_qs, u"Magenta"_qs, u"Green"_qs,
                                  u"Violet"_qs, u"Red"_qs}));
    EXPECT_EQ(items[1].symbol, u"largecircle.fill.circle"_qs);
    EXPECT_EQ(items[0].symbol, u"circle.fill"_qs);
    // Marking compares the text exactly, unlike the swatch lookup, which ignores case. A project
    // stored with "#eb6834" is thus drawn in a palette colour while the menu marks none of its
    // items.
    for (const ColorChoiceItem& item : colorChoiceItems(u"#eb6834"_qs))
        EXPECT_FALSE(item.isMarked) << "a lower-case colour marks nothing";
}

TEST(TaxonomySheetRulesTest, deletionConfirmationsNameTheItemInCurlyQuotes) {
    const ConfirmationTexts project = projectDeletionConfirmation(Project{u"p"_qs, u"Acme"_qs, u"#2A78D6"_qs});
    EXPECT_EQ(project.title, u"Delete “Acme”?"_qs);
    EXPECT_EQ(project.message,
              u"Cards in this project stay on the board and become unassigned. Nothing is removed."_qs);
    EXPECT_EQ(project.confirmButton, u"Delete"_qs);
    EXPECT_EQ(project.cancelButton, u"Cancel"_qs);
    const ConfirmationTexts tag = tagDeletionConfirmation(Tag{u"t"_qs, u"client"_qs, u"#2A78D6"_qs});
    EXPECT_EQ(tag.title, u"Delete the tag “client”?"_qs);
    EXPECT_EQ(tag.message, u"It is removed from every card that carries it. The cards themselves are untouched."_qs);
}

// ---- Deadline badges.

TEST(DeadlineBadgeTest, wordingSymbolAndToneFollowTheDaysLeft) {
    const Calendar calendar = *Calendar::inZone(u"UTC"_qs);
    // A fixed time and a fixed UTC calendar keep the day counts independent of the machine's clock
    // and time zone.
    const QDateTime now = QDateTime::fromString(u"2026-06-10T09:00:00Z"_qs, Qt::ISODate);
    struct Case {
        int days;
        QString text;
        QString symbol;
        BadgeTone tone;
    };
    // The cases sit on both sides of each change: up to 2 days left gives the orange clock, 3 to 7
    // the plain calendar, 8 no symbol, and anything past due the red triangle. They also cover the
    // singular "1 day" beside the plural "4 days".
    for (const Case& c : {Case{0, u"Due today"_qs, u"clock.badge.exclamationmark"_qs, BadgeTone::orange},
                          Case{1, u"Due tomorrow"_qs, u"clock.badge.exclamationmark"_qs, BadgeTone::orange},
                          Case{2, u"Due in 2 days"_qs, u"clock.badge.exclamationmark"_qs, BadgeTone::orange},
                          Case{3, u"Due in 3 days"_qs, u"calendar"_qs, BadgeTone::secondary},
                          Case{7, u"Due in 7 days"_qs, u"calendar"_qs, BadgeTone::secondary},
                          Case{8, u"Due in 8 days"_qs, QString(), BadgeTone::secondary},
                          Case{-1, u"Overdue by 1 day"_qs, u"exclamationmark.triangle.fill"_qs, BadgeTone::red},
                          Case{-4, u"Overdue by 4 days"_qs, u"exclamationmark.triangle.fill"_qs, BadgeTone::red}}) {
        Card card;
        // The extra hour shows that calendar days are counted, not spans of 24 hours. For -1 the
        // deadline is 10:00 on 9 June, only 23 hours before now, and the badge must still say
        // "Overdue by 1 day".
        card.deadline = now.addDays(c.days).addSecs(3600);
        const DeadlineBadgeLook look = deadlineBadgeLook(card, now, calendar);
        EXPECT_TRUE(look.visible);
        EXPECT_EQ(look.text, c.text) << c.days;
        EXPECT_EQ(look.symbol, c.symbol) << c.days;
        EXPECT_EQ(look.tone, c.tone) << c.days;
        EXPECT_FALSE(look.help.isEmpty());
    }
    // A complete card keeps the wording of its missed deadline but loses the warning: no symbol,
    // and the secondary tone in place of red.
    Card complete;
    complete.status = CardStatus::complete;
    complete.deadline = now.addDays(-2);
    const DeadlineBadgeLook done = deadlineBadgeLook(complete, now, calendar);
    EXPECT_EQ(done.text, u"Overdue by 2 days"_qs);
    EXPECT_TRUE(done.symbol.isEmpty());
    EXPECT_EQ(done.tone, BadgeTone::secondary);
    EXPECT_FALSE(deadlineBadgeLook(Card(), now, calendar).visible) << "no deadline: no badge";
}

// ---- The new-card sheet.

class NewCardSheetRulesTest : public testing::Test {
protected:
    // The settings object already exists when this runs, as a member of the fixture. It gets the
    // root both as a bookmark and as a display path, and both must name the same folder for the
    // texts checked below.
    void SetUp() override {
        root = test::makeTempDirectory(u"Projects"_qs);
        location.setRootBookmark(SecurityScopedBookmark::create(QUrl::fromLocalFile(root)));
        location.setRootDisplayPath(root);
    }
    QString root;
    // The settings are stored in a temporary folder of their own, apart from the root, so tests
    // share no saved state. The callback answers at once with no URL, so nothing here waits for a
    // user.
    NewCardLocationSettings location{
        Defaults(test::makeTempDirectory() + u"/d.json"_qs),
        [](std::optional<QUrl>) -> QCoro::Task<std::optional<QUrl>> { co_return std::nullopt; }};
};

TEST_F(NewCardSheetRulesTest, anEmptyNameShowsWhereTheFolderGoesAndCannotBeCreated) {
    NewCardModel draft(&location);
    // The first flag says that creation is running, the second that the progress line is due. The
    // state is computed afresh from the draft and these flags, so a later change to the draft
    // needs another call.
    const NewCardSheetState state = NewCardSheetState::of(draft, false, false);
    // The folder's name is taken from the path, because the sheet shows only the last part of the
    // root and the test does not fix what that is.
    const QString rootName = QDir(root).dirName();
    EXPECT_FALSE(state.previewIsProblem);
    EXPECT_EQ(state.previewText, u"Creates a new folder in “"_qs + rootName + u"”."_qs);
    EXPECT_FALSE(state.showsNumberCaption);
    EXPECT_FALSE(state.createEnabled);
    EXPECT_EQ(state.cancelTitle, u"Cancel"_qs);
    EXPECT_FALSE(state.problemText);
}

TEST_F(NewCardSheetRulesTest, aNameOfDotsWarnsInPlaceOfThePreview) {
    NewCardModel draft(&location);
    // Three dots are not an empty name, yet they cannot name a folder. The warning uses the same
    // text field as the preview, and previewIsProblem tells the two apart.
    draft.setTypedName(u"..."_qs);
    const NewCardSheetState state = NewCardSheetState::of(draft, false, false);
    EXPECT_TRUE(state.previewIsProblem);
    EXPECT_EQ(state.previewText, u"A folder cannot be named only dots, spaces, “/” or “:”."_qs);
    EXPECT_FALSE(state.createEnabled);
    EXPECT_FALSE(state.showsNumberCaption);
}

TEST_F(NewCardSheetRulesTest, whileCreatingTheFieldsLockAndTheProgressLineTurnsCancelIntoClose) {
    NewCardModel draft(&location);
    draft.setTypedName(u"Quarterly report"_qs);
    NewCardSheetState state = NewCardSheetState::of(draft, false, false);
    EXPECT_TRUE(state.createEnabled);
    EXPECT_TRUE(state.showsNumberCaption);
    EXPECT_EQ(state.previewText, u"Creates the folder “Quarterly report” in “"_qs + QDir(root).dirName() + u"”."_qs);

    // Creation is running but the progress line is not due yet. The name field and Create lock at
    // once, while the button keeps saying "Cancel" until the line appears.
    state = NewCardSheetState::of(draft, true, false);
    EXPECT_FALSE(state.nameEnabled);
    EXPECT_FALSE(state.createEnabled);
    EXPECT_FALSE(state.showsProgress);
    EXPECT_EQ(state.cancelTitle, u"Cancel"_qs);

    state = NewCardSheetState::of(draft, true, true);
    EXPECT_TRUE(state.showsProgress);
    EXPECT_EQ(state.progressTitle, u"Creating “Quarterly report”…"_qs);
    EXPECT_EQ(state.cancelTitle, u"Close"_qs);
}

TEST_F(NewCardSheetRulesTest, onlyARootProblemOffersAnotherLocation) {
    NewCardModel draft(&location);
    draft.setTypedName(u"Report"_qs);
    // The message is built from the typed name, here "Report". Running out of free names is not a
    // problem with the root, so no other location is offered.
    draft.setProblem(NewCardFolder::Failure::namesExhausted());
    NewCardSheetState state = NewCardSheetState::of(draft, false, false);
    ASSERT_TRUE(state.problemText);
    EXPECT_TRUE(state.problemText->startsWith(u"“Report” through “Report 999” are all taken in"_qs));
    EXPECT_FALSE(state.showsChooseAnotherLocation);

    // The new problem replaces the earlier one. While creation runs, the button for another
    // location is disabled even though the problem is still set.
    draft.setProblem(NewCardFolder::Failure::rootMissing());
    state = NewCardSheetState::of(draft, false, false);
    EXPECT_TRUE(state.showsChooseAnotherLocation);
    EXPECT_TRUE(state.chooseAnotherLocationEnabled);
    EXPECT_FALSE(NewCardSheetState::of(draft, true, false).chooseAnotherLocationEnabled);
}

TEST(NewCardSheetProgressTest, theLineShowsOnlyAfter400MsOfCreatingAndGoesAtOnceWhenCreatingEnds) {
    // The clock is declared outside the block because the progress object refers to it and must go
    // first. The test can then move time on after that object has been destroyed.
    VirtualClock clock;
    {
        NewCardSheetProgress progress(clock);
        progress.setCreating(true);
        clock.advance(std::chrono::milliseconds(399));
        EXPECT_FALSE(progress.showsProgress());
        progress.setCreating(false);
        // This brings the time to 409 ms after the start, past the point where the first wait
        // ends, so a wait that ignored the stop would show the line here.
        clock.advance(std::chrono::milliseconds(10));
        EXPECT_FALSE(progress.showsProgress()) << "a creation that ended within 400 ms never shows the line";

        progress.setCreating(true);
        clock.advance(std::chrono::milliseconds(399));
        EXPECT_FALSE(progress.showsProgress());
        // The limit is inclusive: nothing shows at 399 ms, and the line is there at exactly 400
        // ms.
        clock.advance(std::chrono::milliseconds(1));
        EXPECT_TRUE(progress.showsProgress());
        progress.setCreating(false);
        EXPECT_FALSE(progress.showsProgress()) << "the line goes as soon as creation ends";

        // A wait left behind by a quick off-and-on is stale: only the newest run shows the line, on its own time.
        progress.setCreating(true);
        clock.advance(std::chrono::milliseconds(300));
        progress.setCreating(false);
        progress.setCreating(true);
        clock.advance(std::chrono::milliseconds(100));
        EXPECT_FALSE(progress.showsProgress());
        clock.advance(std::chrono::milliseconds(300));
        EXPECT_TRUE(progress.showsProgress());
        // Switching off and on again leaves a fresh wait pending when the block ends and destroys
        // the object.
        progress.setCreating(false);
        progress.setCreating(true);
    }
    // The sheet went away during a wait: the wait ends without touching it.
    clock.advance(std::chrono::milliseconds(500));
    // The 500 ms step goes past the pending 400 ms wait, so no sleeper may be left on the clock.
    EXPECT_EQ(clock.sleepers(), 0u);
}

// ---- File previews.

TEST(PreviewContentTest, picturesAreReadScaledTextsReadFromTheStartAndOtherFilesByNameAndSize) {
    const QString folder = test::makeTempDirectory(u"preview"_qs);
    // The picture is scaled to fit with its proportions kept: the width needs a factor of 0.26 and
    // the height 0.42. The smaller one wins, giving 520 by 260.
    QImage picture(2000, 1000, QImage::Format_RGB32);
    picture.fill(Qt::darkGreen);
    ASSERT_TRUE(picture.save(folder + u"/wide.png"_qs));
    PreviewContent content = PreviewContent::read(folder + u"/wide.png"_qs, QSize(520, 420));
    EXPECT_EQ(content.kind, PreviewContent::Kind::image);
    EXPECT_EQ(content.image.size(), QSize(520, 260));
    EXPECT_EQ(content.name, u"wide.png"_qs);

    QFile text(folder + u"/notes"_qs);
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("Plan: ship on Friday.\n");
    // QFile buffers what is written, so the file must be closed before it is read back by its
    // path.
    text.close();
    content = PreviewContent::read(text.fileName(), QSize(520, 420));
    EXPECT_EQ(content.kind, PreviewContent::Kind::text) << "recognised by its content, without an extension";
    EXPECT_EQ(content.text, u"Plan: ship on Friday.\n"_qs);
    EXPECT_FALSE(content.textIsCut);

    QFile longText(folder + u"/long.txt"_qs);
    ASSERT_TRUE(longText.open(QIODevice::WriteOnly));
    // The two-byte character starts on the last byte within the limit, so the cut falls in its
    // middle. Dropping the half character leaves textLimit - 1 letters, and the trailing bytes
    // make sure that the file is longer than the limit.
    longText.write(QByteArray(PreviewContent::textLimit - 1, 'a') + "\xC3\xA9" + QByteArray(100, 'b'));
    longText.close();
    content = PreviewContent::read(longText.fileName(), QSize(520, 420));
    EXPECT_TRUE(content.textIsCut);
    EXPECT_EQ(content.text.size(), PreviewContent::textLimit - 1) << "a character cut in half is dropped";

    QFile binary(folder + u"/data.bin"_qs);
    ASSERT_TRUE(binary.open(QIODevice::WriteOnly));
    // The length of 4 must be given, because the data starts with a zero byte and would otherwise
    // be taken as an empty string. Repeated 512 times it makes the 2048 bytes expected below.
    binary.write(QByteArray("\x00\x01\x02\xFF", 4).repeated(512));
    binary.close();
    content = PreviewContent::read(binary.fileName(), QSize(520, 420));
    EXPECT_EQ(content.kind, PreviewContent::Kind::other);
    EXPECT_EQ(content.size, 2048);
    EXPECT_EQ(previewSizeText(content.size), u"2.0 kB"_qs);
}

TEST(PreviewContentTest, aPipeOrAFolderInPlaceOfTheFileIsNeverOpened) {
    const QString folder = test::makeTempDirectory(u"preview"_qs);
    const QString fifo = folder + u"/pipe.txt"_qs;
    // Opening a pipe for reading normally waits for a writer, and here there is none. The name
    // ends in ".txt", so the kind of file has to be found out from the file system, not from the
    // extension, before anything is opened.
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    PreviewContent content = PreviewContent::read(fifo, QSize(520, 420)); // would block if it were opened
    EXPECT_EQ(content.kind, PreviewContent::Kind::other);
    EXPECT_FALSE(content.problem.isEmpty());
    content = PreviewContent::read(folder, QSize(520, 420));
    EXPECT_EQ(content.problem, u"This is a folder."_qs);
    content = PreviewContent::read(folder + u"/gone.txt"_qs, QSize(520, 420));
    EXPECT_EQ(content.problem, u"The file is no longer there."_qs);
}

} // namespace
} // namespace tolvan
