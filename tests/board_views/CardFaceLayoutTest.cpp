/*
 * Tests the geometry of a card's face: layoutCardFace turns inputs, width, fonts, time and
 * calendar into rectangles, texts and colours, and cardFaceHeight must arrive at the same height
 * on its own. From top to bottom a face has its name, detail row, running strip, chips, progress
 * and repair chip, where an absent part takes no room. The tests start from plain(), switch parts
 * on and compare rectangles, and some then ask controlAt and tooltipAt about points inside them.
 * Fonts come from the application, so QApplication must exist before a fixture is built.
 */
#include "board_views/CardFaceLayout.h"
#include "base/Calendar.h"

#include "support/TestEnvironment.h"

#include <QApplication>
#include <QScreen>

#include <gtest/gtest.h>

namespace tolvan {
namespace {

class CardFaceLayoutTest : public testing::Test {
protected:
    // The home folder is fixed to the one plain() puts its card in, so locations read ~/Clients on
    // any machine.
    CardFaceLayout lay(const CardFaceInputs& inputs, double width = 260) const {
        return layoutCardFace(inputs, width, fonts, now, calendar, u"/home/ann"_qs);
    }
    // Takes no home folder, as the height must not depend on how the location in the detail row is
    // written.
    double height(const CardFaceInputs& inputs, double width = 260) const {
        return cardFaceHeight(inputs, width, fonts, now, calendar);
    }

    static CardFaceInputs plain() {
        CardFaceInputs inputs;
        inputs.card.id = u"C"_qs;
        inputs.card.displayName = u"Acme"_qs;
        inputs.card.displayPath = u"/home/ann/Clients/Acme"_qs;
        inputs.card.status = CardStatus::inProgress;
        return inputs;
    }

    // Read afresh for each test, so a test that changes the application font must put it back for
    // those that follow.
    CardFaceFonts fonts = CardFaceFonts::from(QApplication::font());
    // The tests need this zone to be known to the system, as the result is dereferenced at once.
    Calendar calendar = *Calendar::inZone(u"Europe/Berlin"_qs);
    // A fixed instant, 11:00 in Berlin, so deadline texts such as "Due in 3 days" do not move with
    // the clock.
    QDateTime now = QDateTime::fromString(u"2026-06-10T09:00:00Z"_qs, Qt::ISODate);
};

TEST_F(CardFaceLayoutTest, theMeasuredHeightIsTheLaidOutHeightForEveryMixOfParts) {
    const Tag tag{u"T1"_qs, u"client"_qs, u"#1E8A5B"_qs};
    const Tag longTag{u"T2"_qs, u"a tag whose name is far longer than the face is wide, never shortened"_qs,
                      u"#2A78D6"_qs};
    std::vector<CardFaceInputs> cases;
    cases.push_back(plain());
    CardFaceInputs everything = plain();
    everything.card.priority = Priority::now;
    everything.card.title = u"A title long enough to need a second line and then some more words to cut"_qs;
    everything.card.deadline = now.addDays(-1);
    everything.project = Project{u"P"_qs, u"Website"_qs, u"#EB6834"_qs};
    // A long tag between two short ones, so the measured height has to break the chips into the
    // same rows as the layout.
    everything.tags = {tag, longTag, tag};
    everything.progress = ChecklistProgress{1, 4};
    everything.isTimerRunning = true;
    everything.canToggleTimer = true;
    // Seconds: 4000 reads 1:06:40, the form with hours.
    everything.elapsed = 4000;
    everything.workspaceState = WorkspaceState::desktopMissing;
    everything.card.isMissing = true;
    cases.push_back(everything);
    CardFaceInputs hovered = everything;
    hovered.isHovering = true;
    hovered.startFocus = StartFocus::start();
    hovered.canStartFocus = true;
    cases.push_back(hovered);
    // Names at the edge of the line: trailing blanks (which take no room), one word wider than the face, blanks only.
    for (const QString& title : {u"Report   "_qs, u"Supercalifragilisticexpialidocious-and-then-some"_qs, u"   "_qs,
                                 u"  Leading blanks and words enough to wrap  "_qs}) {
        CardFaceInputs named = plain();
        named.card.title = title;
        cases.push_back(named);
    }
    for (const CardFaceInputs& inputs : cases) {
        // At 40 the margins of 12 and 11 leave only 17 for the content; the two functions must
        // agree even there.
        for (double width : {40.0, 120.0, 200.0, 260.0, 420.0})
            EXPECT_EQ(height(inputs, width), lay(inputs, width).face.height()) << width;
    }
}

TEST_F(CardFaceLayoutTest, aNameJudgedAtAGlanceFitsExactlyWhenItsMeasuredAdvanceDoes) {
    // Kerned pairs, ligatures, accents, wide and narrow letters, blanks at the end; scripts that join or combine are
    // never judged at a glance.
    const QStringList names{u"Card folder 17"_qs,        u"AVAVAVAVAV To Ty Yo LT WAVE"_qs,
                            u"office affluent fjord"_qs, u"Ærøskøbing Ångström façade"_qs,
                            u"WWWWWWWWWWWWWWWWWWWW"_qs,  u"iiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiii"_qs,
                            u"Quarterly reports   "_qs,  u"A title long enough to need a second line and then some"_qs};
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        const double measured = fonts.width(fonts.name, name);
        int judged = 0;
        for (double width = 20; width <= 600; width += 1) {
            // No value means the function declines to judge and is no failure; a value must match
            // the measured advance at each whole width from 20 to 600, the equal case counting as
            // a fit.
            if (const std::optional<bool> fits = fonts.nameFitsAtAGlance(name, width)) {
                ++judged;
                EXPECT_EQ(*fits, measured <= width) << "width " << width;
            }
        }
        // Without this a function that never gives an answer would pass.
        EXPECT_GT(judged, 0);
    }
    // Arabic letters join, an e followed by U+0301 combines, and katakana and a tab are outside
    // plain Latin text: each must be left to the real measurement, even at a roomy 400.
    for (const QString& name : {u"سلام دنیا"_qs, u"e\u0301te\u0301"_qs, u"カード"_qs, u"tab\tin"_qs})
        EXPECT_FALSE(fonts.nameFitsAtAGlance(name, 400).has_value()) << name.toStdString();
}

TEST_F(CardFaceLayoutTest, partsStackInOrderSixPointsApartAndAbsentPartsTakeNoRoom) {
    CardFaceInputs inputs = plain();
    const CardFaceLayout bare = lay(inputs);
    EXPECT_FALSE(bare.stripRect);
    EXPECT_FALSE(bare.deadlineChip);
    EXPECT_TRUE(bare.tagChips.isEmpty());
    EXPECT_FALSE(bare.progressRect);
    EXPECT_FALSE(bare.repairRect);
    // The margins are 10 above and below, 12 at the left and 11 at the right. The height is
    // rounded up to a whole number, so the space below the detail row may be a fraction more than
    // 10.
    EXPECT_EQ(bare.nameRect.top(), 10);
    EXPECT_EQ(bare.nameRect.left(), 12);
    EXPECT_EQ(bare.detailRect.top(), bare.nameRect.bottom() + 6);
    EXPECT_EQ(bare.face.height(), std::ceil(bare.detailRect.bottom() + 10));
    EXPECT_EQ(bare.detailRect.right(), 260 - 11);

    inputs.isTimerRunning = true;
    inputs.canToggleTimer = true;
    inputs.card.deadline = now.addDays(3);
    inputs.tags = {Tag{u"T"_qs, u"client"_qs, u"#1E8A5B"_qs}};
    inputs.progress = ChecklistProgress{2, 5};
    inputs.card.isMissing = true;
    const CardFaceLayout full = lay(inputs);
    ASSERT_TRUE(full.stripRect && full.deadlineChip && full.progressRect && full.repairRect);
    EXPECT_EQ(full.stripRect->top(), full.detailRect.bottom() + 6);
    EXPECT_EQ(full.deadlineChip->rect.top(), full.stripRect->bottom() + 6);
    EXPECT_EQ(full.tagChips.first().rect.top(), full.deadlineChip->rect.top()); // beside it, 5 points apart
    EXPECT_EQ(full.tagChips.first().rect.left(), full.deadlineChip->rect.right() + 5);
    EXPECT_EQ(full.progressRect->top(), full.deadlineChip->rect.bottom() + 6);
    EXPECT_EQ(full.repairRect->top(), full.progressRect->bottom() + 6);
    EXPECT_EQ(full.repairRect->width(), 260 - 12 - 11); // the repair chip takes the full width
    // No elapsed time was set, and zero seconds read 0:00.
    EXPECT_EQ(full.stripText, u"Tracking \u00B7 0:00"_qs);
    EXPECT_EQ(full.repair->label, u"Folder missing"_qs);
    // Three days away: soon, with its calendar symbol; a missing card's border is the muted one.
    EXPECT_EQ(full.urgency, DeadlineUrgency::soon);
    EXPECT_EQ(full.deadlineChip->symbol, u"calendar"_qs);
    EXPECT_EQ(full.deadlineChip->text, u"Due in 3 days"_qs);
    // The timer runs here as well, so this also shows that muted goes before running.
    EXPECT_EQ(full.border, CardFaceColor::mutedBorder);

    // Running without a stop action: the running border but no strip.
    CardFaceInputs noStop = plain();
    noStop.isTimerRunning = true;
    const CardFaceLayout running = lay(noStop);
    EXPECT_FALSE(running.stripRect);
    EXPECT_EQ(running.border, CardFaceColor::runningBorder);
    // The running border is a change of colour only; it takes no room.
    EXPECT_EQ(running.face.height(), bare.face.height());
}

TEST_F(CardFaceLayoutTest, theBordersOfACompleteOverdueCardAndARunningOverdueCard) {
    CardFaceInputs complete = plain();
    complete.card.status = CardStatus::complete;
    complete.card.deadline = now.addDays(-2);
    const CardFaceLayout done = lay(complete);
    // The overdue pair is the one expected of the running card below; being complete outranks the
    // deadline.
    EXPECT_EQ(done.border, (DynamicColor{u"#302E29", u"#E1E5DF"}));
    // Its chip still says it is overdue, in the colours of no urgency and without a symbol.
    ASSERT_TRUE(done.deadlineChip);
    EXPECT_EQ(done.deadlineChip->text, u"Overdue by 2 days"_qs);
    EXPECT_TRUE(done.deadlineChip->symbol.isEmpty());
    EXPECT_EQ(done.deadlineStyle, deadlineChipStyle(DeadlineUrgency::none));

    CardFaceInputs running = plain();
    running.card.deadline = now.addDays(-1);
    running.isTimerRunning = true;
    running.canToggleTimer = true;
    const CardFaceLayout late = lay(running);
    EXPECT_EQ(late.border, (DynamicColor{u"#4E2F2A", u"#F0D3CF"}));
    EXPECT_EQ(late.deadlineStyle.symbol, u"exclamationmark.triangle.fill"_qs);
    EXPECT_TRUE(late.deadlineStyle.semibold);
}

TEST_F(CardFaceLayoutTest, theDetailRowShowsTheFolderNameOnlyForATitleAndShortensTheLocationFirst) {
    CardFaceInputs inputs = plain();
    auto texts = [](const CardFaceLayout& face) {
        QStringList result;
        for (const auto& piece : face.detailPieces)
            result.append(piece.kind == CardFaceLayout::DetailPiece::Kind::dot ? u"\u2022"_qs : piece.text);
        return result;
    };
    // The card's own folder is cut off and home becomes a tilde: /home/ann/Clients/Acme gives
    // ~/Clients.
    EXPECT_EQ(texts(lay(inputs)), QStringList{u"~/Clients"_qs});
    inputs.card.title = u"  \t "_qs; // only blanks: the folder's name is the name
    EXPECT_EQ(texts(lay(inputs)), QStringList{u"~/Clients"_qs});
    inputs.card.title = u"Acme"_qs; // the folder's name itself
    EXPECT_EQ(texts(lay(inputs)), QStringList{u"~/Clients"_qs});
    inputs.card.title = u"Launch"_qs;
    inputs.project = Project{u"P"_qs, u"Website"_qs, u"#EB6834"_qs};
    // Positions in this list: 0 the folder's name, 3 the project, 5 the location. The narrow case
    // below relies on them.
    EXPECT_EQ(texts(lay(inputs)),
              (QStringList{u"Acme"_qs, u"/"_qs, u"\u2022"_qs, u"Website"_qs, u"/"_qs, u"~/Clients"_qs}));

    // Narrow: the location gives way first, cut at its start; the names keep their room longer.
    inputs.card.displayPath = u"/Volumes/Archive/Clients/Europe/Germany/Acme"_qs;
    // At 200 the location, now outside home and longer, loses its start and keeps the end, which
    // names the nearest folders.
    const CardFaceLayout narrow = lay(inputs, 200);
    const QStringList shown = texts(narrow);
    EXPECT_EQ(shown[0], u"Acme"_qs);
    EXPECT_EQ(shown[3], u"Website"_qs);
    EXPECT_TRUE(shown[5].startsWith(u"\u2026"_qs)) << shown[5].toStdString();
    for (const auto& piece : narrow.detailPieces)
        EXPECT_LE(piece.rect.right(), narrow.detailRect.right() + 0.001);
}

// At every width a face can be given, for every mix of parts: the detail row's pieces stay inside the row, in
// order, clear of the trailing button or badge; no separator leads or ends the row or stands beside another; a
// part that is shown keeps at least a few characters beside its ellipsis.
TEST_F(CardFaceLayoutTest, theDetailRowLeavesOutWholePartsAndNeverRunsUnderItsButtonAtAnyWidth) {
    using Kind = CardFaceLayout::DetailPiece::Kind;
    std::vector<std::pair<const char*, CardFaceInputs>> cases;
    CardFaceInputs named = plain();
    named.card.title = u"Site launch"_qs;
    named.card.displayPath = u"/srv/projects/Clients/Europe/Germany/Acme"_qs;
    named.project = Project{u"P"_qs, u"Website redesign"_qs, u"#EB6834"_qs};
    cases.emplace_back("title, project and location", named);
    CardFaceInputs hovered = named;
    hovered.isHovering = true;
    hovered.startFocus = StartFocus::start();
    hovered.canStartFocus = true;
    cases.emplace_back("with Start Focus on hover", hovered);
    CardFaceInputs badged = named;
    badged.workspaceState = WorkspaceState::onAnotherDesktop;
    cases.emplace_back("with the desktop badge", badged);
    CardFaceInputs projectOnly = plain();
    projectOnly.project = Project{u"P"_qs, u"Ops"_qs, u"#2A78D6"_qs};
    projectOnly.isHovering = true;
    projectOnly.startFocus = StartFocus::start();
    projectOnly.canStartFocus = true;
    cases.emplace_back("a short project name and Start Focus", projectOnly);
    // The least room for a shortened text: one wide letter and its ellipsis.
    const double fewCharacters = fonts.width(fonts.detail, u"w\u2026"_qs);
    for (const auto& [name, inputs] : cases) {
        for (double width = 120; width <= 420; width += 3) {
            SCOPED_TRACE(std::string(name) + " at " + std::to_string(int(width)));
            const CardFaceLayout face = lay(inputs, width);
            // A face without badge or button gets a null rectangle, which switches off the check
            // against it below.
            const QRectF trailing = face.trailing == DetailTrailing::none ? QRectF() : face.trailingRect;
            // The right edge of the piece before; each piece must start at or after it. The 0.001
            // forgives rounding in the sums.
            double x = face.detailRect.left();
            // Starting as a separator makes a leading separator fail the same check as two in a
            // row.
            Kind previous = Kind::separator; // nothing before the first piece
            for (const auto& piece : face.detailPieces) {
                EXPECT_GE(piece.rect.left() + 0.001, x);
                EXPECT_LE(piece.rect.right(), face.detailRect.right() + 0.001);
                if (!trailing.isNull()) {
                    EXPECT_LE(piece.rect.right(), trailing.left() + 0.001);
                }
                if (piece.kind == Kind::separator) {
                    EXPECT_NE(previous, Kind::separator);
                }
                if (piece.kind == Kind::text) {
                    EXPECT_NE(piece.text, u"\u2026"_qs);
                    // A short text shown whole may be narrower than that minimum, hence the
                    // smaller of the two widths.
                    EXPECT_GE(piece.rect.width() + 0.001, std::min(fewCharacters, fonts.width(fonts.detail, piece.text)));
                }
                x = piece.rect.right();
                previous = piece.kind;
            }
            // A row without pieces is allowed, and last() must not be called on an empty list.
            if (!face.detailPieces.isEmpty()) {
                EXPECT_NE(face.detailPieces.last().kind, Kind::separator);
            }
            if (!face.detailPieces.isEmpty() && face.detailPieces.last().kind == Kind::dot)
                ADD_FAILURE() << "a dot without its project's name";
        }
    }
    // Wide enough, everything shows; the location gives way first.
    const auto texts = [](const CardFaceLayout& face) {
        QStringList shown;
        for (const auto& piece : face.detailPieces)
            shown.append(piece.kind == Kind::dot ? u"\u2022"_qs : piece.text);
        return shown;
    };
    EXPECT_EQ(texts(lay(named, 600)), (QStringList{u"Acme"_qs, u"/"_qs, u"\u2022"_qs, u"Website redesign"_qs, u"/"_qs,
                                                   u"/srv/projects/Clients/Europe/Germany"_qs}));
    // Narrow: the location is left out whole with the separator before it; the project's name is shortened.
    const QStringList narrow = texts(lay(named, 150));
    // Four pieces: name, separator, dot and project. A fifth would be the separator left hanging
    // after the location went.
    ASSERT_EQ(narrow.size(), 4);
    EXPECT_EQ(narrow.first(3), (QStringList{u"Acme"_qs, u"/"_qs, u"\u2022"_qs}));
    EXPECT_TRUE(narrow[3].startsWith(u"Website"_qs) && narrow[3].endsWith(u"\u2026"_qs)) << narrow[3].toStdString();
}

TEST_F(CardFaceLayoutTest, hoverPutsTheStartFocusButtonWhereTheBadgeWasAndClicksFindIt) {
    CardFaceInputs inputs = plain();
    inputs.workspaceState = WorkspaceState::onAnotherDesktop;
    // On its own this changes nothing: without hovering the badge keeps the place even though
    // Focus could start.
    inputs.startFocus = StartFocus::focus(StartFocus::Arrival::goToBoundDesktop());
    inputs.canStartFocus = true;
    const CardFaceLayout resting = lay(inputs);
    EXPECT_EQ(resting.trailing, DetailTrailing::badge);
    EXPECT_EQ(resting.trailingText, u"desktop"_qs);
    // The badge is not a control, and a point on it has no tooltip of its own: it answers with the
    // path passed in.
    EXPECT_EQ(resting.controlAt(resting.trailingRect.center()), CardFaceLayout::Control::none);
    EXPECT_EQ(resting.tooltipAt(resting.trailingRect.center(), inputs.card.displayPath), inputs.card.displayPath);

    inputs.isHovering = true;
    const CardFaceLayout hovered = lay(inputs);
    EXPECT_EQ(hovered.trailing, DetailTrailing::startFocus);
    EXPECT_EQ(hovered.trailingText, u"Start Focus"_qs);
    EXPECT_EQ(hovered.trailingRect.right(), 260 - 11);
    EXPECT_EQ(hovered.controlAt(hovered.trailingRect.center()), CardFaceLayout::Control::startFocus);
    EXPECT_EQ(hovered.tooltipAt(hovered.trailingRect.center(), inputs.card.displayPath),
              u"Go to this card's desktop, open its folder there and start Focus."_qs);
    EXPECT_EQ(hovered.controlAt(hovered.nameRect.center()), CardFaceLayout::Control::none);

    inputs.isTimerRunning = true;
    inputs.canToggleTimer = true;
    // Still hovering, but with nothing to start, so the badge comes back; the stop button sits in
    // the strip and does not compete for that place.
    inputs.startFocus.reset();
    const CardFaceLayout running = lay(inputs);
    ASSERT_TRUE(running.stripRect);
    EXPECT_EQ(running.controlAt(running.stopRect.center()), CardFaceLayout::Control::stopFocus);
    EXPECT_EQ(running.tooltipAt(running.stopRect.center(), {}), u"Stop Focus on this card"_qs);
    EXPECT_EQ(running.trailing, DetailTrailing::badge);
}

TEST_F(CardFaceLayoutTest, tooltipsOfTheMarkerTheDeadlineTheProgressAndTheRepairChip) {
    CardFaceInputs inputs = plain();
    inputs.card.priority = Priority::today;
    inputs.card.deadline = QDateTime(QDate(2026, 6, 12), QTime(12, 0), Qt::LocalTime);
    inputs.progress = ChecklistProgress{2, 5};
    inputs.card.isMissing = true;
    const CardFaceLayout face = lay(inputs);
    EXPECT_EQ(face.tooltipAt(face.markerRect.center(), {}), u"Priority: Today"_qs);
    EXPECT_EQ(face.tooltipAt(face.deadlineChip->rect.center(), {}), deadlineTooltip(*inputs.card.deadline));
    EXPECT_EQ(face.tooltipAt(face.progressRect->center(), {}), u"2 of 5 key files done"_qs);
    EXPECT_EQ(face.tooltipAt(face.repairRect->center(), {}), u"The folder could not be found."_qs);
    // Outside the face the answer is no value, not the empty path passed in.
    EXPECT_EQ(face.tooltipAt(QPointF(-5, -5), {}), std::nullopt);
}

TEST_F(CardFaceLayoutTest, aLongNameTakesTwoLinesAndALongTagStandsAloneAtItsFullWidth) {
    CardFaceInputs inputs = plain();
    inputs.card.priority = Priority::now;
    inputs.card.title = u"Prepare the quarterly review of every client folder with notes, figures and a summary"_qs;
    inputs.tags = {
        Tag{u"T1"_qs, u"a"_qs, u"#1E8A5B"_qs},
        Tag{u"T2"_qs, u"a tag name far longer than any card face is ever wide on the board"_qs, u"#2A78D6"_qs},
        Tag{u"T3"_qs, u"b"_qs, u"#2A78D6"_qs}};
    const CardFaceLayout face = lay(inputs);
    ASSERT_EQ(face.nameLines.size(), 2);
    EXPECT_TRUE(face.nameLines[1].endsWith(u"\u2026"_qs));
    EXPECT_LE(face.nameRect.right(), face.markerRect.left() - 7 + 0.001); // the marker keeps its room
    ASSERT_EQ(face.tagChips.size(), 3);
    EXPECT_GT(face.tagChips[0].rect.top(), face.detailRect.bottom());
    EXPECT_GT(face.tagChips[1].rect.top(), face.tagChips[0].rect.top());
    // Wider than the whole face of 260: a tag's name is never shortened, so its chip may run past
    // the edge.
    EXPECT_GT(face.tagChips[1].rect.width(), 260.0);
    // The third tag is short, but no room is left beside the long one, so it starts a row of its
    // own.
    EXPECT_GT(face.tagChips[2].rect.top(), face.tagChips[1].rect.top());
}

// The face's fonts follow the user's font size: every size is the face's own at the standard 13 times the
// application font's size over 13, and so the face grows with it.
TEST_F(CardFaceLayoutTest, theFacesFontsAndHeightFollowTheApplicationFontSize) {
    const QFont saved = QApplication::font();
    // A font is sized in pixels or in points, and pixelSize is not positive for the latter. A
    // point is 1/72 inch, so at 96 dots per inch 9 points are 12 pixels.
    const auto pixels = [](const QFont& font) {
        return font.pixelSize() > 0 ? double(font.pixelSize())
                                    : font.pointSizeF() * QGuiApplication::primaryScreen()->logicalDotsPerInchY() / 72;
    };
    QFont standard = saved;
    standard.setPixelSize(13);
    QApplication::setFont(standard);
    // Taken while the standard font is set; from() is given the current application font, so the
    // order of setFont and this call matters.
    const CardFaceFonts atStandard = CardFaceFonts::from(QApplication::font());
    QFont larger = saved;
    larger.setPixelSize(20);
    QApplication::setFont(larger);
    const CardFaceFonts atLarger = CardFaceFonts::from(QApplication::font());
    // Back to the saved font before anything is checked, so later tests in this process build
    // their fixtures from it.
    QApplication::setFont(saved);

    EXPECT_NEAR(pixels(atStandard.name), 13.5, 0.01);
    EXPECT_NEAR(pixels(atStandard.detail), 11, 0.01);
    // 13.5 * 20 / 13 is about 20.77, and the 11 of the chips becomes about 16.92.
    EXPECT_NEAR(pixels(atLarger.name), 13.5 * 20 / 13, 0.01);
    EXPECT_NEAR(pixels(atLarger.chip), 11 * 20.0 / 13, 0.01);
    // The sizes grow by 20/13, about 1.54; the factors 1.3 and 1.2 lie below that, so the test
    // asks for clear growth and not for strict proportion.
    EXPECT_GT(atLarger.nameLine, atStandard.nameLine * 1.3);
    CardFaceInputs inputs = plain();
    // A deadline adds a chip, so the chip's font counts towards the height as well.
    inputs.card.deadline = now.addDays(2);
    EXPECT_GT(cardFaceHeight(inputs, 260, atLarger, now, calendar),
              cardFaceHeight(inputs, 260, atStandard, now, calendar) * 1.2);
}

} // namespace
} // namespace tolvan
