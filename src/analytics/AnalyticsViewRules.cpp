/*
 * Turns the figures of an analytics snapshot, and the filter options of the analytics model, into
 * the finished texts, colors and rows that a view displays. The snapshot functions only read their
 * argument and keep no state, so the same snapshot gives the same texts. They take minutes and
 * shares as already computed and decide only on wording, placeholders and what to leave out. The
 * picker functions share one index scheme, with item 0 for "no filter" and the options from 1 on.
 * The choose functions alone change something: they set a filter on the model and then have it
 * applied.
 */
#include "analytics/AnalyticsViewRules.h"

#include "base/DurationText.h"
#include "base/HexColor.h"
#include "store/ProjectPalette.h"

namespace tolvan::AnalyticsViewRules {

namespace {

QString percentText(qint64 percent) {
    return QString::number(percent) + QLatin1Char('%');
}

// The accessible name of a row read as one: its texts joined with ", ".
QString joined(const QStringList& parts) {
    QStringList kept;
    for (const QString& part : parts) {
        // Empty texts are dropped, so a row without a caption doesn't read as "name, , duration".
        if (!part.isEmpty())
            kept.append(part);
    }
    return kept.join(QStringLiteral(", "));
}

// "—" without Focus time, "<1m" without a whole minute, else the duration of the minutes.
QString focusMinutesText(qint64 focusSeconds, qint64 minutes) {
    if (focusSeconds == 0)
        return QStringLiteral("\u2014");
    if (minutes == 0)
        return QStringLiteral("<1m");
    return durationText(double(minutes * 60));
}

} // namespace

// The seconds decide whether there is any time at all, and the minutes only how it is written: 0
// seconds gives the dash whatever the minutes say, 40 seconds with 0 minutes gives "<1m". The
// minutes come in separately because they are display values fitted elsewhere, so they must not be
// recomputed from the seconds here. durationText takes seconds, hence the factor 60.
QString minutesText(qint64 seconds, qint64 minutes) {
    if (seconds == 0)
        return QStringLiteral("\u2014");
    if (minutes == 0)
        return QStringLiteral("<1m");
    return durationText(double(minutes * 60));
}

// The check runs on the text that will be used, after the dark variant is taken. A color that
// doesn't parse gives no value, so the caller has to cope with a row without a mark color.
std::optional<QString> seriesColorHex(const QString& hex, bool dark) {
    const QString text = dark ? ProjectPalette::darkVariant(hex) : hex;
    if (!parseHexColor(text))
        return std::nullopt;
    return text;
}

// Gives one color per name in the order of the names, so the two lists can be matched by position.
// A name without an entry gets the gray instead of being skipped, which would shift every later
// color.
QStringList seriesColorTexts(const QStringList& seriesNames, const QHash<QString, QString>& colors) {
    QStringList texts;
    for (const QString& name : seriesNames)
        texts.append(colors.value(name, QStringLiteral("#8E8E93")));
    return texts;
}

QList<ListRow> stuckRows(const QList<StuckCard>& stuck) {
    QList<ListRow> rows;
    for (const StuckCard& card : stuck) {
        ListRow row;
        row.name = card.card.displayName;
        row.caption = card.projectName.value_or(QString());
        row.trailing = QString::number(card.days) + QStringLiteral(" days");
        // The limit is inclusive: 29 days doesn't warn, 30 days does.
        row.trailingWarns = card.days >= 30;
        row.accessibleName = joined({row.name, row.caption, row.trailing});
        rows.append(row);
    }
    return rows;
}

// Keeps the order of the snapshot's rows. Only the "Other" row has a caption, such as "(3 more)"
// for three folded keys, and a row without a share leaves its percent unset rather than showing
// 0%.
QList<ListRow> projectRows(const AnalyticsSnapshot& snapshot, bool dark) {
    QList<ListRow> rows;
    for (const AnalyticsSnapshot::Row& source : snapshot.projectRows) {
        ListRow row;
        row.name = source.name;
        if (source.kind == AnalyticsSnapshot::Row::Kind::other)
            row.caption = QStringLiteral("(%1 more)").arg(source.otherCount);
        if (source.sharePercent)
            row.percent = percentText(*source.sharePercent);
        row.trailing = minutesText(source.seconds, source.displayMinutes);
        row.markColorHex = seriesColorHex(source.colorHex, dark);
        row.accessibleName = joined({row.name, row.caption, row.trailing, row.percent.value_or(QString())});
        rows.append(row);
    }
    return rows;
}

// Sets the minutes summed over the rows (rowMinutes, from the caller) against the snapshot's own
// total. Both sides test the same totalSeconds, so they turn into the dash together.
QString totalLine(const AnalyticsSnapshot& snapshot, qint64 rowMinutes) {
    return minutesText(snapshot.totalSeconds, rowMinutes) + QStringLiteral(" = ") +
           minutesText(snapshot.totalSeconds, snapshot.totalDisplayMinutes);
}

// No caption once percentages are shown, and none for an empty range, where there are no durations
// to explain.
std::optional<QString> projectCaption(const AnalyticsSnapshot& snapshot) {
    if (snapshot.percentagesAllowed || snapshot.totalSeconds < 1)
        return std::nullopt;
    return QStringLiteral("Percentages start at five sessions and an hour of tracked time. Until then these are "
                          "durations only.");
}

QList<AnalyticsSnapshot::RecordingRow> recordingRows(const AnalyticsSnapshot& snapshot) {
    using Kind = AnalyticsSnapshot::RecordingKind;
    // On-desktop minutes are the remainder, not a rounding of their own seconds, so the two rows
    // always add up to the total: with 100 total and 61 Focus minutes the second row gets 39.
    return {{Kind::focus, snapshot.focusSeconds, snapshot.focusDisplayMinutes},
            {Kind::onDesktop, snapshot.onDesktopSeconds, snapshot.totalDisplayMinutes - snapshot.focusDisplayMinutes}};
}

QList<ListRow> recordingListRows(const AnalyticsSnapshot& snapshot) {
    QList<ListRow> rows;
    for (const auto& source : recordingRows(snapshot)) {
        ListRow row;
        row.name = source.kind == AnalyticsSnapshot::RecordingKind::focus ? QStringLiteral("Focus")
                                                                          : QStringLiteral("On desktop");
        row.trailing = minutesText(source.seconds, source.displayMinutes);
        row.accessibleName = joined({row.name, row.trailing});
        rows.append(row);
    }
    return rows;
}

// Gives one rung per mood row, in the snapshot's order, pairing the row's figures with the fixed
// look of its slot.
QList<MoodRung> moodRungs(const AnalyticsSnapshot& snapshot) {
    struct Look {
        const char* emoji;
        const char* chip;
        const char* name;
        DynamicColor chipText;
        DynamicColor chipBackground;
    };
    // Indexed by MoodSlot::index, so the entries must stay in ladder order with the unrated slot's
    // look where its index points. A new slot needs an entry here, or the lookup below reads past
    // the end.
    static const Look looks[6] = {
        {"\U0001F603", "1", "Deep", {u"#57C257", u"#0A6E0A"}, {u"#20331A", u"#DEEFDE"}},
        {"\U0001F642", "2", "Focused", {u"#6DC5A7", u"#0A7A52"}, {u"#24382C", u"#E1F5EE"}},
        {"\U0001F610", "3", "OK", {u"#D6AD5C", u"#8A5E00"}, {u"#40341A", u"#FDF3DE"}},
        {"\U0001F615", "4", "Scattered", {u"#DF9A83", u"#B93805"}, {u"#432C20", u"#FCEBE5"}},
        {"\U0001F61E", "5", "Interrupted", {u"#E09E9E", u"#C21716"}, {u"#452F2B", u"#FBE7E7"}},
        {"\u25CC", "\u2014", "Unrated", {u"#CFC9BE", u"#4A463F"}, {u"#34312C", u"#EEEDEB"}},
    };
    QList<MoodRung> rungs;
    for (const auto& row : snapshot.moodRows) {
        const Look& look = looks[row.slot.index()];
        MoodRung rung;
        rung.emoji = QString::fromUtf8(look.emoji);
        rung.chip = QString::fromUtf8(look.chip);
        rung.name = QString::fromUtf8(look.name);
        rung.nameColor = row.slot.isUnrated() ? unratedName : text;
        rung.chipText = look.chipText;
        rung.chipBackground = look.chipBackground;
        if (row.sharePercent)
            rung.percent = percentText(*row.sharePercent);
        rung.duration = minutesText(row.seconds, row.displayMinutes);
        // The emoji and the chip are left out, since the name already says the same in words.
        rung.accessibleName = joined({rung.name, rung.duration, rung.percent.value_or(QString())});
        rungs.append(rung);
    }
    return rungs;
}

// Without on-desktop time the Focus time is the whole tracked time, so the broader wording holds.
// From one on-desktop second on, the label has to narrow to Focus.
QString moodFooterLabel(const AnalyticsSnapshot& snapshot) {
    return snapshot.onDesktopSeconds < 1 ? QStringLiteral("All tracked time") : QStringLiteral("All Focus time");
}

std::optional<QString> moodFooterPercent(const AnalyticsSnapshot& snapshot) {
    if (!snapshot.focusPercentagesAllowed)
        return std::nullopt;
    // A constant, because the mood rows divide up exactly the Focus time that this footer stands
    // for.
    return QStringLiteral("100%");
}

QString moodFooterDuration(const AnalyticsSnapshot& snapshot) {
    return focusMinutesText(snapshot.focusSeconds, snapshot.focusDisplayMinutes);
}

// Differs from projectCaption in two ways: it follows the Focus threshold, and it also appears
// when nothing was tracked. The wording names Focus only when on-desktop time makes the two totals
// differ.
std::optional<QString> moodCaption(const AnalyticsSnapshot& snapshot) {
    if (snapshot.focusPercentagesAllowed)
        return std::nullopt;
    if (snapshot.onDesktopSeconds < 1)
        return QStringLiteral("Percentages start at five sessions and an hour of tracked time. Until then these are "
                              "durations only.");
    return QStringLiteral("Percentages start at five Focus sessions and an hour of Focus time. Until then these are "
                          "durations only.");
}

QString endingsSubtitle(const AnalyticsSnapshot& snapshot) {
    return snapshot.onDesktopSeconds < 1
               ? QStringLiteral("The same time as the section above, cut by how the session ended.")
               : QStringLiteral("Focus time, cut by how the session ended.");
}

// The empty range is tested first and on the total. A range with on-desktop time only passes that
// test but has all three endings at zero, as they count Focus time; the noTarget > 0 condition
// then keeps the second notice from appearing.
std::optional<QString> endingsNotice(const AnalyticsSnapshot& snapshot) {
    if (snapshot.totalSeconds == 0)
        return QStringLiteral("Nothing tracked yet.");
    if (snapshot.endings.ranToTarget == 0 && snapshot.endings.stoppedShort == 0 && snapshot.endings.noTarget > 0)
        return QStringLiteral("Nothing in this range was started with a target, so there is nothing to compare "
                              "against.");
    return std::nullopt;
}

QList<EndingLine> endingLines(const AnalyticsSnapshot& snapshot) {
    using Kind = AnalyticsSnapshot::EndingRow::Kind;
    QList<EndingLine> lines;
    for (const auto& row : snapshot.endingRows()) {
        EndingLine line;
        // Each case sets the fixed texts and leaves the last two members empty; the duration and
        // the accessible name are filled in after the switch, since they are built alike for all
        // kinds.
        switch (row.kind) {
        case Kind::ranToTarget:
            line = {QStringLiteral("\u2713"),
                    QStringLiteral("Ran to or past the target"),
                    QStringLiteral("Measured against the target the timer was started with."),
                    {},
                    {}};
            break;
        case Kind::stoppedShort:
            line = {QStringLiteral("\u2212"),
                    QStringLiteral("Stopped short of the target"),
                    QStringLiteral("Counted in full. Stopping early does not discard the time."),
                    {},
                    {}};
            break;
        case Kind::noTarget:
            line = {QStringLiteral("\u221E"),
                    QStringLiteral("No target set"),
                    QStringLiteral("Typed in by hand, or from before targets existed."),
                    {},
                    {}};
            break;
        }
        line.duration = minutesText(row.seconds, row.displayMinutes);
        line.accessibleName = joined({line.title, line.explanation, line.duration});
        lines.append(line);
    }
    return lines;
}

// Adds the minutes of the ending rows and shows them beside the Focus minutes, so a reader can see
// that the cut by ending loses nothing. Without Focus time both sides are the dash.
QString endingsCheckLine(const AnalyticsSnapshot& snapshot) {
    qint64 sum = 0;
    for (const auto& row : snapshot.endingRows())
        sum += row.displayMinutes;
    return focusMinutesText(snapshot.focusSeconds, sum) + QStringLiteral(" = ") +
           focusMinutesText(snapshot.focusSeconds, snapshot.focusDisplayMinutes) +
           QStringLiteral(" \u2014 the same range, cut by ending");
}

// No lines without Focus time, one line when everything is rated, otherwise two or three: the
// amount, the explanation and, from one second on, the part that ran past its target. The amounts
// are written from raw seconds, not from display minutes, so they don't go through the "<1m"
// placeholder.
QStringList unratedLines(const AnalyticsSnapshot& snapshot) {
    if (snapshot.focusSeconds < 1)
        return {};
    if (snapshot.unratedSeconds == 0)
        return {QStringLiteral("Every session in this range has a mood.")};
    QStringList lines;
    const QString unrated = durationText(double(snapshot.unratedSeconds));
    // Both conditions are needed: the first is the threshold for showing percentages, the second
    // guards the dereference.
    if (snapshot.focusPercentagesAllowed && snapshot.unratedSharePercent)
        lines.append(unrated + QStringLiteral(" \u2014 ") + QString::number(*snapshot.unratedSharePercent) +
                     QStringLiteral("% of Focus time \u2014 carries no mood."));
    else
        lines.append(unrated + QStringLiteral(" carries no mood."));
    lines.append(QStringLiteral("Tolvan records whether a session was rated, not why it wasn't. There is no column "
                                "for that, so any breakdown of the reasons here would be invented. Any past session "
                                "can be rated later from the Sessions list on its card."));
    if (snapshot.completedPastTargetUnratedSeconds >= 1)
        lines.append(durationText(double(snapshot.completedPastTargetUnratedSeconds)) +
                     QStringLiteral(" of this ran past its target and still carries no mood."));
    return lines;
}

// The running time is worded apart from the total because the snapshot's sums don't include it.
// Less than a whole second gives no line.
std::optional<QString> runningLineText(const AnalyticsSnapshot& snapshot) {
    if (!snapshot.running || snapshot.running->seconds <= 0)
        return std::nullopt;
    const bool focus = snapshot.running->kind == AnalyticsSnapshot::RecordingKind::focus;
    return durationText(double(snapshot.running->seconds)) +
           (focus ? QStringLiteral(" running on ") : QStringLiteral(" on desktop for ")) + snapshot.running->cardName +
           QStringLiteral(" \u2014 not in the total above");
}

QString weeklySubtitle(const AnalyticsSnapshot& snapshot) {
    QString subtitle =
        QStringLiteral("Last eight weeks. Sessions spanning a week boundary are split between the weeks.");
    if (snapshot.weeklyChartIncludesOnDesktopTime)
        subtitle += QStringLiteral(" Includes on-desktop time.");
    return subtitle;
}

bool weeklyLegendShown(const QStringList& seriesNames) {
    return !seriesNames.isEmpty();
}

// Breaks a range label into two lines after its first en dash: in "Mar 3 – Mar 9" the dash is at
// 6, the space at 7 is skipped, and the result is "Mar 3 –", a line break, "Mar 9". A label
// without a dash, or with nothing but spaces after it, comes back unchanged.
QString chartCategoryLabel(const QString& category) {
    const qsizetype dash = category.indexOf(u'\u2013');
    if (dash < 0)
        return category;
    qsizetype rest = dash + 1;
    while (rest < category.size() && category.at(rest).isSpace())
        ++rest;
    if (rest == category.size())
        return category;
    return category.left(dash + 1) + u'\n' + category.mid(rest);
}

QList<PickerItem> projectPickerItems(const AnalyticsModel& model) {
    QList<PickerItem> items{{QStringLiteral("All Projects"), true}};
    for (const auto& option : model.projectOptions())
        items.append({option.name, false});
    return items;
}

namespace {

// The item for "no filter" comes first, which puts option i at index i + 1; optionIndex and
// optionAt depend on that shift. The first item's flag is set only when options follow it.
QList<PickerItem> optionItems(const QString& first, const QList<FilterOption>& options) {
    QList<PickerItem> items{{first, !options.isEmpty()}};
    for (const auto& option : options)
        items.append({option.name, false});
    return items;
}

// Also gives 0 for a filter whose id isn't among the options, so the picker then shows the "All"
// item although the model still holds that filter.
int optionIndex(const std::optional<QString>& filter, const QList<FilterOption>& options) {
    if (!filter)
        return 0;
    for (qsizetype i = 0; i < options.size(); ++i) {
        if (options[i].id == *filter)
            return int(i + 1);
    }
    return 0;
}

// The inverse of optionIndex. Index 0 and any index out of range, such as the -1 of a picker
// without a selection, mean no filter.
std::optional<QString> optionAt(int index, const QList<FilterOption>& options) {
    if (index <= 0 || index > options.size())
        return std::nullopt;
    return options[index - 1].id;
}

} // namespace

QList<PickerItem> tagPickerItems(const AnalyticsModel& model) {
    return optionItems(QStringLiteral("All Tags"), model.tagOptions());
}

QList<PickerItem> cardPickerItems(const AnalyticsModel& model) {
    return optionItems(QStringLiteral("All Cards"), model.cardOptions());
}

// Compares whole ProjectFilter values instead of ids, as this filter has its own any() value
// rather than an empty optional.
int projectPickerIndex(const AnalyticsModel& model) {
    for (qsizetype i = 0; i < model.projectOptions().size(); ++i) {
        if (model.projectOptions()[i].filter == model.projectFilter())
            return int(i + 1);
    }
    return 0;
}

int tagPickerIndex(const AnalyticsModel& model) {
    return optionIndex(model.tagFilter(), model.tagOptions());
}

int cardPickerIndex(const AnalyticsModel& model) {
    return optionIndex(model.cardFilter(), model.cardOptions());
}

// Returns whether the filter changed. Choosing the current one again returns early, so the filters
// aren't applied for nothing. Otherwise the filter must be set before applyFilters, which works on
// what the model holds.
bool chooseProject(AnalyticsModel& model, int index) {
    const ProjectFilter chosen = index >= 1 && index <= model.projectOptions().size()
                                     ? model.projectOptions()[index - 1].filter
                                     : ProjectFilter::any();
    if (chosen == model.projectFilter())
        return false;
    model.setProjectFilter(chosen);
    model.applyFilters();
    return true;
}

bool chooseTag(AnalyticsModel& model, int index) {
    const auto chosen = optionAt(index, model.tagOptions());
    // Compares with the model's filter, not with the picker's index: when the filter's option is
    // gone the picker shows 0, yet choosing item 0 still differs from the filter and clears it.
    if (chosen == model.tagFilter())
        return false;
    model.setTagFilter(chosen);
    model.applyFilters();
    return true;
}

bool chooseCard(AnalyticsModel& model, int index) {
    const auto chosen = optionAt(index, model.cardOptions());
    if (chosen == model.cardFilter())
        return false;
    model.setCardFilter(chosen);
    model.applyFilters();
    return true;
}

// Uses the same one-second limit as the mood and endings texts, so the split appears exactly when
// those switch to their Focus wording.
bool showsRecordingSplit(const AnalyticsSnapshot& snapshot) {
    return snapshot.onDesktopSeconds >= 1;
}

} // namespace tolvan::AnalyticsViewRules
