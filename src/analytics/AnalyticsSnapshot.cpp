/*
 * Adds sessions up into sums per card and over all cards, and turns the totals into rows, shares,
 * labels and rounded minutes. build() starts from raw sessions and goes through
 * AnalyticsSums::of() and AnalyticsTotals; a caller that has totals already enters at the last
 * assemble(). Both ways end there, so the same rules apply to both. Ended sessions make up the
 * sums, while running ones are kept apart and appear only in the running line.
 */
#include "analytics/AnalyticsSnapshot.h"

#include <algorithm>

namespace tolvan {

namespace {

// Shared by the rows that have no project to take a color from: unknown projects, "Other" and "No
// Project".
const QString unknownColor = QStringLiteral("#8E8E93");
// Sets how far back AnalyticsSums::of() looks for on-desktop time, whatever range is chosen.
constexpr int weeklyChartWeeks = 8;

} // namespace

// Adds an ending of one second to an empty tally only to see which field it lands in. The real
// seconds go to the other overload, so a session clipped to 0 seconds is still classed correctly.
void SessionSums::add(const TimeSession& session, qint64 clippedSeconds) {
    StatsAggregation::Endings ending;
    StatsAggregation::addEnding(ending, session, 1);
    add(StatsAggregation::isOnDesktop(session), MoodSlot::of(session).index(),
        ending.ranToTarget    ? Ending::ranToTarget
        : ending.stoppedShort ? Ending::stoppedShort
                              : Ending::noTarget,
        clippedSeconds);
}

// moodSlot indexes an array of six, so it must lie between 0 and 5.
void SessionSums::add(bool onDesktop, int moodSlot, Ending ending, qint64 clippedSeconds) {
    seconds += clippedSeconds;
    count += 1;
    // On-desktop time counts in the overall sums only, so the moods and endings describe focus
    // sessions alone. With 600 seconds on the desktop and 300 of focus, seconds is 900 and
    // focusSeconds 300.
    if (onDesktop)
        return;
    focusSeconds += clippedSeconds;
    focusCount += 1;
    focusSecondsByMood[size_t(moodSlot)] += clippedSeconds;
    switch (ending) {
    case Ending::ranToTarget:
        endings.ranToTarget += clippedSeconds;
        // Reached its target (of at least a second, as a positive whole target is) without a mood.
        if (moodSlot == 5)
            completedPastTargetUnratedSeconds += clippedSeconds;
        break;
    case Ending::stoppedShort:
        endings.stoppedShort += clippedSeconds;
        break;
    case Ending::noTarget:
        endings.noTarget += clippedSeconds;
        break;
    }
}

// Has to cover each field of the sums: one that is added to the type but not here would be missing
// from the totals over several cards.
SessionSums& SessionSums::operator+=(const SessionSums& other) {
    seconds += other.seconds;
    count += other.count;
    focusSeconds += other.focusSeconds;
    focusCount += other.focusCount;
    for (size_t i = 0; i < focusSecondsByMood.size(); ++i)
        focusSecondsByMood[i] += other.focusSecondsByMood[i];
    endings.ranToTarget += other.endings.ranToTarget;
    endings.stoppedShort += other.endings.stoppedShort;
    endings.noTarget += other.endings.noTarget;
    completedPastTargetUnratedSeconds += other.completedPastTargetUnratedSeconds;
    return *this;
}

// Makes one pass over the sessions. The interval limits only the range sums; the earliest start
// and the recent on-desktop seconds are worked out without it.
AnalyticsSums AnalyticsSums::of(const QList<TimeSession>& sessions, const std::optional<DateInterval>& interval,
                                const QDateTime& now, const Calendar& calendar) {
    AnalyticsSums sums;
    QHash<QString, qsizetype> position;
    const auto cutoff = TimeAggregation::cutoffWeekStart(now, weeklyChartWeeks, calendar);
    for (const TimeSession& session : sessions) {
        if (!session.endedAt) {
            sums.running.append(session);
            continue;
        }
        // Maps a card to its position in byCard, which keeps the cards in the order they first
        // appear. A position stays valid when the list grows, whereas a reference to an element
        // might not, so the reference is taken after the append.
        auto known = position.find(session.cardID);
        if (known == position.end()) {
            known = position.insert(session.cardID, sums.byCard.size());
            sums.byCard.append({session.cardID, CardSums{}});
        }
        CardSums& card = sums.byCard[*known].second;
        // Done before clipping, so that a session outside the interval still counts towards the
        // earliest start, from which the range label is made.
        if (!card.earliestEndedStart || session.startedAt < *card.earliestEndedStart)
            card.earliestEndedStart = session.startedAt;
        // A session for which clipping gives no value adds neither seconds nor a count to the
        // range.
        if (const auto seconds = TimeAggregation::clippedSeconds(session, interval))
            card.range.add(session, *seconds);
        // The test of the end spares older sessions the slicing. A session can still begin before
        // the cutoff, so its slices are tested too: with two hours before the cutoff and one
        // after, 3600 seconds are added.
        if (cutoff && StatsAggregation::isOnDesktop(session) && *session.endedAt >= *cutoff) {
            for (const WeekSlice& slice : TimeAggregation::weekSlices(session.startedAt, *session.endedAt, calendar)) {
                if (slice.weekStart >= *cutoff)
                    card.recentOnDesktopSeconds += slice.seconds;
            }
        }
    }
    return sums;
}

AnalyticsSnapshot::RowNames AnalyticsSnapshot::RowNames::projects() {
    return {QStringLiteral("Unknown project"), QStringLiteral("No Project"), QStringLiteral("Other")};
}

// An id without a known project is named like no project at all here, whereas projects() tells the
// two apart.
AnalyticsSnapshot::RowNames AnalyticsSnapshot::RowNames::weeklySeries() {
    return {QStringLiteral("No Project"), QStringLiteral("No Project"), QStringLiteral("Other")};
}

AnalyticsSnapshot AnalyticsSnapshot::build(const Inputs& inputs, StatsRange range, const QDateTime& now,
                                           const Calendar& calendar, const StatsDateLabels& labels) {
    const AnalyticsSums sums = AnalyticsSums::of(inputs.sessions, statsInterval(range, now, calendar), now, calendar);
    return assemble(sums, inputs.projectByCard, inputs.projectsByID, inputs.cardNamesByID, range, now, calendar,
                    labels);
}

// The sums may be one card's or already those of a whole project, since everything here can be
// added up in parts.
void AnalyticsTotals::add(const CardSums& card, const std::optional<QString>& projectID) {
    sums += card.range;
    // Tests the count and not the seconds: a project whose sessions clip to 0 seconds keeps its
    // entry, while one without sessions in the range gets none.
    if (card.range.count > 0)
        projectSeconds[projectID] += card.range.seconds;
    if (card.earliestEndedStart && (!earliestEndedStart || *card.earliestEndedStart < *earliestEndedStart))
        earliestEndedStart = card.earliestEndedStart;
    recentOnDesktop = recentOnDesktop || card.recentOnDesktopSeconds > 0;
}

// Brings sums per card to totals per project. A card missing from projectByCard yields no project,
// so its time is still counted, under the entry without a key.
AnalyticsSnapshot AnalyticsSnapshot::assemble(const AnalyticsSums& sums,
                                              const QHash<QString, std::optional<QString>>& projectByCard,
                                              const QHash<QString, Project>& projectsByID,
                                              const QHash<QString, QString>& cardNamesByID, StatsRange range,
                                              const QDateTime& now, const Calendar& calendar,
                                              const StatsDateLabels& labels) {
    AnalyticsTotals totals;
    for (const auto& [cardID, card] : sums.byCard)
        totals.add(card, projectByCard.value(cardID));
    return assemble(totals, sums.running, projectsByID, cardNamesByID, range, now, calendar, labels);
}

AnalyticsSnapshot AnalyticsSnapshot::assemble(const AnalyticsTotals& totals, const QList<TimeSession>& running,
                                              const QHash<QString, Project>& projectsByID,
                                              const QHash<QString, QString>& cardNamesByID, StatsRange range,
                                              const QDateTime& now, const Calendar& calendar,
                                              const StatsDateLabels& labels) {
    const SessionSums& total = totals.sums;
    AnalyticsSnapshot snapshot;
    snapshot.range = range;
    snapshot.interval = statsInterval(range, now, calendar);
    snapshot.settledSessionCount = total.count;
    snapshot.totalSeconds = total.seconds;
    snapshot.focusSeconds = total.focusSeconds;
    snapshot.onDesktopSeconds = total.onDesktopSeconds();
    // Shares need at least 5 sessions and 3600 seconds: four sessions of two hours give none, five
    // that add up to one hour do. Focus time has to meet the same limits by itself, as the mood
    // shares are taken from it.
    snapshot.percentagesAllowed = snapshot.settledSessionCount > 4 && snapshot.totalSeconds > 3599;
    snapshot.focusPercentagesAllowed = total.focusCount > 4 && snapshot.focusSeconds > 3599;
    snapshot.projectRows = rows(totals.projectSeconds, RowNames::projects(), snapshot.totalSeconds,
                                snapshot.percentagesAllowed, projectsByID);
    snapshot.moodRows = moodTable(total.focusSecondsByMood, snapshot.focusSeconds, snapshot.focusPercentagesAllowed);
    // Copied from the finished row, so that the unrated figures agree with the mood table.
    for (const MoodRow& row : snapshot.moodRows) {
        if (row.slot.isUnrated()) {
            snapshot.unratedSeconds = row.seconds;
            snapshot.unratedSharePercent = row.sharePercent;
        }
    }
    snapshot.rangeLabel = statsRangeLabel(now, calendar, labels, totals.earliestEndedStart, range);
    snapshot.weeklyChartIncludesOnDesktopTime = totals.recentOnDesktop;
    // Rounds to the nearest minute with halves going up: 89 seconds give 1 and 90 give 2.
    snapshot.totalDisplayMinutes = (snapshot.totalSeconds + 30) / 60;
    snapshot.focusDisplayMinutes = (snapshot.focusSeconds + 30) / 60;
    snapshot.endings = total.endings;
    snapshot.completedPastTargetUnratedSeconds = total.completedPastTargetUnratedSeconds;
    snapshot.running = runningLine(running, cardNamesByID, now);
    return snapshot;
}

// Gives three rows in a fixed order, also for endings without time. The minutes are asked for all
// three together and matched back by the raw value of the kind, so these values have to differ.
QList<AnalyticsSnapshot::EndingRow> AnalyticsSnapshot::endingRows() const {
    using Kind = EndingRow::Kind;
    const std::array<std::pair<Kind, qint64>, 3> seconds{
        std::pair{Kind::ranToTarget, endings.ranToTarget},
        std::pair{Kind::stoppedShort, endings.stoppedShort},
        std::pair{Kind::noTarget, endings.noTarget},
    };
    QList<StatsAggregation::Entry> entries;
    for (const auto& [kind, value] : seconds)
        entries.append({rawValue(kind), value});
    const auto minutes = StatsAggregation::displayMinutes(entries);
    QList<EndingRow> result;
    for (const auto& [kind, value] : seconds)
        result.append(EndingRow{kind, value, minutes.value(rawValue(kind), 0)});
    return result;
}

// Leaves out the entry without a project and sorts by seconds, largest first, with ties by id.
// rows() and rowKeys() both rely on this order to agree on which projects fall into "Other".
QList<std::pair<QString, qint64>> AnalyticsSnapshot::sortedNamedEntries(const SecondsByKey& seconds) {
    QList<std::pair<QString, qint64>> named;
    for (const auto& [key, value] : seconds) {
        if (key)
            named.append({*key, value});
    }
    std::stable_sort(named.begin(), named.end(), [](const auto& a, const auto& b) {
        if (a.second != b.second)
            return a.second > b.second;
        return a.first < b.first;
    });
    return named;
}

// Gives up to eight projects, then "Other" for the remaining ones, then the row without a project.
// The last stays at the end however much time it has, and does not use up one of the eight places.
QList<AnalyticsSnapshot::Row> AnalyticsSnapshot::rows(const SecondsByKey& seconds, const RowNames& names, qint64 total,
                                                      bool percentagesAllowed,
                                                      const QHash<QString, Project>& projects) {
    struct Entry {
        QString key;
        Row row;
    };
    QList<Entry> entries;
    const auto named = sortedNamedEntries(seconds);
    const qsizetype shown = std::min<qsizetype>(8, named.size());
    for (qsizetype i = 0; i < shown; ++i) {
        const auto& [id, value] = named[i];
        Row row;
        row.id = id;
        const auto project = projects.constFind(id);
        row.name = project != projects.constEnd() ? project->name : names.unknown;
        row.colorHex = project != projects.constEnd() ? project->color : unknownColor;
        row.kind = Row::Kind::named;
        row.seconds = value;
        // The prefix keeps a project's key apart from those of the two special rows below,
        // whatever its id is.
        entries.append({QStringLiteral("n") + id, row});
    }
    // With 11 projects the first 8 have rows of their own, otherCount is 3 and the seconds are
    // those of the last three. With exactly 8 there is no such row.
    if (named.size() >= 9) {
        Row row;
        row.id = QStringLiteral("\u00B7 other");
        row.name = names.other;
        row.colorHex = unknownColor;
        row.kind = Row::Kind::other;
        row.otherCount = named.size() - 8;
        for (qsizetype i = 8; i < named.size(); ++i)
            row.seconds += named[i].second;
        entries.append({QStringLiteral("\u0001other"), row});
    }
    // Appears whenever the map has an entry without a project, even one of 0 seconds.
    if (const auto none = seconds.find(std::nullopt); none != seconds.end()) {
        Row row;
        row.id = QStringLiteral("\u00B7 none");
        row.name = names.none;
        row.colorHex = unknownColor;
        row.kind = Row::Kind::none;
        row.seconds = none->second;
        entries.append({QStringLiteral("\u0001none"), row});
    }
    // The minutes and percentages are worked out from all rows at once, "Other" and "No Project"
    // included, and found again by key.
    QList<StatsAggregation::Entry> pairs;
    for (const Entry& entry : entries)
        pairs.append({entry.key, entry.row.seconds});
    const auto minutes = StatsAggregation::displayMinutes(pairs);
    // When shares are not allowed the hash stays empty, and the loop below then leaves each share
    // unset.
    const auto percents = percentagesAllowed ? StatsAggregation::sharePercents(pairs, total) : QHash<QString, qint64>();
    QList<Row> result;
    for (Entry& entry : entries) {
        entry.row.displayMinutes = minutes.value(entry.key, 0);
        if (entry.row.seconds >= 1 && !percents.isEmpty()) {
            const auto percent = percents.constFind(entry.key);
            if (percent != percents.constEnd())
                entry.row.sharePercent = *percent;
        }
        result.append(entry.row);
    }
    return result;
}

// Goes back from a row to the keys whose time it shows, so seconds must be the map that the rows
// were made from.
QList<std::optional<QString>> AnalyticsSnapshot::rowKeys(const Row& row, const SecondsByKey& seconds) {
    switch (row.kind) {
    case Row::Kind::named:
        return {row.id};
    case Row::Kind::none:
        return {std::nullopt};
    case Row::Kind::other: {
        QList<std::optional<QString>> keys;
        const auto named = sortedNamedEntries(seconds);
        // Starts at 8 because rows() shows that many projects by themselves; the two limits have
        // to change together.
        for (qsizetype i = 8; i < named.size(); ++i)
            keys.append(named[i].first);
        return keys;
    }
    }
    return {};
}

// Each mood slot gets a row, also with no time, so the table keeps its shape. The slot's index
// picks its seconds and its id matches the minutes and shares.
QList<AnalyticsSnapshot::MoodRow> AnalyticsSnapshot::moodTable(const std::array<qint64, 6>& secondsBySlot,
                                                               qint64 focusSeconds, bool percentagesAllowed) {
    QList<StatsAggregation::Entry> entries;
    for (const MoodSlot& slot : MoodSlot::all())
        entries.append({slot.id(), secondsBySlot[size_t(slot.index())]});
    const auto minutes = StatsAggregation::displayMinutes(entries);
    const auto percents =
        percentagesAllowed ? StatsAggregation::sharePercents(entries, focusSeconds) : QHash<QString, qint64>();
    QList<MoodRow> rows;
    for (const MoodSlot& slot : MoodSlot::all()) {
        MoodRow row{slot, secondsBySlot[size_t(slot.index())], minutes.value(slot.id(), 0), std::nullopt};
        const auto percent = percents.constFind(slot.id());
        // A slot under one second gets no share, and neither does any slot when shares are not
        // allowed, because the hash is empty then.
        if (row.seconds >= 1 && percent != percents.constEnd())
            row.sharePercent = *percent;
        rows.append(row);
    }
    return rows;
}

// Describes the first session in the list that has no end; others that run at the same time are
// not shown.
std::optional<AnalyticsSnapshot::RunningLine>
AnalyticsSnapshot::runningLine(const QList<TimeSession>& sessions, const QHash<QString, QString>& cardNamesByID,
                               const QDateTime& now) {
    const auto first =
        std::find_if(sessions.begin(), sessions.end(), [](const TimeSession& s) { return !s.endedAt.has_value(); });
    if (first == sessions.end())
        return std::nullopt;
    // Whole seconds are cut, not rounded: 1999 ms give 1, while 999 ms give 0 and so no line. A
    // start later than now gives no line either.
    const qint64 seconds = first->startedAt.msecsTo(now) / 1000;
    if (seconds < 1)
        return std::nullopt;
    return RunningLine{seconds, cardNamesByID.value(first->cardID),
                       StatsAggregation::isOnDesktop(*first) ? RecordingKind::onDesktop : RecordingKind::focus};
}

QString rawValue(AnalyticsSnapshot::RecordingKind kind) {
    return kind == AnalyticsSnapshot::RecordingKind::focus ? QStringLiteral("focus") : QStringLiteral("onDesktop");
}

// endingRows() uses these strings as keys, so each kind needs its own. The switch has no default,
// which lets a compiler warn when a kind is added without a string.
QString rawValue(AnalyticsSnapshot::EndingRow::Kind kind) {
    switch (kind) {
    case AnalyticsSnapshot::EndingRow::Kind::ranToTarget:
        return QStringLiteral("ranToTarget");
    case AnalyticsSnapshot::EndingRow::Kind::stoppedShort:
        return QStringLiteral("stoppedShort");
    case AnalyticsSnapshot::EndingRow::Kind::noTarget:
        return QStringLiteral("noTarget");
    }
    return QString();
}

} // namespace tolvan
