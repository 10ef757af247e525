#pragma once

#include "store/Priority.h"

#include <QSet>
#include <QString>

#include <array>
#include <optional>

namespace tolvan {

// The two priority presets of the filter bar. Stored as "thisWeek" and "later".
enum class BoardPreset { thisWeek, later };

const std::array<BoardPreset, 2>& allBoardPresets();
QString storedValue(BoardPreset preset);
std::optional<BoardPreset> boardPresetFromStored(const QString& stored);
// This Week stands for every priority but later; Later for later alone.
QSet<Priority> presetPriorities(BoardPreset preset);

} // namespace tolvan
