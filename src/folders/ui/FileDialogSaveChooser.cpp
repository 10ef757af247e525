/*
 * Shows a save dialog and suspends the caller until it ends. A file dialog sits as a plain widget
 * inside an outer dialog, so the inner one's finished signal has to close the outer one. That
 * signal and the destruction of the outer dialog both finish the same Completion.
 */
#include "folders/ui/FileDialogSaveChooser.h"

#include "base/Completion.h"

#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QVBoxLayout>

namespace tolvan {

namespace {

void configurePanel(QFileDialog* panel, const SaveRequest& request) {
    panel->setObjectName(QLatin1String(FileDialogSaveChooser::panelName));
    // Replaces the dialog's own window flags, so that the layout can hold the panel as an ordinary
    // child.
    panel->setWindowFlags(Qt::Widget);
    panel->setOption(QFileDialog::DontUseNativeDialog, true);
    panel->setAcceptMode(QFileDialog::AcceptSave);
    panel->setFileMode(QFileDialog::AnyFile);
    // ReadOnly turns off renaming and deleting in the panel as well as making folders.
    panel->setOption(QFileDialog::ReadOnly, !request.canCreateDirectories);
    if (!request.nameFilters.isEmpty())
        panel->setNameFilters(request.nameFilters);
    panel->setDefaultSuffix(request.defaultSuffix);
    panel->setDirectory(QDir::homePath()); // not the folder the app was started from
    panel->selectFile(request.proposedName);
}

} // namespace

FileDialogSaveChooser::FileDialogSaveChooser(QWidget* window)
    : m_window(window) {}

QCoro::Task<std::optional<QUrl>> FileDialogSaveChooser::chooseSaveLocation(SaveRequest request) {
    // Null when no window was given or it has since been destroyed; the dialog then has no parent
    // and blocks the whole application.
    QWidget* window = m_window.data();
    auto* dialog = new QDialog(window);
    dialog->setObjectName(QLatin1String(dialogName));
    dialog->setWindowTitle(QStringLiteral("Save"));
    dialog->setWindowModality(window ? Qt::WindowModal : Qt::ApplicationModal);
    auto* label = new QLabel(request.message, dialog);
    label->setObjectName(QLatin1String(messageName));
    label->setWordWrap(true);
    auto* panel = new QFileDialog(dialog);
    configurePanel(panel, request);
    auto* layout = new QVBoxLayout(dialog);
    layout->addWidget(label);
    layout->addWidget(panel);
    dialog->resize(720, 480);

    Completion<std::optional<QUrl>> chosen(QCoreApplication::instance());
    QObject::connect(panel, &QFileDialog::finished, dialog, [chosen, panel, dialog](int result) mutable {
        std::optional<QUrl> file;
        const QStringList files = panel->selectedFiles();
        // The panel can name a path even after a cancel, so the result decides first.
        if (result == QDialog::Accepted && !files.isEmpty())
            file = QUrl::fromLocalFile(files.first());
        // Must come before the deletion below, whose destroyed signal finishes the Completion
        // again with nothing.
        chosen.finish(file);
        dialog->done(result);
        // Deferred, because this handler runs inside a signal of the panel, which is a child of
        // the dialog.
        dialog->deleteLater();
    });
    // A panel closed with its window answers as a cancel.
    QObject::connect(dialog, &QObject::destroyed, QCoreApplication::instance(),
                     [chosen]() mutable { chosen.finish(std::optional<QUrl>()); });
    dialog->open();
    co_return co_await chosen;
}

} // namespace tolvan
