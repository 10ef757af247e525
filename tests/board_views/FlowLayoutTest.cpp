/*
 * Checks how child sizes are broken into rows for a given width, first with the plain FlowLayout
 * and then with FlowLayoutBox and real widgets. The plain tests put the same sizes to the row
 * split, the total size and the corner positions, so the three answers have to agree. The widget
 * test repeats the cases at 130 and 129 points, which holds both layers to the same break.
 */
#include "look/FlowLayout.h"

#include <gtest/gtest.h>

#include <limits>

namespace tolvan {
namespace {

using Row = FlowLayout::Row;

const QList<QSizeF> threeForty{QSizeF(40, 20), QSizeF(40, 20), QSizeF(40, 20)};

TEST(FlowLayout, threeFortyPointChildrenFitExactlyAtTheirWidthAndWrapOnePointBelow) {
    const FlowLayout flow{5};
    EXPECT_EQ(flow.rows(threeForty, 130), (QList<Row>{{{0, 1, 2}, 130, 20}}));
    EXPECT_EQ(flow.sizeThatFits(threeForty, 130), QSizeF(130, 20));

    // Three children and two gaps need 40 + 5 + 40 + 5 + 40 = 130, so at 129 the third one wraps
    // and the first row shrinks to 85.
    EXPECT_EQ(flow.rows(threeForty, 129), (QList<Row>{{{0, 1}, 85, 20}, {{2}, 40, 20}}));
    EXPECT_EQ(flow.sizeThatFits(threeForty, 129), QSizeF(129, 45)); // two rows and one spacing between them
    // Corners include the rectangle's origin: 10 + 40 + 5 = 55 across and 100 + 20 + 5 = 125 down.
    EXPECT_EQ(flow.place(threeForty, QRectF(10, 100, 129, 45)),
              (QList<QPointF>{QPointF(10, 100), QPointF(55, 100), QPointF(10, 125)}));
}

TEST(FlowLayout, noChildrenTakeTheProposedWidthAndNoHeight) {
    const FlowLayout flow{5};
    EXPECT_TRUE(flow.rows({}, 100).isEmpty());
    EXPECT_EQ(flow.sizeThatFits({}, 100), QSizeF(100, 0));
    EXPECT_EQ(flow.sizeThatFits({}, std::nullopt), QSizeF(0, 0));
    EXPECT_TRUE(flow.place({}, QRectF(0, 0, 100, 0)).isEmpty());
}

TEST(FlowLayout, widthsThatGiveEveryChildARowOrOneRowForAll) {
    const FlowLayout flow{5};
    // No room at all: every child stands alone.
    EXPECT_EQ(flow.rows(threeForty, 0).size(), 3);
    // Three rows of 20 and two gaps of 5 make 70.
    EXPECT_EQ(flow.sizeThatFits(threeForty, 0), QSizeF(0, 70));
    // Unspecified: one row, reported at its own width.
    EXPECT_EQ(flow.sizeThatFits(threeForty, std::nullopt), QSizeF(130, 20));
    // Infinite: one row, reported at the infinite width.
    const double infinite = std::numeric_limits<double>::infinity();
    EXPECT_EQ(flow.rows(threeForty, infinite).size(), 1);
    EXPECT_EQ(flow.sizeThatFits(threeForty, infinite).width(), infinite);
}

TEST(FlowLayout, childrenAreTopAlignedAndTheNextRowStartsBelowTheTallest) {
    const FlowLayout flow{4};
    const QList<QSizeF> children{QSizeF(30, 10), QSizeF(30, 24), QSizeF(30, 16)};
    // Two children take 30 + 4 + 30 = 64 of the 70, and a third would need 98. The second child is
    // the tallest of its row, so the next row starts at 24 + 4 = 28.
    const QList<QPointF> corners = flow.place(children, QRectF(0, 0, 70, 100));
    EXPECT_EQ(corners, (QList<QPointF>{QPointF(0, 0), QPointF(34, 0), QPointF(0, 28)}));
    EXPECT_EQ(flow.sizeThatFits(children, 70).height(), 24 + 4 + 16);
}

TEST(FlowLayout, aChildWiderThanTheWidthStandsAloneAtItsFullWidth) {
    const FlowLayout flow{5};
    const QList<QSizeF> children{QSizeF(40, 20), QSizeF(300, 20), QSizeF(40, 20)};
    EXPECT_EQ(flow.rows(children, 200), (QList<Row>{{{0}, 40, 20}, {{1}, 300, 20}, {{2}, 40, 20}}));
    EXPECT_EQ(flow.sizeThatFits(children, 200), QSizeF(200, 70)); // the proposed width, not the wide row's
    EXPECT_EQ(flow.place(children, QRectF(0, 0, 200, 70))[1], QPointF(0, 25));
}

} // namespace
} // namespace tolvan

#include "look/ui/FlowLayoutBox.h"

#include <QWidget>

namespace tolvan {
namespace {

// A bare QWidget without a layout has no valid size hint, so this child reports a fixed one.
class FixedChild : public QWidget {
public:
    explicit FixedChild(QSize size, QWidget* parent)
        : QWidget(parent)
        , m_size(size) {}
    QSize sizeHint() const override { return m_size; }

private:
    QSize m_size;
};

TEST(FlowLayoutBox, widgetsWrapAsTheRowsSayAndTheHeightFollowsTheWidth) {
    QWidget host;
    auto* flow = new FlowLayoutBox(5, &host);
    QList<FixedChild*> children;
    for (int i = 0; i < 3; ++i) {
        children.append(new FixedChild(QSize(40, 20), &host));
        flow->addWidget(children.last());
    }
    EXPECT_EQ(flow->sizeHint(), QSize(130, 20));
    EXPECT_EQ(flow->heightForWidth(130), 20);
    EXPECT_EQ(flow->heightForWidth(129), 45);

    flow->setGeometry(QRect(0, 0, 129, 45));
    EXPECT_EQ(children[0]->geometry(), QRect(0, 0, 40, 20));
    EXPECT_EQ(children[1]->geometry(), QRect(45, 0, 40, 20));
    EXPECT_EQ(children[2]->geometry(), QRect(0, 25, 40, 20));
    // One more point of width must bring the third child back to the first row, at 2 * (40 + 5) =
    // 90, so the earlier break may not stick.
    flow->setGeometry(QRect(0, 0, 130, 20));
    EXPECT_EQ(children[2]->geometry(), QRect(90, 0, 40, 20));
}

} // namespace
} // namespace tolvan
