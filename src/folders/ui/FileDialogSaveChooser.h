#pragma once

#include "folders/SaveChooser.h"

#include <QPointer>
#include <QWidget>

namespace tolvan {

// The save chooser of the app: a file dialog of our own (not the platform's native one), with the message above
// the file list and the proposed name in the name field. Window-modal over the given window, or application-modal
// without one; awaited, never run in a nested event loop.
class FileDialogSaveChooser final : public SaveChooser {
public:
    explicit FileDialogSaveChooser(QWidget* window = nullptr);

    void setWindow(QWidget* window) { m_window = window; }
    QCoro::Task<std::optional<QUrl>> chooseSaveLocation(SaveRequest request) override;

    // Object names of the chooser's parts, for tests and accessibility.
    static constexpr const char* dialogName = "saveChooser";
    static constexpr const char* messageName = "saveChooserMessage";
    static constexpr const char* panelName = "saveChooserPanel";

private:
    QPointer<QWidget> m_window;
};

} // namespace tolvan
