#include "folders/ui/OpenPanel.h"

#include "base/Completion.h"

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QVBoxLayout>

namespace tolvan {

namespace {

void configurePanel(QFileDialog* panel, const OpenPanelRequest& request) {
    panel->setObjectName(request.panelName);
    panel->setWindowFlags(Qt::Widget);
    panel->setOption(QFileDialog::DontUseNativeDialog, true);
    panel->setOption(QFileDialog::ShowDirsOnly, request.canChooseDirectories && !request.canChooseFiles);
    panel->setOption(QFileDialog::ReadOnly, !request.canCreateDirectories); // no new folders, renames or deletions
    if (request.canChooseFiles)
        panel->setFileMode(request.allowsMultipleSelection ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    else
        panel->setFileMode(QFileDialog::Directory);
    panel->setLabelText(QFileDialog::Accept, request.prompt);
    if (request.directory)
        panel->setDirectoryUrl(*request.directory);
    else
        panel->setDirectory(QDir::homePath()); // not the folder the app was started from
    // Several folders at once: the dialog's own views allow only one in folder mode. (Set after the file mode,
    // which resets them.)
    if (request.allowsMultipleSelection && !request.canChooseFiles) {
        for (auto* view : panel->findChildren<QAbstractItemView*>(QStringLiteral("listView")))
            view->setSelectionMode(QAbstractItemView::ExtendedSelection);
        for (auto* view : panel->findChildren<QAbstractItemView*>(QStringLiteral("treeView")))
            view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    }
}

// The panel with the message above it. The file dialog is embedded as a plain widget; its accept and cancel end the
// outer dialog.
QDialog* makeDialog(QWidget* window, const OpenPanelRequest& request, QFileDialog*& panel) {
    auto* dialog = new QDialog(window);
    dialog->setObjectName(request.dialogName);
    dialog->setWindowTitle(request.prompt);
    dialog->setWindowModality(window ? Qt::WindowModal : Qt::ApplicationModal);
    dialog->setAttribute(Qt::WA_DeleteOnClose, false);

    auto* label = new QLabel(request.message, dialog);
    label->setObjectName(request.messageName);
    label->setWordWrap(true);

    panel = new QFileDialog(dialog);
    configurePanel(panel, request);

    auto* layout = new QVBoxLayout(dialog);
    layout->addWidget(label);
    layout->addWidget(panel);
    dialog->resize(720, 480);
    return dialog;
}

} // namespace

QCoro::Task<QList<QUrl>> OpenPanel::run(QPointer<QWidget> window, OpenPanelRequest request) {
    QFileDialog* panel = nullptr;
    QDialog* dialog = makeDialog(window.data(), request, panel);
    Completion<QList<QUrl>> chosen(QCoreApplication::instance());
    QObject::connect(panel, &QFileDialog::finished, dialog, [chosen, panel, dialog](int result) mutable {
        QList<QUrl> items;
        if (result == QDialog::Accepted) {
            for (const QString& path : panel->selectedFiles())
                items.append(QUrl::fromLocalFile(path));
        }
        chosen.finish(items);
        dialog->done(result);
        dialog->deleteLater();
    });
    // A panel closed with its window answers as a cancel.
    QObject::connect(dialog, &QObject::destroyed, QCoreApplication::instance(),
                     [chosen]() mutable { chosen.finish(QList<QUrl>()); });
    dialog->open();
    co_return co_await chosen;
}

} // namespace tolvan
