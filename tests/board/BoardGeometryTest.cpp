/*
 * Checks keyboard navigation over a board described only as ordered columns of card ids, without a
 * model, a store or an event loop. Every test builds a BoardGeometry value and asks it for a
 * neighbour, a position, the first card or an adjacent status. Where there is no answer, at an
 * edge, for an unknown id or for a status without a column, the result is an empty optional.
 */
#include "board/BoardGeometry.h"

#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

namespace tolvan {
namespace {

using Column = BoardGeometry::Column;

// Not started a, b, c; in progress empty; waiting d; complete e, f.
BoardGeometry board() {
    return BoardGeometry{{Column{CardStatus::notStarted, {u"a"_qs, u"b"_qs, u"c"_qs}},
                          Column{CardStatus::inProgress, {}}, Column{CardStatus::waiting, {u"d"_qs}},
                          Column{CardStatus::complete, {u"e"_qs, u"f"_qs}}}};
}

TEST(BoardGeometry, arrowsMoveWithinAndAcrossColumns) {
    const BoardGeometry geometry = board();
    // One geometry serves all the cases. From c (column 0, row 2), right passes the empty column 1
    // and reaches column 2, whose last row is 0, so the row is cut from 2 to 0 and the answer is
    // d.
    const struct {
        const char* name;
        QString from;
        ArrowDirection direction;
        std::optional<QString> to;
    } cases[] = {
        {"right from row 2 skips the empty column and takes the last row of a shorter one", u"c"_qs,
         ArrowDirection::right, u"d"_qs},
        {"left from row 0 skips the empty column", u"d"_qs, ArrowDirection::left, u"a"_qs},
        {"right keeps the row where the column is tall enough", u"b"_qs, ArrowDirection::right, u"d"_qs},
        {"right from waiting", u"d"_qs, ArrowDirection::right, u"e"_qs},
        {"right from the last column", u"f"_qs, ArrowDirection::right, std::nullopt},
        {"left from the first column", u"b"_qs, ArrowDirection::left, std::nullopt},
        {"up from row 0", u"a"_qs, ArrowDirection::up, std::nullopt},
        {"down from the last row", u"c"_qs, ArrowDirection::down, std::nullopt},
        {"down", u"a"_qs, ArrowDirection::down, u"b"_qs},
        {"up", u"f"_qs, ArrowDirection::up, u"e"_qs},
        {"an id that is not shown", u"zz"_qs, ArrowDirection::down, std::nullopt},
    };
    for (const auto& c : cases) {
        // The cases share one expectation, so the trace is what tells which of them failed.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(geometry.neighbour(c.from, c.direction), c.to);
    }
}

TEST(BoardGeometry, locatesAndFindsTheFirstCard) {
    const BoardGeometry geometry = board();
    // A position is column, then row, both from 0. Empty columns keep their index: d is at column
    // 2 although column 1 holds nothing.
    EXPECT_EQ(geometry.locate(u"d"_qs), (BoardGeometry::Position{2, 0}));
    EXPECT_EQ(geometry.locate(u"f"_qs), (BoardGeometry::Position{3, 1}));
    EXPECT_FALSE(geometry.locate(u"x"_qs).has_value());
    EXPECT_EQ(geometry.firstCardID(), u"a"_qs);

    // Empty columns are passed over until one has a card. A board of empty columns and one without
    // columns both give nothing.
    const BoardGeometry laterFirst{{Column{CardStatus::notStarted, {}}, Column{CardStatus::waiting, {u"w"_qs}}}};
    EXPECT_EQ(laterFirst.firstCardID(), u"w"_qs);
    EXPECT_FALSE(BoardGeometry{}.firstCardID().has_value());
    EXPECT_FALSE((BoardGeometry{{Column{CardStatus::waiting, {}}}}).firstCardID().has_value());
}

TEST(BoardGeometry, nextAndPreviousStatusFollowTheShownColumns) {
    // In progress hidden by the filter: three columns.
    const BoardGeometry threeColumns{
        {Column{CardStatus::notStarted, {u"a"_qs}}, Column{CardStatus::waiting, {}}, Column{CardStatus::complete, {}}}};
    // Empty columns do count here, unlike for the arrows: waiting holds no card and is still the
    // next status.
    EXPECT_EQ(threeColumns.nextStatus(CardStatus::notStarted), CardStatus::waiting);
    EXPECT_EQ(threeColumns.previousStatus(CardStatus::complete), CardStatus::waiting);
    EXPECT_EQ(threeColumns.previousStatus(CardStatus::waiting), CardStatus::notStarted);
    EXPECT_FALSE(threeColumns.nextStatus(CardStatus::complete).has_value());
    EXPECT_FALSE(threeColumns.previousStatus(CardStatus::notStarted).has_value());
    // A status whose column is not shown has no place to count from, so it has neither a next nor
    // a previous one.
    EXPECT_FALSE(threeColumns.nextStatus(CardStatus::inProgress).has_value());
    EXPECT_FALSE(threeColumns.previousStatus(CardStatus::inProgress).has_value());
}

} // namespace
} // namespace tolvan
