#include "folders/ui/FileDialogFolderChooser.h"

#include "base/Completion.h"

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QDialog>
#include <QFileDialog>
#include <QLabel>
#include <QVBoxLayout>

namespace tolvan {

namespace {

// A folder dialog with the message above it. The file dialog is embedded as a plain widget; its accept and
// cancel end the outer dialog.
QDialog* makeDialog(QWidget* window, const QString& prompt, const QString& message, QFileDialog*& panel) {
    auto* dialog = new QDialog(window);
    dialog->setObjectName(QLatin1String(FileDialogFolderChooser::dialogName));
    dialog->setWindowTitle(prompt);
    dialog->setWindowModality(window ? Qt::WindowModal : Qt::ApplicationModal);
    dialog->setAttribute(Qt::WA_DeleteOnClose, false);

    auto* label = new QLabel(message, dialog);
    label->setObjectName(QLatin1String(FileDialogFolderChooser::messageName));
    label->setWordWrap(true);

    panel = new QFileDialog(dialog);
    panel->setObjectName(QLatin1String(FileDialogFolderChooser::panelName));
    panel->setWindowFlags(Qt::Widget);
    panel->setOption(QFileDialog::DontUseNativeDialog, true);
    panel->setOption(QFileDialog::ShowDirsOnly, true);
    panel->setOption(QFileDialog::ReadOnly, true); // no new folders, renames or deletions from the panel
    panel->setFileMode(QFileDialog::Directory);
    panel->setLabelText(QFileDialog::Accept, prompt);
    // Several folders at once: the dialog's own views allow only one in folder mode.
    for (auto* view : panel->findChildren<QAbstractItemView*>(QStringLiteral("listView")))
        view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    for (auto* view : panel->findChildren<QAbstractItemView*>(QStringLiteral("treeView")))
        view->setSelectionMode(QAbstractItemView::ExtendedSelection);

    auto* layout = new QVBoxLayout(dialog);
    layout->addWidget(label);
    layout->addWidget(panel);
    dialog->resize(720, 480);
    return dialog;
}

} // namespace

FileDialogFolderChooser::FileDialogFolderChooser(QWidget* window)
    : m_window(window) {}

QCoro::Task<QList<QUrl>> FileDialogFolderChooser::chooseFolders(QString prompt, QString message) {
    QFileDialog* panel = nullptr;
    QDialog* dialog = makeDialog(m_window.data(), prompt, message, panel);
    Completion<QList<QUrl>> chosen(QCoreApplication::instance());
    QObject::connect(panel, &QFileDialog::finished, dialog, [chosen, panel, dialog](int result) mutable {
        QList<QUrl> folders;
        if (result == QDialog::Accepted) {
            for (const QString& path : panel->selectedFiles())
                folders.append(QUrl::fromLocalFile(path));
        }
        chosen.finish(folders);
        dialog->done(result);
        dialog->deleteLater();
    });
    // A dialog closed with its window answers as a cancel.
    QObject::connect(dialog, &QObject::destroyed, QCoreApplication::instance(),
                     [chosen]() mutable { chosen.finish(QList<QUrl>()); });
    dialog->open();
    co_return co_await chosen;
}

} // namespace tolvan
