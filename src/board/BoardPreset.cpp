/*
 * Maps the two presets to their stored texts and to the sets of priorities they stand for. Reading
 * a stored text goes through storedValue, so both directions share one spelling.
 */
#include "board/BoardPreset.h"

namespace tolvan {

const std::array<BoardPreset, 2>& allBoardPresets() {
    static const std::array<BoardPreset, 2> presets{BoardPreset::thisWeek, BoardPreset::later};
    return presets;
}

QString storedValue(BoardPreset preset) {
    return preset == BoardPreset::thisWeek ? QStringLiteral("thisWeek") : QStringLiteral("later");
}

// The comparison is exact, so a text in another letter case gives nullopt.
std::optional<BoardPreset> boardPresetFromStored(const QString& stored) {
    for (BoardPreset preset : allBoardPresets()) {
        if (storedValue(preset) == stored)
            return preset;
    }
    return std::nullopt;
}

QSet<Priority> presetPriorities(BoardPreset preset) {
    if (preset == BoardPreset::later)
        return {Priority::later};
    return {Priority::now, Priority::next, Priority::today, Priority::thisWeek};
}

} // namespace tolvan
