#pragma once

#include "folders/NewCardModel.h"

#include <QString>

#include <optional>

namespace tolvan {

// What the new-card sheet shows for its model at one moment, whether the board is making the folder, and whether
// the progress line's delay has passed.
struct NewCardSheetState {
    // The line under the name field: a warning (the name cannot be used) or the preview caption.
    bool previewIsProblem = false;
    QString previewText;
    // "If that name is taken, a number is added.", only for a usable name.
    bool showsNumberCaption = false;
    // The problem of the last attempt or root check, and "Choose Another Location…" for a problem of the root.
    std::optional<QString> problemText;
    bool showsChooseAnotherLocation = false;
    bool chooseAnotherLocationEnabled = false;
    bool nameEnabled = true;
    bool createEnabled = false;
    // "Cancel", or "Close" while the progress line shows.
    QString cancelTitle;
    bool showsProgress = false;
    QString progressTitle;
    bool operator==(const NewCardSheetState&) const = default;

    static NewCardSheetState of(const NewCardModel& draft, bool isCreating, bool progressDelayPassed);
};

namespace NewCardSheetTexts {
inline const QString title = QStringLiteral("New Card");
inline const QString nameLabel = QStringLiteral("Name:");
inline const QString numberCaption = QStringLiteral("If that name is taken, a number is added.");
inline const QString chooseAnotherLocation = QStringLiteral("Choose Another Location…");
inline const QString progressDetail = QStringLiteral("Closing does not stop it. The card appears when it is done.");
inline const QString create = QStringLiteral("Create");
} // namespace NewCardSheetTexts

} // namespace tolvan
