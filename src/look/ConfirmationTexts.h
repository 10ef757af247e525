#pragma once

#include <QString>

namespace tolvan {

// The texts of a confirmation dialog, and which button Return presses.
struct ConfirmationTexts {
    QString title;
    QString message;
    QString confirmButton;
    QString cancelButton = QStringLiteral("Cancel");
    // True: Return presses Cancel, so a stray Return never confirms a destructive step.
    bool cancelIsDefault = false;
    bool operator==(const ConfirmationTexts&) const = default;
};

} // namespace tolvan
