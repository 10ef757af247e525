#pragma once

#include "board/BoardMode.h"
#include "board/BoardPreset.h"
#include "board_views/FilterChips.h"

#include <QList>
#include <QString>

#include <optional>

namespace tolvan {

class BoardModel;

// One segment of the filter bar's mode picker.
struct ModeSegment {
    BoardMode mode;
    QString title;
    QString symbol;
};
const QList<ModeSegment>& modeSegments();

// One preset toggle as the bar shows it.
struct PresetToggle {
    BoardPreset preset;
    QString title;
    qsizetype count = 0;
    bool isOn = false;
    QString help; // also the accessibility hint
    QString accessibleName;
    QString identifier;
    bool operator==(const PresetToggle&) const = default;
};

// Everything the filter bar shows, read from the board at one moment; the bar keeps nothing of its own.
struct FilterBarState {
    BoardMode mode = BoardMode::board;
    QString searchText;
    // The clear button of the search field, only while there is a search text.
    bool showsClearSearch = false;
    // The preset toggles and the group toggle, outside the archived mode only.
    bool showsPresetsAndGrouping = true;
    QList<PresetToggle> presets;
    bool groupByProject = false;
    bool newFolderEnabled = false;
    QList<FilterChip> chips;
    // The chip row exists while there is a chip.
    bool showsChipRow = false;

    static FilterBarState of(const BoardModel& board);
    bool operator==(const FilterBarState&) const = default;
};

// The first preset whose priorities are exactly the filter's; none when neither's are.
std::optional<BoardPreset> activePreset(const QSet<Priority>& priorities);

QString presetTitle(BoardPreset preset);
QString presetHelp(BoardPreset preset);

// The search field's edit and its clear button: the filter with the new text, everything else kept.
BoardFilter withSearchText(const BoardFilter& filter, const QString& text);

// The Add Card menu's texts.
namespace AddCardTexts {
inline const QString title = QStringLiteral("Add Card");
inline const QString help =
    QStringLiteral("Add a card: New Folder… (Ctrl+N) creates one, Existing Folder… (Ctrl+O) adds a folder you have");
inline const QString hint = QStringLiteral("Create a new folder for a card, or add a folder you already have");
inline const QString newFolder = QStringLiteral("New Folder…");
inline const QString existingFolder = QStringLiteral("Existing Folder…");
} // namespace AddCardTexts

} // namespace tolvan
