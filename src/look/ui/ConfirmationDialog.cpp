#include "look/ui/ConfirmationDialog.h"

#include <QApplication>
#include <QIcon>
#include <QPushButton>

namespace tolvan {

QMessageBox* makeConfirmation(QWidget* parent, const ConfirmationTexts& texts, bool destructive,
                              std::function<void()> confirm, std::function<void()> dismissed) {
    auto* box = new QMessageBox(parent);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::WindowModal);
    // A confirmation is a question of the app's, not a warning: it shows the app's icon (a warning triangle would
    // read as a fault). Without an app icon, the question mark.
    const QIcon icon = QApplication::windowIcon();
    if (icon.isNull())
        box->setIcon(QMessageBox::Question);
    else
        box->setIconPixmap(icon.pixmap(64, 64, QIcon::Normal));
    box->setText(texts.title);
    box->setInformativeText(texts.message);
    QPushButton* confirmButton =
        box->addButton(texts.confirmButton, destructive ? QMessageBox::DestructiveRole : QMessageBox::AcceptRole);
    confirmButton->setObjectName(QStringLiteral("confirm"));
    QPushButton* cancelButton = box->addButton(texts.cancelButton, QMessageBox::RejectRole);
    cancelButton->setObjectName(QStringLiteral("cancel"));
    box->setEscapeButton(cancelButton);
    box->setDefaultButton(texts.cancelIsDefault ? cancelButton : confirmButton);
    QObject::connect(confirmButton, &QPushButton::clicked, box, [confirm = std::move(confirm)] {
        if (confirm)
            confirm();
    });
    QObject::connect(box, &QMessageBox::finished, box, [dismissed = std::move(dismissed)] {
        if (dismissed)
            dismissed();
    });
    return box;
}

} // namespace tolvan
