/*
 * Checks how SwitcherState picks, moves and repairs its selection, and which rows and cards a
 * query or a digit reaches, with no window involved. The tests fill the state with rows and cards,
 * set a query or a selection, call a selecting method and read the result back. Desktops are told
 * apart by space UUID and cards by card ID, and a selection is expected to name one or the other,
 * not both. Filtering and selecting are separate steps: the typing test calls selectFirst itself
 * after setQuery.
 */
#include "switcher/SwitcherState.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

namespace tolvan {
namespace {

// The number gives both names: desktop(2) is S2, labelled "Desktop 2". A card name replaces that
// label and makes the row bound, which in turn decides its menu, so the three agree.
WorkspaceRow desktop(int number, std::optional<QString> cardName = std::nullopt, bool isCurrent = false) {
    WorkspaceRow row;
    row.spaceUUID = u"S%1"_qs.arg(number);
    row.label = cardName.value_or(u"Desktop %1"_qs.arg(number));
    // Moved only after the label has read it. From here on row.cardName is the one to ask, as the
    // parameter's string is left unspecified.
    row.cardName = std::move(cardName);
    row.isCurrent = isCurrent;
    row.isBound = row.cardName.has_value();
    row.menu = row.isBound ? WorkspaceRowMenu::empty() : WorkspaceRowMenu::unbound();
    return row;
}

ShortlistRow card(const QString& id, const QString& label) {
    return ShortlistRow{id, label, false};
}

// Three desktops and two cards, nothing selected.
struct ThreeRowsTwoCards : ::testing::Test {
    SwitcherState state;
    void SetUp() override {
        state.setRows({desktop(1), desktop(2), desktop(3)});
        state.setCards({card(u"C1"_qs, u"Report"_qs), card(u"C2"_qs, u"Budget"_qs)});
    }
    // Both kinds at once, so one comparison shows what is selected and that the other kind is not.
    std::pair<std::optional<QString>, std::optional<QString>> selection() const {
        return {state.selectedSpaceUUID(), state.selectedCardID()};
    }
};

TEST_F(ThreeRowsTwoCards, theArrowsWalkRowsThenCardsWithoutWrapping) {
    // With nothing selected, even a step up lands on the first row; the next step up stays there.
    state.moveSelection(-1);
    EXPECT_EQ(selection(), std::pair(std::optional(u"S1"_qs), std::optional<QString>()));
    state.moveSelection(-1);
    EXPECT_EQ(state.selectedSpaceUUID(), u"S1"_qs);

    state.setSelectedSpaceUUID(u"S3"_qs);
    state.moveSelection(+1);
    EXPECT_EQ(selection(), std::pair(std::optional<QString>(), std::optional(u"C1"_qs)));
    // From C1 the first step reaches C2, the last card, and the second has nowhere to go.
    state.moveSelection(+1);
    state.moveSelection(+1);
    EXPECT_EQ(selection(), std::pair(std::optional<QString>(), std::optional(u"C2"_qs)));
    // Back from C2 to C1, then across to the last row, S3.
    state.moveSelection(-1);
    state.moveSelection(-1);
    EXPECT_EQ(selection(), std::pair(std::optional(u"S3"_qs), std::optional<QString>()));

    state.setSelectedSpaceUUID(std::nullopt);
    state.moveSelection(+1);
    EXPECT_EQ(state.selectedSpaceUUID(), u"S1"_qs);
}

TEST_F(ThreeRowsTwoCards, anEmptyListLeavesTheArrowsWithoutEffect) {
    // No label contains this text, so the step has neither a row nor a card to land on.
    state.setQuery(u"nothing like it"_qs);
    state.moveSelection(+1);
    EXPECT_EQ(selection(), std::pair(std::optional<QString>(), std::optional<QString>()));
}

TEST_F(ThreeRowsTwoCards, typingSelectsTheFirstRowElseTheFirstCardElseNothing) {
    struct Case {
        QString query;
        std::optional<QString> space;
        std::optional<QString> card;
    };
    // "d" is in every desktop label and also in "Budget": the row wins. "r" is in "Report" but not
    // in "Desktop", so the first card is taken.
    const Case cases[] = {
        {u"d"_qs, u"S1"_qs, std::nullopt},     {u"DESKTOP 2"_qs, u"S2"_qs, std::nullopt},
        {u"bud"_qs, std::nullopt, u"C2"_qs},   {u"r"_qs, std::nullopt, u"C1"_qs},
        {u"x"_qs, std::nullopt, std::nullopt},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.query.toStdString());
        // Each case starts with C2 selected, so those expecting a row or nothing also show that
        // the old card selection is dropped.
        state.setSelectedCardID(u"C2"_qs);
        state.setQuery(test.query);
        state.selectFirst();
        EXPECT_EQ(selection(), std::pair(test.space, test.card));
    }
}

TEST(SwitcherSearchTest, theQueryIsLowerCasedNeverTrimmedAndFindsCardNames) {
    SwitcherState state;
    state.setRows({desktop(1, u"Quarterly report"_qs), desktop(2), desktop(3, u"Taxes"_qs)});
    state.setCards({card(u"C1"_qs, u"Card 1"_qs), card(u"C2"_qs, u"Invoices"_qs)});
    struct Case {
        QString query;
        QStringList spaces;
        QStringList cards;
    };
    // A lone space finds the labels with a space inside, which leaves out "Taxes" and "Invoices".
    // "taxes " finds nothing because its trailing space counts; trimmed, it would find S3.
    const Case cases[] = {
        {QString(), {u"S1"_qs, u"S2"_qs, u"S3"_qs}, {u"C1"_qs, u"C2"_qs}},
        {u" "_qs, {u"S1"_qs, u"S2"_qs}, {u"C1"_qs}},
        {u"REPORT"_qs, {u"S1"_qs}, {}},
        {u"tax"_qs, {u"S3"_qs}, {}},
        {u" 2"_qs, {u"S2"_qs}, {}},
        {u"taxes "_qs, {}, {}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.query.toStdString());
        state.setQuery(test.query);
        QStringList spaces, cards;
        for (const WorkspaceRow& row : state.visibleRows())
            spaces.append(row.spaceUUID);
        for (const ShortlistRow& shown : state.visibleCards())
            cards.append(shown.cardID);
        EXPECT_EQ(spaces, test.spaces);
        EXPECT_EQ(cards, test.cards);
    }
}

TEST(SwitcherSearchTest, aRowMatchesThroughItsCardNameWhenTheLabelDoesNot) {
    SwitcherState state;
    // The helper puts the card name in the label too, so the label must be overwritten or the
    // query would match there.
    WorkspaceRow row = desktop(4, u"Budget"_qs);
    row.label = u"Desktop 4"_qs; // names hidden on the row, the card name kept
    state.setRows({row});
    state.setQuery(u"budg"_qs);
    ASSERT_EQ(state.visibleRows().size(), 1);
}

TEST(SwitcherDigitTest, digitsOneToNineThenZeroAndNoneWhileSearchingOrRenaming) {
    SwitcherState state;
    QList<WorkspaceRow> rows;
    // Eleven rows, one more than there are digits, so the row at index 10 gets no hint.
    for (int number = 1; number <= 11; ++number)
        rows.append(desktop(number));
    state.setRows(rows);
    EXPECT_EQ(state.digitHint(0), u"1"_qs);
    EXPECT_EQ(state.digitHint(8), u"9"_qs);
    EXPECT_EQ(state.digitHint(9), u"0"_qs);
    EXPECT_EQ(state.digitHint(10), std::nullopt);
    // The hints read backwards: digit 1 is index 0, and digit 0 is the tenth row, S10.
    EXPECT_EQ(state.rowForDigit(1)->spaceUUID, u"S1"_qs);
    EXPECT_EQ(state.rowForDigit(9)->spaceUUID, u"S9"_qs);
    EXPECT_EQ(state.rowForDigit(0)->spaceUUID, u"S10"_qs);

    // "desk" still matches all eleven rows, so the digits go because a query is set, not because
    // rows are filtered out.
    state.setQuery(u"desk"_qs);
    EXPECT_EQ(state.digitHint(0), std::nullopt);
    EXPECT_EQ(state.rowForDigit(1), std::nullopt);
    // Cleared first, or the query alone would keep the digits off and the draft would prove
    // nothing.
    state.setQuery(QString());
    state.setRenameDraft(CardRenameDraft{u"S1"_qs, u"C1"_qs, u"Report"_qs, u"Report"_qs});
    EXPECT_EQ(state.digitHint(0), std::nullopt);
    EXPECT_EQ(state.rowForDigit(1), std::nullopt);
    EXPECT_TRUE(state.isRenaming());

    SwitcherState few;
    few.setRows({desktop(1), desktop(2)});
    // A digit beyond the list gives no row: there is no third, and 0 asks for the tenth.
    EXPECT_EQ(few.rowForDigit(3), std::nullopt);
    EXPECT_EQ(few.rowForDigit(0), std::nullopt);
}

TEST(SwitcherReconcileTest, aRebuildKeepsOrRepairsTheSelection) {
    struct Case {
        const char* name;
        QList<WorkspaceRow> rowsAfter;
        std::optional<QString> selectedSpace;
        std::optional<QString> selectedCard;
        std::optional<qsizetype> previousIndex;
        std::optional<QString> space;
        std::optional<QString> card;
    };
    // The order of preference: a selection still listed, the current desktop, the row at the
    // former index, the last row if that index is past the end, then the first card. S2 lost from
    // index 1 of 1, 2, 3, 4 gives S3, now at index 1.
    const Case cases[] = {
        {"the selected row stays", {desktop(1), desktop(2, std::nullopt, true)}, u"S1"_qs, {}, 0, u"S1"_qs, {}},
        {"the current desktop when listed",
         {desktop(1), desktop(3, std::nullopt, true)},
         u"S2"_qs,
         {},
         1,
         u"S3"_qs,
         {}},
        {"the row at the former index", {desktop(1), desktop(3), desktop(4)}, u"S2"_qs, {}, 1, u"S3"_qs, {}},
        {"the last row when the list got shorter", {desktop(1)}, u"S3"_qs, {}, 2, u"S1"_qs, {}},
        {"the first card without rows", {}, u"S1"_qs, {}, 0, {}, u"C1"_qs},
        {"a visible card stays selected", {desktop(1, std::nullopt, true)}, {}, u"C2"_qs, {}, {}, u"C2"_qs},
        {"a hidden card gives way to the current row",
         {desktop(1), desktop(2, std::nullopt, true)},
         {},
         u"C9"_qs,
         {},
         u"S2"_qs,
         {}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        SwitcherState state;
        // The rebuilt lists go in before the old selection, which may therefore name a desktop or
        // card no longer there.
        state.setRows(test.rowsAfter);
        state.setCards({card(u"C1"_qs, u"Report"_qs), card(u"C2"_qs, u"Budget"_qs)});
        state.setSelectedSpaceUUID(test.selectedSpace);
        state.setSelectedCardID(test.selectedCard);
        state.reconcileSelection(test.previousIndex);
        EXPECT_EQ(state.selectedSpaceUUID(), test.space);
        EXPECT_EQ(state.selectedCardID(), test.card);
    }
}

TEST(SwitcherSelectionTest, theCurrentDesktopStartsSelectedAndTheScrollTargetNamesTheSelection) {
    SwitcherState state;
    EXPECT_EQ(state.scrollTarget(), std::nullopt);
    EXPECT_FALSE(state.showsDesktopHint());
    // With a card but no rows, the first card is selected instead. The target's prefix tells the
    // two kinds apart.
    state.setCards({card(u"C1"_qs, u"Report"_qs)});
    state.selectCurrentDesktop();
    EXPECT_EQ(state.scrollTarget(), u"card:C1"_qs);

    state.setRows({desktop(1), desktop(2, std::nullopt, true)});
    // Created while C1 is still selected, so the one signal counted is the card giving way to S2.
    QSignalSpy cardSpy(&state, &SwitcherState::selectedCardIDChanged);
    state.selectCurrentDesktop();
    EXPECT_EQ(state.scrollTarget(), u"desktop:S2"_qs);
    EXPECT_EQ(state.selectedCardID(), std::nullopt);
    EXPECT_EQ(cardSpy.count(), 1);
    EXPECT_EQ(state.selectedRow()->spaceUUID, u"S2"_qs);
    EXPECT_TRUE(state.showsDesktopHint());
    // Only "Desktop 1" contains this, so the selected S2 is no longer among the visible rows.
    state.setQuery(u"1"_qs);
    EXPECT_FALSE(state.showsDesktopHint());
    EXPECT_EQ(state.selectedRow(), std::nullopt); // selected but filtered out

    // No row is marked current here, so the first one is taken.
    SwitcherState noCurrent;
    noCurrent.setRows({desktop(1), desktop(2)});
    noCurrent.selectCurrentDesktop();
    EXPECT_EQ(noCurrent.selectedSpaceUUID(), u"S1"_qs);
}

} // namespace
} // namespace tolvan
