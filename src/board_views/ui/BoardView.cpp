#include "board_views/ui/BoardView.h"

#include "base/PostedTask.h"
#include "board/BoardModel.h"
#include "board_views/BannerRules.h"
#include "board_views/BoardColumnModel.h"
#include "board_views/BoardKeyboard.h"
#include "board_views/BoardWindowSizes.h"
#include "board_views/DialogTexts.h"
#include "board_views/ui/ArchivedView.h"
#include "board_views/ui/AttachedSheets.h"
#include "board_views/ui/BoardColumnView.h"
#include "board_views/ui/CardFaceDelegate.h"
#include "board_views/ui/CardMenu.h"
#include "board_views/ui/ColumnRow.h"
#include "board_views/ui/DroppedFilesConfirmation.h"
#include "board_views/ui/FilteredEmptyBanner.h"
#include "folders/NewCardModel.h"
#include "look/ThemeColor.h"
#include "look/ui/Banners.h"
#include "look/ui/ConfirmationDialog.h"
#include "look/ui/SheetPresenter.h"
#include "platform/SizeScale.h"
#include "timing/TimerModel.h"

#include <QApplication>
#include <QFrame>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace tolvan {
namespace {

enum ContentKind { flatBoard, groupedBoard, dueSoon, archived };

QWidget* makePending(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setAlignment(Qt::AlignCenter);
    label->setForegroundRole(QPalette::PlaceholderText);
    return label;
}

std::optional<Card> cardNamed(const BoardModel* board, const QString& id) {
    if (!board)
        return std::nullopt;
    if (const Card* card = board->picture().card(id))
        return *card;
    return std::nullopt;
}

} // namespace

// The board mode's content: the columns or the swimlanes in a frame that takes keyboard focus (without a focus
// ring), hands the arrow keys to the selection and says when it gains or loses focus. Focus that only follows the
// window being activated or deactivated does not count as a change.
class BoardView::ContentFrame : public QWidget {
public:
    ContentFrame(BoardView* view, QWidget* parent)
        : QWidget(parent)
        , m_view(view) {
        setObjectName(QStringLiteral("board"));
        setAccessibleName(QStringLiteral("Board"));
        setFocusPolicy(Qt::StrongFocus);
        setAttribute(Qt::WA_MacShowFocusRect, false);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
    }

protected:
    void focusInEvent(QFocusEvent* event) override {
        QWidget::focusInEvent(event);
        // The window handing its first focus to the board when it opens is not the user choosing the board.
        if (event->reason() != Qt::ActiveWindowFocusReason)
            m_view->setBoardHasFocus(true);
    }
    void focusOutEvent(QFocusEvent* event) override {
        QWidget::focusOutEvent(event);
        if (event->reason() != Qt::ActiveWindowFocusReason && event->reason() != Qt::PopupFocusReason)
            m_view->setBoardHasFocus(false);
    }
    void keyPressEvent(QKeyEvent* event) override {
        const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
        if (modifiers == Qt::NoModifier) {
            const int key = event->key();
            if (key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_Left || key == Qt::Key_Right)
                m_view->m_boardHasFocus = true; // in use from here on; the arrow decides the selection itself
            switch (key) {
            case Qt::Key_Up:
                m_view->moveSelection(ArrowDirection::up);
                return;
            case Qt::Key_Down:
                m_view->moveSelection(ArrowDirection::down);
                return;
            case Qt::Key_Left:
                m_view->moveSelection(ArrowDirection::left);
                return;
            case Qt::Key_Right:
                m_view->moveSelection(ArrowDirection::right);
                return;
            case Qt::Key_Home:
                m_view->jumpSelection(ColumnJump::first);
                return;
            case Qt::Key_End:
                m_view->jumpSelection(ColumnJump::last);
                return;
            case Qt::Key_PageUp:
                m_view->jumpSelection(ColumnJump::pageUp);
                return;
            case Qt::Key_PageDown:
                m_view->jumpSelection(ColumnJump::pageDown);
                return;
            case Qt::Key_Menu:
                m_view->openSelectedCardMenu();
                return;
            default:
                break;
            }
        }
        if (modifiers == Qt::ShiftModifier && event->key() == Qt::Key_F10) {
            m_view->openSelectedCardMenu();
            return;
        }
        QWidget::keyPressEvent(event);
    }

private:
    BoardView* m_view;
};

BoardView::BoardView(BoardModel* board, QWidget* parent)
    : BoardView(board, BoardBodyFactories::standard(), parent) {}

BoardView::BoardView(BoardModel* board, BoardBodyFactories parts, QWidget* parent)
    : QWidget(parent)
    , m_board(board)
    , m_parts(std::move(parts))
    , m_layout(new QVBoxLayout(this))
    , m_banners(new QVBoxLayout)
    , m_newCardSheet(new SheetPresenter(this))
    , m_projectsAndTagsSheet(new SheetPresenter(this))
    , m_otherSheet(new SheetPresenter(this)) {
    setObjectName(QStringLiteral("boardView"));
    setMinimumSize(boardMinimumSize(sizeScale()));
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    m_banners->setContentsMargins(0, 0, 0, 0);
    m_banners->setSpacing(0);
    if (m_parts.top) {
        if (QWidget* top = m_parts.top(this))
            m_layout->addWidget(top);
    }
    if (board && m_parts.bar) {
        m_bar = m_parts.bar(*board, this);
        if (m_bar) {
            m_bar->setObjectName(QStringLiteral("boardBar"));
            m_layout->addWidget(m_bar);
            auto* divider = new QFrame(this);
            divider->setObjectName(QStringLiteral("boardBarDivider"));
            divider->setFrameShape(QFrame::HLine);
            divider->setFrameShadow(QFrame::Plain);
            divider->setFixedHeight(1);
            divider->setForegroundRole(QPalette::Mid);
            m_layout->addWidget(divider);
        }
    }
    m_layout->addLayout(m_banners);
    if (m_parts.updateBanner) {
        m_updateBanner = m_parts.updateBanner(this);
        if (m_updateBanner)
            m_updateBanner->setObjectName(QStringLiteral("updateBanner"));
    }
    if (board) {
        m_attachedSheets = new AttachedSheets(board, this);
        connect(board, &BoardModel::newCardChanged, this, &BoardView::presentNewCardSheet);
        connect(board, &BoardModel::isManagingTaxonomyChanged, this, &BoardView::presentProjectsAndTagsSheet);
        connect(m_newCardSheet, &SheetPresenter::sheetGone, this, &BoardView::focusBoard);
        connect(qApp, &QGuiApplication::applicationStateChanged, this, &BoardView::appStateChanged);
        connect(board, &BoardModel::groupByProjectChanged, this, &BoardView::showContent);
        connect(board, &BoardModel::modeChanged, this, &BoardView::showContent);
        for (auto signal : {&BoardModel::errorMessageChanged, &BoardModel::noticeChanged, &BoardModel::modeChanged,
                            &BoardModel::filterChanged, &BoardModel::cardsChanged, &BoardModel::tagIDsByCardChanged}) {
            connect(board, signal, this, &BoardView::showBanners);
        }
        connect(&board->timer(), &TimerModel::errorMessageChanged, this, &BoardView::showBanners);
        // The rows and lanes remake their columns on these changes; the new ones are connected once that is done.
        for (auto signal : {&BoardModel::filterChanged, &BoardModel::cardsChanged, &BoardModel::projectsChanged,
                            &BoardModel::tagIDsByCardChanged, &BoardModel::groupByProjectChanged}) {
            connect(board, signal, this, &BoardView::hookColumns, Qt::QueuedConnection);
        }
        connect(board, &BoardModel::pendingFileDropsChanged, this, &BoardView::presentDroppedFiles);
        connect(board, &BoardModel::pendingBulkArchiveChanged, this, &BoardView::presentBulkArchive);
    }
    connect(this, &BoardView::undoArchiveRequested, this, [this] {
        QPointer<BoardModel> model(m_board);
        postTask(this, [model]() -> QCoro::Task<> {
            if (model)
                co_await model->undoArchive();
        });
    });
    showBanners();
    showContent();
    if (board) {
        presentDroppedFiles();
        presentBulkArchive();
        presentNewCardSheet();
        presentProjectsAndTagsSheet();
    }
}

int BoardView::controlsWidth() const {
    // The content is left out: its columns share whatever width is left, down to none.
    int width = 0;
    for (int i = 0; i < m_layout->count(); ++i) {
        QLayoutItem* item = m_layout->itemAt(i);
        if (item->widget() != m_content)
            width = std::max(width, item->minimumSize().width());
    }
    const QMargins margins = m_layout->contentsMargins();
    return width + margins.left() + margins.right();
}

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
    if (card && card == m_shownNewCard && m_newCardSheet->sheet())
        return;
    m_shownNewCard = card;
    if (!card || !m_parts.newCardSheet) {
        m_newCardSheet->close();
        return;
    }
    QPointer<BoardModel> model(m_board);
    QPointer<NewCardModel> shown(card);
    auto cancel = [model, shown] {
        // Only the sheet's own model is taken off the board: a newer one stays.
        if (model && shown && model->newCard() == shown)
            model->setNewCard(nullptr);
    };
    NewCardSheetInputs inputs{*card, m_board->isCreatingNewCard(),
                              [model] {
                                  if (!model)
                                      return;
                                  postTask(model, [model]() -> QCoro::Task<> {
                                      if (model)
                                          co_await model->createNewCardFolder();
                                  });
                              },
                              cancel};
    const auto factory = m_parts.newCardSheet;
    m_newCardSheet->present(
        [factory, model, inputs](QWidget* parent) -> QDialog* {
            return model ? factory(*model, inputs, parent) : nullptr;
        },
        // Closed by Escape or its window: nothing stays pending, as with Cancel.
        cancel);
}

void BoardView::presentProjectsAndTagsSheet() {
    if (!m_board)
        return;
    const bool managing = m_board->isManagingTaxonomy();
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

void BoardView::appStateChanged(Qt::ApplicationState state) {
    if (state != Qt::ApplicationActive || !m_board || m_board->isLoading())
        return;
    QPointer<BoardModel> model(m_board);
    postTask(this, [model]() -> QCoro::Task<> {
        if (model)
            co_await model->reload();
    });
}

void BoardView::focusBoard() {
    auto* frame = dynamic_cast<ContentFrame*>(m_content);
    if (!frame)
        return;
    frame->setFocus(Qt::OtherFocusReason);
    // Focus the window gave back to the board as the sheet went counts too.
    setBoardHasFocus(true);
}

void BoardView::setBoardHasFocus(bool focused) {
    if (m_boardHasFocus == focused)
        return;
    m_boardHasFocus = focused;
    if (!focused || !m_board)
        return;
    if (const auto write = selectionOnFocus(m_board->selectionGeometry(), m_board->visibleSelectedCard().has_value()))
        m_board->setSelectedCardID(write->cardID);
}

void BoardView::moveSelection(ArrowDirection direction) {
    if (!m_board)
        return;
    if (const auto write = selectionAfterArrow(m_board->selectionGeometry(), m_board->selectedCardID(), direction))
        m_board->setSelectedCardID(write->cardID);
}

// The column list that shows the selected card now, and its row there.
std::pair<BoardColumnView*, int> BoardView::selectedCardsColumn() const {
    if (!m_board || !m_board->selectedCardID() || !m_content)
        return {nullptr, -1};
    for (BoardColumnView* column : m_content->findChildren<BoardColumnView*>()) {
        const int row = column->columnModel()->rowOf(*m_board->selectedCardID());
        if (row >= 0 && column->isVisible())
            return {column, row};
    }
    return {nullptr, -1};
}

void BoardView::jumpSelection(ColumnJump jump) {
    if (!m_board)
        return;
    m_boardHasFocus = true;
    // A page is as many faces as the column shows at once, by the height of the selected one.
    qsizetype pageRows = 1;
    if (const auto [column, row] = selectedCardsColumn(); column) {
        CardListView* list = column->listView();
        const int face = list->visualRect(column->columnModel()->index(row)).height();
        if (face > 0)
            pageRows = std::max(1, list->viewport()->height() / face);
    }
    if (const auto write = selectionAfterJump(m_board->selectionGeometry(), m_board->selectedCardID(), jump, pageRows))
        m_board->setSelectedCardID(write->cardID);
}

void BoardView::openSelectedCardMenu() {
    const auto [column, row] = selectedCardsColumn();
    if (!column || !column->cardMenu())
        return;
    CardListView* list = column->listView();
    const QModelIndex index = column->columnModel()->index(row);
    list->scrollTo(index, QAbstractItemView::EnsureVisible);
    const QRect face = CardFaceDelegate::faceRect(list->visualRect(index));
    const std::optional<Card> card = cardNamed(m_board, *m_board->selectedCardID());
    if (card)
        column->cardMenu()->open(*card, list->viewport()->mapToGlobal(face.topLeft() + QPoint(16, face.height() / 2)));
}

BoardView::~BoardView() {
    // The questions are the board view's; they go with it, answering nothing.
    for (QMessageBox* box : {m_droppedFilesDialog.data(), m_bulkArchiveDialog.data(), m_removalDialog.data()})
        delete box;
}

void BoardView::hookColumns() {
    if (!m_content)
        return;
    m_hookedColumns.removeAll(nullptr);
    for (BoardColumnView* column : m_content->findChildren<BoardColumnView*>()) {
        if (m_hookedColumns.contains(column))
            continue;
        m_hookedColumns.append(column);
        connect(column, &BoardColumnView::archiveCompletedRequested, this, [this] {
            if (m_board)
                m_board->requestArchiveCompleted();
        });
    }
}

void BoardView::presentDroppedFiles() {
    if (!m_board || m_handingOverDrops)
        return;
    const QList<PendingFileDrop>& drops = m_board->pendingFileDrops();
    if (m_droppedFilesDialog && drops == m_shownDrops)
        return;
    if (m_droppedFilesDialog) {
        // Replaced or no longer pending: the old question goes without writing anything back.
        QPointer<QMessageBox> old = std::exchange(m_droppedFilesDialog, nullptr);
        old->done(QMessageBox::Cancel);
    }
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
        m_droppedFilesDialog = nullptr;
        m_shownDrops.clear();
        if (model)
            model->setPendingFileDrops({});
    });
    box->open();
}

void BoardView::presentBulkArchive() {
    if (!m_board)
        return;
    const std::optional<QStringList>& pending = m_board->pendingBulkArchive();
    if (m_bulkArchiveDialog && pending && *pending == m_shownBulkArchive)
        return;
    if (m_bulkArchiveDialog) {
        QPointer<QMessageBox> old = std::exchange(m_bulkArchiveDialog, nullptr);
        old->done(QMessageBox::Cancel);
    }
    m_shownBulkArchive.clear();
    if (!pending)
        return;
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
        m_bulkArchiveDialog = nullptr;
        m_shownBulkArchive.clear();
        if (model)
            model->cancelBulkArchive();
    });
    box->open();
}

void BoardView::confirmRemoval(const Card& card) {
    if (m_removalDialog) {
        QPointer<QMessageBox> old = std::exchange(m_removalDialog, nullptr);
        old->done(QMessageBox::Cancel);
    }
    QPointer<BoardModel> model(m_board);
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

void BoardView::showContent() {
    if (!m_board)
        return;
    int kind = flatBoard;
    switch (m_board->mode()) {
    case BoardMode::board:
        kind = m_board->groupByProject() ? groupedBoard : flatBoard;
        break;
    case BoardMode::dueSoon:
        kind = dueSoon;
        break;
    case BoardMode::archived:
        kind = archived;
        break;
    }
    if (kind == m_contentKind)
        return;
    const bool firstContent = m_contentKind < 0;
    m_contentKind = kind;
    const bool hadFocus = m_boardHasFocus;
    delete m_content;
    m_content = nullptr;
    m_boardHasFocus = false;
    switch (kind) {
    case flatBoard: {
        auto* frame = new ContentFrame(this, this);
        frame->layout()->setContentsMargins(10, 10, 10, 10);
        // Columns never get narrower than their least width: where the window cannot hold them all, the row
        // scrolls sideways (the cards scroll inside their columns), and follows the selection.
        auto* columns = new QScrollArea(frame);
        columns->setObjectName(QStringLiteral("boardColumns"));
        columns->setFrameShape(QFrame::NoFrame);
        columns->setWidgetResizable(true);
        columns->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        columns->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        columns->setFocusPolicy(Qt::NoFocus);
        columns->viewport()->setAutoFillBackground(false);
        auto* row = new ColumnRow(m_board, ProjectFilter::any(), true);
        columns->setWidget(row);
        row->setAutoFillBackground(false); // after setWidget, which turns it on
        connect(m_board, &BoardModel::selectedCardIDChanged, columns, [this, columns, row] {
            const std::optional<QString> id = m_board ? m_board->selectedCardID() : std::nullopt;
            for (BoardColumnView* column : row->columns()) {
                if (id && column->columnModel()->rowOf(*id) >= 0)
                    columns->ensureWidgetVisible(column, 0, 0);
            }
        });
        frame->layout()->addWidget(columns);
        m_content = frame;
        break;
    }
    case groupedBoard: {
        auto* frame = new ContentFrame(this, this);
        auto* lanes = new SwimlaneBoard(m_board, frame);
        // The keys are the frame's: the lanes scroll with the wheel and their bar, and follow the selection.
        lanes->setFocusPolicy(Qt::NoFocus);
        frame->layout()->addWidget(lanes);
        m_content = frame;
        break;
    }
    case dueSoon:
        m_content = m_parts.dueSoon ? m_parts.dueSoon(*m_board, this) : nullptr;
        if (!m_content) {
            m_content = makePending(QStringLiteral("Due Soon"), this);
            m_content->setObjectName(QStringLiteral("boardContent"));
        }
        break;
    default: {
        auto* archivedView = new ArchivedView(m_board, this);
        QPointer<BoardModel> model(m_board);
        connect(archivedView, &ArchivedView::revealRequested, this, [this, model](const QString& id) {
            if (const std::optional<Card> card = cardNamed(model, id)) {
                postTask(this, [model, card = *card]() -> QCoro::Task<> {
                    if (model)
                        co_await model->openInFinder(card);
                });
            }
        });
        connect(archivedView, &ArchivedView::unarchiveRequested, this, [this, model](const QString& id) {
            if (const std::optional<Card> card = cardNamed(model, id)) {
                postTask(this, [model, card = *card]() -> QCoro::Task<> {
                    if (model)
                        co_await model->unarchive(card);
                });
            }
        });
        archivedView->setObjectName(QStringLiteral("boardContent"));
        m_content = archivedView;
        break;
    }
    }
    m_layout->addWidget(m_content, 1);
    hookColumns();
    // Switching between the flat and the grouped board keeps the keyboard on the board.
    if (hadFocus)
        focusBoard();
    else if (firstContent && !isVisible())
        m_content->setFocus(Qt::ActiveWindowFocusReason);
}

void BoardView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (m_shownOnce)
        return;
    m_shownOnce = true;
    // The board opens with the keyboard on the board, not in the search field the window would hand it to; focus
    // given this way does not select a card. Focus the user put elsewhere stays there.
    postCall(this, [this] {
        QWidget* focused = QApplication::focusWidget();
        if (m_content && m_content->isVisible() && (!focused || isAncestorOf(focused)))
            m_content->setFocus(Qt::ActiveWindowFocusReason);
    });
}

QStringList BoardView::bannerNames() const {
    QStringList names;
    for (auto* banner : m_bannerWidgets)
        names.append(banner->objectName());
    return names;
}

QWidget* BoardView::banner(const QString& name) const {
    for (auto* banner : m_bannerWidgets) {
        if (banner->objectName() == name)
            return banner;
    }
    return nullptr;
}

void BoardView::showBanners() {
    if (!m_board)
        return;
    BannerInputs inputs;
    inputs.boardError = m_board->errorMessage();
    inputs.timerError = m_board->timer().errorMessage();
    if (const auto& notice = m_board->notice()) {
        inputs.noticeMessage = notice->message;
        inputs.undoableCardCount = notice->undoableCardIDs.size();
    }
    inputs.mode = m_board->mode();
    inputs.filterHidesEverything = m_board->filterHidesEverything();
    const BannerStack stack = bannerStack(inputs);
    // Unchanged strips stay as they are, a selection in their text included.
    const auto shown = std::pair(stack, stack.filteredEmpty ? m_board->filteredEmptyMessage() : QString());
    if (m_shownBanners == shown)
        return;
    m_shownBanners = shown;

    for (auto* banner : std::as_const(m_bannerWidgets)) {
        // Out of the stack at once; deleted later, since its own button may be what changed the board.
        m_banners->removeWidget(banner);
        banner->hide();
        banner->deleteLater();
    }
    m_bannerWidgets.clear();
    QPointer<BoardModel> board(m_board);
    if (stack.error) {
        m_bannerWidgets.append(makeErrorBanner(
            *stack.error,
            [board] {
                if (!board)
                    return;
                board->dismissError();
                board->timer().dismissError();
            },
            this));
    }
    if (stack.notice) {
        std::function<void()> undo;
        if (stack.noticeOffersUndo)
            undo = [this] { emit undoArchiveRequested(); };
        m_bannerWidgets.append(makeNoticeBanner(
            *stack.notice, std::move(undo),
            [board] {
                if (board)
                    board->showNotice(std::nullopt);
            },
            this));
    }
    if (m_updateBanner)
        m_banners->removeWidget(m_updateBanner);
    for (auto* banner : std::as_const(m_bannerWidgets))
        m_banners->addWidget(banner);
    // The update banner is always in the stack, under the notice and over the filtered-empty strip.
    if (m_updateBanner)
        m_banners->addWidget(m_updateBanner);
    if (stack.filteredEmpty) {
        m_bannerWidgets.append(makeFilteredEmptyBanner(m_board, this));
        m_banners->addWidget(m_bannerWidgets.last());
    }
}

void BoardView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), ThemeColor::background.resolve(palette()));
}

} // namespace tolvan
