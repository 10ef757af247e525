#pragma once

#include <QCoroTask>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

namespace tolvan {

// What a save panel proposes and lets the user choose.
struct SaveRequest {
    QString proposedName; // the file name the panel starts with
    QString message;      // shown above the file list
    // The file types offered, as name filters ("JSON (*.json)"); the first one's suffix is added to a bare name.
    QStringList nameFilters;
    QString defaultSuffix;
    bool canCreateDirectories = true;
};

// The panel in which the user picks the place and name of a new file. Callers hold it through this interface, so a
// test can answer in place of the user.
class SaveChooser {
public:
    virtual ~SaveChooser() = default;

    // Shows the panel modally and resolves to the chosen file, or to nothing when the user cancels. Called on the
    // main thread.
    virtual QCoro::Task<std::optional<QUrl>> chooseSaveLocation(SaveRequest request) = 0;
};

} // namespace tolvan
