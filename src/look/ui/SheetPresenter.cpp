/*
 * Runs one QDialog at a time, made by a factory, over the owner's window. m_sheet names the dialog
 * that may still answer, and both the finished handler and close() clear it before they call out.
 */
#include "look/ui/SheetPresenter.h"

namespace tolvan {

SheetPresenter::SheetPresenter(QWidget* owner)
    : QObject(owner)
    , m_owner(owner) {}

SheetPresenter::~SheetPresenter() {
    delete m_sheet.data();
}

void SheetPresenter::present(const Factory& factory, std::function<void()> dismissed) {
    close();
    if (!factory || !m_owner)
        return;
    QDialog* sheet = factory(m_owner->window());
    if (!sheet)
        return;
    m_sheet = sheet;
    sheet->setWindowModality(Qt::WindowModal);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    connect(sheet, &QDialog::finished, this,
            [this, dialog = QPointer<QDialog>(sheet), dismissed = std::move(dismissed)] {
                // A sheet closed or replaced by the presenter no longer answers for the model.
                if (m_sheet != dialog)
                    return;
                m_sheet = nullptr;
                if (dismissed)
                    dismissed();
                emit sheetGone();
            });
    sheet->open();
}

void SheetPresenter::close() {
    if (!m_sheet)
        return;
    // Cleared before done(), because done() emits finished at once: the handler then finds that
    // m_sheet is not its dialog and skips dismissed.
    QPointer<QDialog> old = std::exchange(m_sheet, nullptr);
    old->done(QDialog::Rejected);
    if (old)
        old->deleteLater();
    emit sheetGone();
}

} // namespace tolvan
