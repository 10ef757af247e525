#include "folders/ui/NewCardRootPanel.h"

#include "base/Completion.h"

#include <QCoreApplication>
#include <QDialog>
#include <QFileDialog>
#include <QLabel>
#include <QVBoxLayout>

namespace tolvan {

namespace {

QDialog* makeDialog(QWidget* window, const NewCardLocationSettings::PanelRequest& request, QFileDialog*& panel) {
    auto* dialog = new QDialog(window);
    dialog->setObjectName(QLatin1String(NewCardRootPanel::dialogName));
    dialog->setWindowTitle(request.prompt);
    dialog->setWindowModality(window ? Qt::WindowModal : Qt::ApplicationModal);

    auto* label = new QLabel(request.message, dialog);
    label->setObjectName(QLatin1String(NewCardRootPanel::messageName));
    label->setWordWrap(true);

    panel = new QFileDialog(dialog);
    panel->setObjectName(QLatin1String(NewCardRootPanel::panelName));
    panel->setWindowFlags(Qt::Widget);
    panel->setOption(QFileDialog::DontUseNativeDialog, true);
    panel->setOption(QFileDialog::ShowDirsOnly, request.canChooseDirectories && !request.canChooseFiles);
    panel->setOption(QFileDialog::ReadOnly, !request.canCreateDirectories);
    panel->setFileMode(request.canChooseFiles ? QFileDialog::ExistingFile : QFileDialog::Directory);
    panel->setLabelText(QFileDialog::Accept, request.prompt);
    if (request.directory)
        panel->setDirectoryUrl(*request.directory);

    auto* layout = new QVBoxLayout(dialog);
    layout->addWidget(label);
    layout->addWidget(panel);
    dialog->resize(720, 480);
    return dialog;
}

} // namespace

NewCardLocationSettings::FolderPicker NewCardRootPanel::picker(QWidget* window) {
    QPointer<QWidget> owner(window);
    return [owner](std::optional<QUrl> startIn) { return pick(owner, NewCardLocationSettings::panelRequest(startIn)); };
}

QCoro::Task<std::optional<QUrl>> NewCardRootPanel::pick(QPointer<QWidget> window,
                                                        NewCardLocationSettings::PanelRequest request) {
    QFileDialog* panel = nullptr;
    QDialog* dialog = makeDialog(window.data(), request, panel);
    Completion<std::optional<QUrl>> chosen(QCoreApplication::instance());
    QObject::connect(panel, &QFileDialog::finished, dialog, [chosen, panel, dialog](int result) mutable {
        std::optional<QUrl> folder;
        if (result == QDialog::Accepted) {
            const QStringList selected = panel->selectedFiles();
            if (!selected.isEmpty() && !selected.first().isEmpty())
                folder = QUrl::fromLocalFile(selected.first());
        }
        chosen.finish(folder);
        dialog->done(result);
        dialog->deleteLater();
    });
    // A panel closed with its window answers as a cancel.
    QObject::connect(dialog, &QObject::destroyed, QCoreApplication::instance(),
                     [chosen]() mutable { chosen.finish(std::optional<QUrl>()); });
    dialog->open();
    co_return co_await chosen;
}

} // namespace tolvan
