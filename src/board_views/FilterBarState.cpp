/*
 * Gathers what the filter bar shows into plain values read from the board. The search text, mode
 * and grouping are copied as they stand, the preset toggles are worked out from the filter's
 * priorities and the board's counts, and the chips come from filterChips over the same board.
 * Nothing here changes the board: withSearchText returns an edited copy of a filter, which takes
 * effect only once the caller hands it on.
 */
#include "board_views/FilterBarState.h"

#include "board/BoardModel.h"

namespace tolvan {

const QList<ModeSegment>& modeSegments() {
    static const QList<ModeSegment> segments{
        {BoardMode::board, QStringLiteral("Board"), QStringLiteral("rectangle.split.3x1")},
        {BoardMode::dueSoon, QStringLiteral("Due Soon"), QStringLiteral("calendar.badge.exclamationmark")},
        {BoardMode::archived, QStringLiteral("Archived"), QStringLiteral("archivebox")},
    };
    return segments;
}

std::optional<BoardPreset> activePreset(const QSet<Priority>& priorities) {
    for (BoardPreset preset : allBoardPresets()) {
        // The sets are compared whole, so a filter with one priority more or fewer than a preset
        // does not match it.
        if (presetPriorities(preset) == priorities)
            return preset;
    }
    return std::nullopt;
}

QString presetTitle(BoardPreset preset) {
    // Every preset other than thisWeek gets the Later wording, here and in presetHelp, so a
    // further preset needs its own case in both.
    return preset == BoardPreset::thisWeek ? QStringLiteral("This Week") : QStringLiteral("Later");
}

QString presetHelp(BoardPreset preset) {
    return preset == BoardPreset::thisWeek ? QStringLiteral("Show everything except Later, sorted by priority")
                                           : QStringLiteral("Show only folders marked Later");
}

FilterBarState FilterBarState::of(const BoardModel& board) {
    FilterBarState state;
    state.mode = board.mode();
    state.searchText = board.filter().searchText;
    state.showsClearSearch = !state.searchText.isEmpty();
    state.showsPresetsAndGrouping = state.mode != BoardMode::archived;
    // In the archived mode the list stays empty and the board is not asked for preset counts.
    if (state.showsPresetsAndGrouping) {
        const std::optional<BoardPreset> active = activePreset(board.filter().priorities);
        for (BoardPreset preset : allBoardPresets()) {
            PresetToggle toggle;
            toggle.preset = preset;
            toggle.title = presetTitle(preset);
            toggle.count = board.presetCount(preset);
            // With no active preset the optional is empty and equals no preset, so each toggle is
            // off.
            toggle.isOn = active == preset;
            toggle.help = presetHelp(preset);
            toggle.accessibleName =
                toggle.title + QStringLiteral(", ") + QString::number(toggle.count) + QStringLiteral(" folders");
            toggle.identifier = QStringLiteral("filter.preset.") + storedValue(preset);
            state.presets.append(toggle);
        }
    }
    state.groupByProject = board.groupByProject();
    state.newFolderEnabled = board.canStartNewCard();
    state.chips = filterChips(FilterInputs::of(board));
    state.showsChipRow = !state.chips.isEmpty();
    return state;
}

BoardFilter withSearchText(const BoardFilter& filter, const QString& text) {
    BoardFilter changed = filter;
    changed.searchText = text;
    return changed;
}

} // namespace tolvan
