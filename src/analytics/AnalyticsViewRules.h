#pragma once

#include "analytics/AnalyticsModel.h"
#include "analytics/AnalyticsSnapshot.h"
#include "look/ThemeColor.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace tolvan {

// What the analytics window's sections show, as plain values the widgets only draw.
namespace AnalyticsViewRules {

// The section colours.
constexpr DynamicColor secondaryText = ThemeColor::secondaryText;
constexpr DynamicColor text = ThemeColor::text;
constexpr DynamicColor unratedName{u"#CFC9BE", u"#4A463F"};

// "—" for no seconds, "<1m" for no whole minute, else the duration of the minutes ("1h 30m").
QString minutesText(qint64 seconds, qint64 minutes);
// The colour text to draw a stored colour in: in the dark scheme a light palette colour's dark partner; none when the
// text is no colour (drawn in the secondary colour).
std::optional<QString> seriesColorHex(const QString& hex, bool dark);
// A chart's series colours in series order; a series without one is "#8E8E93".
QStringList seriesColorTexts(const QStringList& seriesNames, const QHash<QString, QString>& colors);

// One row of a list section: a mark, a name, a caption after it, a percentage and a duration at the trailing edge,
// and the accessible name that reads the row as one.
struct ListRow {
    QString name;
    QString caption;                     // after the name, in the caption font ("(3 more)", a project name)
    std::optional<QString> percent;      // "40%"
    QString trailing;                    // the duration, or "29 days"
    bool trailingWarns = false;          // orange (a card waiting 30 days or more)
    std::optional<QString> markColorHex; // a dot of this colour (projects)
    QString accessibleName;
    bool operator==(const ListRow&) const = default;
};

// "12 days" etc. for the stuck cards.
QList<ListRow> stuckRows(const QList<StuckCard>& stuck);
QList<ListRow> projectRows(const AnalyticsSnapshot& snapshot, bool dark);
// "1h 31m = 1h 31m": the rows' minutes against the total's.
QString totalLine(const AnalyticsSnapshot& snapshot, qint64 rowMinutes);
std::optional<QString> projectCaption(const AnalyticsSnapshot& snapshot);
// The two rows of the recording split: Focus, then on desktop.
QList<AnalyticsSnapshot::RecordingRow> recordingRows(const AnalyticsSnapshot& snapshot);
QList<ListRow> recordingListRows(const AnalyticsSnapshot& snapshot);

// The mood ladder.
struct MoodRung {
    QString emoji;
    QString chip; // "1" … "5", "—"
    QString name;
    DynamicColor nameColor;
    DynamicColor chipText;
    DynamicColor chipBackground;
    std::optional<QString> percent;
    QString duration;
    QString accessibleName;
    bool operator==(const MoodRung&) const = default;
};
QList<MoodRung> moodRungs(const AnalyticsSnapshot& snapshot);
QString moodFooterLabel(const AnalyticsSnapshot& snapshot);
std::optional<QString> moodFooterPercent(const AnalyticsSnapshot& snapshot);
QString moodFooterDuration(const AnalyticsSnapshot& snapshot);
std::optional<QString> moodCaption(const AnalyticsSnapshot& snapshot);

// The session endings.
struct EndingLine {
    QString symbol;
    QString title;
    QString explanation;
    QString duration;
    QString accessibleName;
    bool operator==(const EndingLine&) const = default;
};
QString endingsSubtitle(const AnalyticsSnapshot& snapshot);
// The sentence shown instead of the rows: nothing tracked, or nothing started with a target.
std::optional<QString> endingsNotice(const AnalyticsSnapshot& snapshot);
QList<EndingLine> endingLines(const AnalyticsSnapshot& snapshot);
QString endingsCheckLine(const AnalyticsSnapshot& snapshot);
// The lines under the endings (the unrated block); empty when there is no Focus time.
QStringList unratedLines(const AnalyticsSnapshot& snapshot);

// "2m running on Report — not in the total above"; none when nothing runs.
std::optional<QString> runningLineText(const AnalyticsSnapshot& snapshot);

QString weeklySubtitle(const AnalyticsSnapshot& snapshot);
// Whether a chart with these series shows its legend: whenever it has any, so a chart of one project says which.
bool weeklyLegendShown(const QStringList& seriesNames);
// A category's label under a bar as it is drawn: a span of dates ("Nov 29 – Dec 5") on two lines, broken after its
// dash, so that a narrow bar's label is not cut short; any other text as it is.
QString chartCategoryLabel(const QString& category);

// One item of a filter picker.
struct PickerItem {
    QString title;
    bool separatorAfter = false;
    bool operator==(const PickerItem&) const = default;
};
QList<PickerItem> projectPickerItems(const AnalyticsModel& model);
QList<PickerItem> tagPickerItems(const AnalyticsModel& model);
QList<PickerItem> cardPickerItems(const AnalyticsModel& model);
// The position of the model's filter among the picker's items (0: the first item).
int projectPickerIndex(const AnalyticsModel& model);
int tagPickerIndex(const AnalyticsModel& model);
int cardPickerIndex(const AnalyticsModel& model);
// What choosing an item does: true when it changed the model's filter (and applied the filters).
bool chooseProject(AnalyticsModel& model, int index);
bool chooseTag(AnalyticsModel& model, int index);
bool chooseCard(AnalyticsModel& model, int index);

// Whether the recording split (and its divider) is on the page.
bool showsRecordingSplit(const AnalyticsSnapshot& snapshot);

} // namespace AnalyticsViewRules

} // namespace tolvan
