/*
 * Checks three kinds of list row, for a session, a day and a visit, by their texts, geometry,
 * accessibility data and painted pixels. The helpers turn UTC strings into sessions and pin the
 * zone and locale, so each start time has one known text. For the pixel checks a row is painted
 * into an image filled with the window colour, and a part of that image is searched for an
 * expected colour. The last test stacks rows of these kinds in a preview widget and saves it as a
 * screenshot in both looks.
 */
#include "card_detail_views/ui/TimeRows.h"
#include "base/DurationText.h"
#include "card_detail_views/PaneColor.h"
#include "card_detail_views/SessionList.h"
#include "card_detail_views/ui/SheetTextStyles.h"
#include "look/LookPalette.h"
#include "look/ThemeColor.h"
#include "look/ui/ThemedLabel.h"
#include "platform/SizeScale.h"
#include "support/Screenshots.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QWidget>

#include <variant>

namespace tolvan::test {
namespace {

using Source = TimeSession::Source;

// The trailing Z makes the result a UTC time, so the machine's own zone plays no part. For
// example, 2026-03-04T08:15:00Z is 9:15 AM in Berlin, which is one hour ahead in winter.
QDateTime at(const char* isoUtc) {
    return QDateTime::fromString(QString::fromLatin1(isoUtc), Qt::ISODate);
}

// The result is dereferenced unchecked, so the zone data for Europe/Berlin must be available where
// the tests run.
Calendar berlin() {
    return *Calendar::inZone(u"Europe/Berlin"_qs, u"en_US"_qs);
}

// Built on the first call and kept until the program ends, so the returned reference stays valid
// for every row made from it.
const DateTexts& texts() {
    static const DateTexts made(berlin(), u"en_US"_qs);
    return made;
}

// Leaving out the end makes a running session, and leaving out the mood makes one without a
// rating. The other arguments are the same for all sessions made here.
TimeSession session(const char* id, const char* start, std::optional<const char*> end,
                    std::optional<Mood> mood = std::nullopt) {
    return TimeSession(QString::fromLatin1(id), u"C"_qs, at(start), end ? std::optional(at(*end)) : std::nullopt,
                       Source::manual, 1.0, std::nullopt, std::nullopt, mood);
}

// Shared by painted() and the preview widget, so the pixel columns named in the tests are counted
// against 360. The wrapping test uses its own widths.
constexpr int rowWidth = 360;

// The row painted alone on the window colour.
template <typename Row> QImage painted(const Row& row, int height, const QPalette& palette) {
    QImage image(rowWidth, height, QImage::Format_ARGB32);
    // The fill comes first because the row is painted on top and the colour checks assume this
    // background behind the text.
    image.fill(palette.color(QPalette::Window));
    QPainter painter(&image);
    row.paint(painter, QRect(0, 0, rowWidth, height), palette);
    return image;
}

// Whether a pixel of the part of the image is close to the colour (text edges blend into the background).
bool hasColour(const QImage& image, const QRect& part, const QColor& colour) {
    // QRect's bottom() and right() are the last row and column inside the rectangle, hence <= in
    // both loops.
    for (int y = part.top(); y <= part.bottom(); ++y) {
        for (int x = part.left(); x <= part.right(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            // Each channel may be off by at most 11. For #D70015 (215, 0, 21) that accepts red 204
            // to 226, green up to 11 and blue 10 to 32.
            if (std::abs(pixel.red() - colour.red()) < 12 && std::abs(pixel.green() - colour.green()) < 12 &&
                std::abs(pixel.blue() - colour.blue()) < 12)
                return true;
        }
    }
    return false;
}

// Opaque: the secondary label colour over the window colour, as text drawn with it lands.
QColor over(const QColor& colour, const QColor& background) {
    // Ordinary source-over blending on an opaque background: black at alpha 0.5 over white gives
    // 0.5 in each channel. Comparing with the translucent colour itself would ignore the
    // background's share.
    const float a = colour.alphaF();
    return QColor::fromRgbF(colour.redF() * a + background.redF() * (1 - a),
                            colour.greenF() * a + background.greenF() * (1 - a),
                            colour.blueF() * a + background.blueF() * (1 - a));
}

TEST(TimeRowsTest, aRunningSessionShowsRunningInRedAndNeitherMoodNorDuration) {
    // A mood is given although the session has no end, to show that the running state wins:
    // neither the accessible name nor the mood rectangle may reveal it.
    const SessionRow row(session("r", "2026-03-04T08:15:00Z", std::nullopt, Mood::deep), texts());
    EXPECT_EQ(row.startText(), u"Mar 4, 2026, 9:15 AM"_qs);
    EXPECT_EQ(row.accessibleName(), u"Mar 4, 2026, 9:15 AM, Running"_qs);
    EXPECT_TRUE(row.moodRect(QRect(0, 0, rowWidth, SessionRow::height())).isNull());
    const QPalette palette = boardPalette(Appearance::light);
    const QImage image = painted(row, SessionRow::height(), palette);
    // The red of the label and its symbol stands at the right edge, and only there.
    const QColor red = SessionRow::runningColor(palette);
    EXPECT_EQ(red, QColor(u"#D70015"_qs));
    // The strip covers columns 270 to 359. The next check takes columns 0 to 269, so the two cover
    // the whole row without overlapping.
    EXPECT_TRUE(hasColour(image, QRect(rowWidth - 90, 0, 90, image.height()), red));
    EXPECT_FALSE(hasColour(image, QRect(0, 0, rowWidth - 90, image.height()), red));
}

TEST(TimeRowsTest, anEndedSessionShowsItsMoodWithItsTitleAsTooltipAndItsLength) {
    // The same rectangle goes to moodRect() and toolTipAt(), since the mood's position is worked
    // out from the row's rectangle and not stored by a paint.
    const QRect rect(0, 0, rowWidth, SessionRow::height());
    const SessionRow ok(session("o", "2026-03-04T08:15:00Z", "2026-03-04T08:40:00Z", Mood::ok), texts());
    EXPECT_EQ(ok.durationText(), u"25m"_qs);
    EXPECT_EQ(ok.accessibleName(), u"Mar 4, 2026, 9:15 AM, OK, 25m"_qs);
    const QRect mood = ok.moodRect(rect);
    // An assertion and not an expectation, because the centre of an empty rectangle would make the
    // tooltip check below meaningless.
    ASSERT_FALSE(mood.isEmpty());
    EXPECT_GT(mood.left(), rowWidth / 2);
    EXPECT_EQ(ok.toolTipAt(rect, mood.center()), u"OK"_qs);
    // Four pixels from the left edge lies outside the mood, which sits in the right half, so no
    // tooltip is due there.
    EXPECT_EQ(ok.toolTipAt(rect, QPoint(4, rect.center().y())), QString());

    // From 8:15 to 9:20 is 65 minutes, read as 1h 5m. With no mood the accessible name joins just
    // the start and the length, leaving no empty part between the commas.
    const SessionRow plain(session("p", "2026-03-04T08:15:00Z", "2026-03-04T09:20:00Z"), texts());
    EXPECT_TRUE(plain.moodRect(rect).isNull());
    EXPECT_EQ(plain.accessibleName(), u"Mar 4, 2026, 9:15 AM, 1h 5m"_qs);
    // An end before the start reads as no length.
    const SessionRow backwards(session("b", "2026-03-04T08:15:00Z", "2026-03-04T08:00:00Z"), texts());
    EXPECT_EQ(backwards.durationText(), u"—"_qs);

    // The duration in the secondary label colour.
    const QPalette palette = boardPalette(Appearance::dark);
    // The label colour is translucent, so it is blended with the window colour before being looked
    // for among the opaque pixels.
    const QColor secondary = over(fadedText(palette, TextFade::half), palette.color(QPalette::Window));
    EXPECT_TRUE(
        hasColour(painted(plain, rect.height(), palette), QRect(rowWidth - 40, 0, 40, rect.height()), secondary));
}

TEST(TimeRowsTest, aDayRowTogglesOnceAndTellsWhetherItIsExpanded) {
    int toggles = 0;
    const DayRow closed(u"Wed, Mar 4 · On desktop · 2 visits · 9:15 AM–11:40 AM"_qs, u"1h 25m"_qs, false, false,
                        [&] { ++toggles; });
    // A click just runs the callback. The row keeps the expanded state it was built with, which is
    // why it still reports Collapsed afterwards; showing the other state takes a new row.
    closed.click();
    EXPECT_EQ(toggles, 1);
    EXPECT_EQ(closed.accessibleValue(), u"Collapsed"_qs);
    EXPECT_EQ(closed.accessibleName(), u"Wed, Mar 4 · On desktop · 2 visits · 9:15 AM–11:40 AM, 1h 25m"_qs);
    EXPECT_EQ(DayRow::accessibleRole(), QAccessible::Button);
    QAccessible::State state = closed.accessibleState();
    EXPECT_TRUE(state.expandable);
    EXPECT_TRUE(state.collapsed);
    EXPECT_FALSE(state.expanded);

    // The callback is empty here, so click() has to cope with a row that has nothing to call.
    const DayRow open(closed.title(), u"Recording"_qs, true, true, {});
    open.click();
    EXPECT_EQ(open.accessibleValue(), u"Expanded"_qs);
    state = open.accessibleState();
    EXPECT_TRUE(state.expanded);
    EXPECT_FALSE(state.collapsed);

    // The chevron turns: the two faces differ in its column only.
    const QPalette palette = boardPalette(Appearance::light);
    const int height = closed.height(rowWidth);
    const QImage folded = painted(closed, height, palette);
    // Built with the same title, trailing text and recording flag as the folded row, so that the
    // expanded flag is the one difference between the two images.
    const QImage unfolded = painted(DayRow(closed.title(), closed.trailing(), false, true, {}), height, palette);
    EXPECT_NE(folded.copy(0, 0, scaledPixels(11), height), unfolded.copy(0, 0, scaledPixels(11), height));
    EXPECT_EQ(folded.copy(scaledPixels(11), 0, rowWidth - scaledPixels(11), height),
              unfolded.copy(scaledPixels(11), 0, rowWidth - scaledPixels(11), height));
}

TEST(TimeRowsTest, aLongDayTitleWrapsAndTheTrailingTextStaysOnTheFirstLine) {
    const DayRow day(u"Wed, Mar 4 · On desktop · 12 visits · 9:15 AM–11:40 PM"_qs, u"10h 25m"_qs, false, false, {});
    // The title fits on one line at 600 pixels but not at 200. The single-line height must equal
    // that of a visit row, so folded days and visits line up evenly.
    const int oneLine = day.height(600);
    const int narrow = 200;
    const int wrapped = day.height(narrow);
    EXPECT_EQ(oneLine, VisitRow::height());
    EXPECT_GT(wrapped, oneLine);

    const QPalette palette = boardPalette(Appearance::light);
    QImage image(narrow, wrapped, QImage::Format_ARGB32);
    image.fill(palette.color(QPalette::Window));
    QPainter painter(&image);
    day.paint(painter, QRect(0, 0, narrow, wrapped), palette);
    // Painting is finished before the pixels are read.
    painter.end();
    // The trailing text's ink lies on the first line only.
    const QColor secondary = over(fadedText(palette, TextFade::half), palette.color(QPalette::Window));
    const QRect trailingColumn(narrow - 30, 0, 30, wrapped);
    EXPECT_TRUE(hasColour(image, trailingColumn.adjusted(0, 0, 0, -(wrapped - oneLine)), secondary));
    EXPECT_FALSE(hasColour(image, trailingColumn.adjusted(0, oneLine, 0, 0), secondary));
}

TEST(TimeRowsTest, aRecordingVisitDrawsBothTextsInTheSecondaryTextColour) {
    const QPalette palette = boardPalette(Appearance::dark);
    const VisitRow running(u"11:00 AM–now"_qs, u"Recording"_qs, true);
    EXPECT_EQ(running.spanColor(palette), PaneColor::secondaryText.resolve(palette));
    EXPECT_EQ(running.trailingColor(palette), PaneColor::secondaryText.resolve(palette));
    // The literal pins the resolved dark value. The two checks above compare with the same palette
    // lookup and would follow any change to it.
    EXPECT_EQ(running.spanColor(palette), QColor(u"#B2ACA2"_qs));
    const VisitRow ended(u"9:15 AM–10:00 AM"_qs, u"45m"_qs, false);
    EXPECT_EQ(ended.spanColor(palette), palette.color(QPalette::WindowText));
    EXPECT_EQ(ended.trailingColor(palette), fadedText(palette, TextFade::half));
    EXPECT_EQ(ended.accessibleName(), u"9:15 AM–10:00 AM, 45m"_qs);

    // The span starts under the day's title, 19 points in.
    const QImage image = painted(ended, VisitRow::height(), palette);
    // The searched strip ends one column short of the indent, which leaves room for a soft glyph
    // edge just before it.
    EXPECT_FALSE(
        hasColour(image, QRect(0, 0, scaledPixels(19) - 1, image.height()), palette.color(QPalette::WindowText)));
    EXPECT_TRUE(hasColour(image, QRect(scaledPixels(19), 0, 40, image.height()), palette.color(QPalette::WindowText)));
}

// ---- Screenshots: the rows as the Time pane stacks them, a divider under each.

using AnyRow = std::variant<SessionRow, DayRow, VisitRow>;

// Stacks rows of mixed kinds in one widget. Its size is fixed in the constructor from the same
// heights that paintEvent() uses, so both have to change together or the last rows are cut off.
class RowsPreview : public QWidget {
public:
    explicit RowsPreview(QList<AnyRow> rows)
        : m_rows(std::move(rows)) {
        // 360 plus 12 on each side gives 384. The height likewise starts at 24 and grows by each
        // row's height plus one pixel for its divider.
        setFixedWidth(rowWidth + 2 * margin);
        int height = 2 * margin;
        for (const AnyRow& row : m_rows)
            height += heightOf(row) + 1;
        setFixedHeight(height);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), PaneColor::background.resolve(palette()));
        int y = margin;
        for (const AnyRow& row : m_rows) {
            const QRect rect(margin, y, rowWidth, heightOf(row));
            // The row types are used here without a common base: the generic lambda is compiled
            // for each of them, so a type added to the variant needs a paint() taking these
            // arguments.
            std::visit([&](const auto& r) { r.paint(painter, rect, palette()); }, row);
            y += rect.height();
            painter.fillRect(QRect(margin, y, rowWidth, 1), PaneColor::divider.resolve(palette()));
            // Steps over the divider, matching the extra pixel counted in the constructor.
            y += 1;
        }
    }

private:
    static constexpr int margin = 12;
    static int heightOf(const AnyRow& row) {
        // A day's height depends on the width because its title may wrap, whereas the other two
        // kinds have one fixed height. A new kind of row would fall through to the visit height.
        if (const DayRow* day = std::get_if<DayRow>(&row))
            return day->height(rowWidth);
        return std::holds_alternative<SessionRow>(row) ? SessionRow::height() : VisitRow::height();
    }
    QList<AnyRow> m_rows;
};

void screenshot(const QString& name, const QList<AnyRow>& rows) {
    inBothLooks([&](Appearance look) {
        // A new preview is made for each look, so no widget state carries over from one to the
        // other. The name of the look ends the file name and keeps the two images apart.
        RowsPreview preview(rows);
        saveScreenshot(preview.grab(), u"time-rows-"_qs + name + u'-' + lookName(look));
    });
}

TEST(TimeRowsTest, screenshotsOfFocusRowsAndOfAFoldedAndAnUnfoldedDay) {
    screenshot(u"focus"_qs,
               {
                   SessionRow(session("r", "2026-03-05T08:00:00Z", std::nullopt), texts()),
                   SessionRow(session("o", "2026-03-04T13:00:00Z", "2026-03-04T13:25:00Z", Mood::ok), texts()),
                   SessionRow(session("d", "2026-03-04T08:15:00Z", "2026-03-04T10:20:00Z", Mood::deep), texts()),
                   SessionRow(session("p", "2026-03-03T16:00:00Z", "2026-03-03T16:45:00Z"), texts()),
                   SessionRow(session("b", "2026-03-03T09:00:00Z", "2026-03-03T08:00:00Z"), texts()),
               });
    // Two visits fall on March 4, one of them without an end, and one on March 3. The open visit
    // makes its day recording, which gives the unfolded day; the other stays folded.
    const QList<TimeSession> visits{
        TimeSession(u"v1"_qs, u"C"_qs, at("2026-03-04T08:15:00Z"), at("2026-03-04T09:00:00Z"), Source::automatic),
        TimeSession(u"v2"_qs, u"C"_qs, at("2026-03-04T10:00:00Z"), std::nullopt, Source::automatic),
        TimeSession(u"v3"_qs, u"C"_qs, at("2026-03-03T14:02:00Z"), at("2026-03-03T16:40:00Z"), Source::automatic),
    };
    const SessionList::Labels labels(berlin(), u"en_US"_qs);
    QList<AnyRow> rows;
    for (const SessionList::Row& row : SessionList::rows(visits, berlin())) {
        // Dereferenced unchecked, so these visits must produce nothing but day rows.
        const SessionList::Day& day = *row.day();
        const bool open = day.isRecording();
        rows.append(DayRow(SessionList::dayTitle(day, labels),
                           day.isRecording() ? u"Recording"_qs : durationText(double(day.totalSeconds())),
                           day.isRecording(), open, {}));
        // The visits follow their day directly as rows of their own, since a day row paints just
        // its heading.
        if (open) {
            for (const TimeSession& visit : day.visits)
                rows.append(VisitRow(SessionList::span(visit.startedAt, visit.endedAt, labels),
                                     SessionList::trailing(visit), visit.isOpen()));
        }
    }
    screenshot(u"days"_qs, rows);
}

} // namespace
} // namespace tolvan::test
