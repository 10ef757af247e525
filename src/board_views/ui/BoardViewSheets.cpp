/*
 * Brings the board's sheets and questions in line with what the model holds as pending. The
 * present methods compare the pending value with what they last showed: the same value leaves an
 * open dialog alone, another replaces it, and none closes it. Sheets go through presenters, while
 * questions are message boxes held in guarded pointers. Answers go back to the model from
 * callbacks that first check that it still exists. confirmRemoval differs: it gets its card from
 * the caller and replaces the question that is open.
 */
#include "board_views/ui/BoardView.h"

#include "base/PostedTask.h"
#include "board/BoardModel.h"
#include "board_views/DialogTexts.h"
#include "board_views/ui/DroppedFilesConfirmation.h"
#include "folders/NewCardModel.h"
#include "look/ui/ConfirmationDialog.h"
#include "look/ui/SheetPresenter.h"

#include <QMessageBox>

namespace tolvan {
namespace {

// Replaced or no longer pending: the question now open goes without writing anything back.
void closeUnanswered(QPointer<QMessageBox>& dialog) {
    if (!dialog)
        return;
    // The member is emptied before done(), because done() emits finished at once. The finished
    // handlers compare the member with their own box, find null and return without clearing the
    // model's new pending value.
    QPointer<QMessageBox> old = std::exchange(dialog, nullptr);
    old->done(QMessageBox::Cancel);
}

} // namespace

QDialog* BoardView::newCardSheet() const {
    return m_newCardSheet->sheet();
}

QDialog* BoardView::projectsAndTagsSheet() const {
    return m_projectsAndTagsSheet->sheet();
}

QDialog* BoardView::sheet() const {
    return m_otherSheet->sheet();
}

void BoardView::presentSheet(const std::function<QDialog*(QWidget*)>& factory, std::function<void()> dismissed) {
    m_otherSheet->present(factory, std::move(dismissed));
}

void BoardView::presentNewCardSheet() {
    if (!m_board)
        return;
    NewCardModel* card = m_board->newCard();
    // The pointer alone is not enough: when the sheet has gone but the same model is still
    // pending, it has to be presented again.
    if (card && card == m_shownNewCard && m_newCardSheet->sheet())
        return;
    m_shownNewCard = card;
    if (!card || !m_parts.newCardSheet) {
        m_newCardSheet->close();
        return;
    }
    QPointer<BoardModel> model(m_board);
    QPointer<NewCardModel> shown(card);
    // Serves both as the sheet's own cancel and as the dismissal handler, so it can run twice for
    // one sheet. The second run finds that the board no longer holds this model and does nothing.
    auto cancel = [model, shown] {
        // Only the sheet's own model is taken off the board: a newer one stays.
        if (model && shown && model->newCard() == shown)
            model->setNewCard(nullptr);
    };
    NewCardSheetInputs inputs{*card, m_board->isCreatingNewCard(),
                              [model] {
                                  if (!model)
                                      return;
                                  // The model is checked again inside the task, since it can be
                                  // gone by the time the task runs.
                                  postTask(model, [model]() -> QCoro::Task<> {
                                      if (model)
                                          co_await model->createNewCardFolder();
                                  });
                              },
                              cancel};
    const auto factory = m_parts.newCardSheet;
    m_newCardSheet->present(
        [factory, model, inputs](QWidget* parent) -> QDialog* {
            // The presenter gets the widget through this callback, so the board is checked once
            // more before the factory takes a reference to it.
            return model ? factory(*model, inputs, parent) : nullptr;
        },
        // Closed by Escape or its window: nothing stays pending, as with Cancel.
        cancel);
}

void BoardView::presentProjectsAndTagsSheet() {
    if (!m_board)
        return;
    const bool managing = m_board->isManagingTaxonomy();
    // The model holds only a flag here, so there is no value to compare: an open sheet is already
    // the right one.
    if (managing && m_projectsAndTagsSheet->sheet())
        return;
    if (!managing || !m_parts.projectsAndTagsSheet) {
        m_projectsAndTagsSheet->close();
        return;
    }
    QPointer<BoardModel> model(m_board);
    auto dismiss = [model] {
        if (model)
            model->setManagingTaxonomy(false);
    };
    const auto factory = m_parts.projectsAndTagsSheet;
    m_projectsAndTagsSheet->present(
        [factory, model, dismiss](QWidget* parent) -> QDialog* {
            return model ? factory(*model, dismiss, parent) : nullptr;
        },
        dismiss);
}

void BoardView::presentDroppedFiles() {
    // The flag is up while an accepted question puts its drops back on the model. A call in that
    // span would find them pending and ask about them a second time.
    if (!m_board || m_handingOverDrops)
        return;
    const QList<PendingFileDrop>& drops = m_board->pendingFileDrops();
    if (m_droppedFilesDialog && drops == m_shownDrops)
        return;
    closeUnanswered(m_droppedFilesDialog);
    m_shownDrops = drops;
    if (drops.isEmpty())
        return;
    QPointer<BoardModel> model(m_board);
    QMessageBox* box =
        makeDroppedFilesConfirmation(window(), drops,
                                     [self = QPointer<BoardView>(this), model](QList<PendingFileDrop> shown) {
                                         if (!self || !model)
                                             return;
                                         // The dialog has emptied the list as it closed; the board takes the drops it
                                         // showed back at once.
                                         self->m_handingOverDrops = true;
                                         model->setPendingFileDrops(std::move(shown));
                                         // The call takes no list, so the drops have to be back on
                                         // the model before it.
                                         auto choosing = model->choosePendingDropFolders();
                                         self->m_handingOverDrops = false;
                                     },
                                     {});
    box->setObjectName(QStringLiteral("droppedFilesConfirmation"));
    m_droppedFilesDialog = box;
    connect(box, &QMessageBox::finished, this, [this, model, dialog = QPointer<QMessageBox>(box)] {
        // Only the question now shown answers for the board.
        if (m_droppedFilesDialog != dialog)
            return;
        // The pointer and the shown list go before the model's list is emptied, so a
        // presentDroppedFiles call set off by that change finds no dialog to close.
        m_droppedFilesDialog = nullptr;
        m_shownDrops.clear();
        if (model)
            model->setPendingFileDrops({});
    });
    // open() returns at once and does not wait for an answer; the callbacks above do the rest.
    // They therefore capture guarded pointers and copies, not references to locals.
    box->open();
}

void BoardView::presentBulkArchive() {
    if (!m_board)
        return;
    const std::optional<QStringList>& pending = m_board->pendingBulkArchive();
    if (m_bulkArchiveDialog && pending && *pending == m_shownBulkArchive)
        return;
    closeUnanswered(m_bulkArchiveDialog);
    // Forgotten before the check for a pending request, so a withdrawn one leaves no ids behind to
    // compare with.
    m_shownBulkArchive.clear();
    if (!pending)
        return;
    // Copied, because `pending` refers to the model's own value. The archive then covers exactly
    // the ids that the question counted, even if the model's list changes while the box is open.
    const QStringList ids = *pending;
    m_shownBulkArchive = ids;
    QPointer<BoardModel> model(m_board);
    QMessageBox* box = makeConfirmation(window(), bulkArchiveConfirmation(ids.size()), false,
                                        [model, ids] {
                                            if (!model)
                                                return;
                                            postTask(model, [model, ids]() -> QCoro::Task<> {
                                                if (model)
                                                    co_await model->archiveCompleted(ids);
                                            });
                                        },
                                        {});
    box->setObjectName(QStringLiteral("bulkArchiveConfirmation"));
    m_bulkArchiveDialog = box;
    connect(box, &QMessageBox::finished, this, [this, model, dialog = QPointer<QMessageBox>(box)] {
        if (m_bulkArchiveDialog != dialog)
            return;
        // This runs for either answer, a confirmed one included. Archiving does not suffer from
        // the cancelled request, since its task carries its own copy of the ids.
        m_bulkArchiveDialog = nullptr;
        m_shownBulkArchive.clear();
        if (model)
            model->cancelBulkArchive();
    });
    box->open();
}

void BoardView::confirmRemoval(const Card& card) {
    closeUnanswered(m_removalDialog);
    QPointer<BoardModel> model(m_board);
    // The model holds no pending removal, so nothing has to be cleared when the box closes and no
    // finished handler is connected. The card is captured by value and outlives the caller's
    // reference.
    QMessageBox* box = makeConfirmation(window(), removalConfirmation(card), true,
                                        [model, card] {
                                            if (!model)
                                                return;
                                            postTask(model, [model, card]() -> QCoro::Task<> {
                                                if (model)
                                                    co_await model->remove(card);
                                            });
                                        },
                                        {});
    box->setObjectName(QStringLiteral("removalConfirmation"));
    m_removalDialog = box;
    box->open();
}

} // namespace tolvan
