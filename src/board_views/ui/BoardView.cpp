#include "board_views/ui/BoardView.h"

#include "board/BoardModel.h"
#include "board_views/BannerRules.h"
#include "board_views/ThemeColor.h"
#include "board_views/ui/ArchivedView.h"
#include "board_views/ui/Banners.h"
#include "board_views/ui/ColumnRow.h"
#include "timing/TimerModel.h"

#include <QLabel>
#include <QPainter>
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

} // namespace

BoardView::BoardView(BoardModel* board, QWidget* parent)
    : QWidget(parent)
    , m_board(board)
    , m_layout(new QVBoxLayout(this))
    , m_banners(new QVBoxLayout) {
    setObjectName(QStringLiteral("board"));
    setAccessibleName(QStringLiteral("Board"));
    setMinimumSize(940, 500);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    m_banners->setContentsMargins(0, 0, 0, 0);
    m_banners->setSpacing(0);
    m_layout->addLayout(m_banners);
    if (board) {
        connect(board, &BoardModel::groupByProjectChanged, this, &BoardView::showContent);
        connect(board, &BoardModel::modeChanged, this, &BoardView::showContent);
        for (auto signal : {&BoardModel::errorMessageChanged, &BoardModel::noticeChanged, &BoardModel::modeChanged,
                            &BoardModel::filterChanged, &BoardModel::cardsChanged, &BoardModel::tagIDsByCardChanged}) {
            connect(board, signal, this, &BoardView::showBanners);
        }
        connect(&board->timer(), &TimerModel::errorMessageChanged, this, &BoardView::showBanners);
    }
    showBanners();
    showContent();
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
    m_contentKind = kind;
    delete m_content;
    switch (kind) {
    case flatBoard: {
        auto* padded = new QWidget(this);
        auto* layout = new QVBoxLayout(padded);
        layout->setContentsMargins(10, 10, 10, 10);
        layout->addWidget(new ColumnRow(m_board, ProjectFilter::any(), true, padded));
        m_content = padded;
        break;
    }
    case groupedBoard:
        m_content = new SwimlaneBoard(m_board, this);
        break;
    case dueSoon:
        m_content = makePending(QStringLiteral("Due Soon"), this);
        break;
    default:
        m_content = new ArchivedView(m_board, this);
        break;
    }
    m_content->setObjectName(QStringLiteral("boardContent"));
    m_layout->addWidget(m_content, 1);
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
    if (stack.filteredEmpty)
        m_bannerWidgets.append(makeFilteredEmptyBanner(m_board, this));
    for (auto* banner : std::as_const(m_bannerWidgets))
        m_banners->addWidget(banner);
}

void BoardView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), ThemeColor::background.resolve(palette()));
}

} // namespace tolvan
