/*
 * Keeps the banner strips in step with the board. showBanners collects the model's messages, mode
 * and filter state, lets bannerStack decide which strips show, and rebuilds them only when the
 * answer differs from m_shownBanners. The strips on show are listed top to bottom in
 * m_bannerWidgets, which bannerNames and banner search by object name; the update banner is kept
 * outside that list.
 */
#include "board_views/ui/BoardView.h"

#include "board/BoardModel.h"
#include "board_views/BannerRules.h"
#include "board_views/ui/FilteredEmptyBanner.h"
#include "look/ui/Banners.h"
#include "timing/TimerModel.h"

#include <QVBoxLayout>

namespace tolvan {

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
    // The filtered-empty text is compared next to the stack, so a filter that goes from one empty
    // result to another still gets a strip with the new wording.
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
    // The strips' buttons are pressed later, when the board may be gone, so their callbacks hold a
    // guarded pointer.
    QPointer<BoardModel> board(m_board);
    // One strip serves both the board's and the timer's error, so closing it dismisses both;
    // otherwise the one left over could bring it straight back.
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
        // Stays an empty function when the notice has nothing to undo.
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
    // addWidget only appends, so the update banner is taken out and added again after the new
    // error and notice strips; left in place it would end up above them.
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

} // namespace tolvan
