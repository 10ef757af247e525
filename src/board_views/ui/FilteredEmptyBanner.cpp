/*
 * Builds a banner from the board's current message, so the board must not be null, and adds a link
 * that puts a default filter in place.
 */
#include "board_views/ui/FilteredEmptyBanner.h"

#include "board/BoardModel.h"

#include <QPointer>

namespace tolvan {

BannerChrome* makeFilteredEmptyBanner(BoardModel* board, QWidget* parent) {
    auto* banner = new BannerChrome(ThemeColor::bannerFill, ThemeColor::bannerRule, parent);
    banner->setObjectName(QStringLiteral("filteredEmptyBanner"));
    banner->setAccessibleName(QStringLiteral("board.filteredEmpty"));
    banner->addSymbolAndMessage(BannerSymbol::Kind::filter, ThemeColor::secondaryText, board->filteredEmptyMessage(),
                                false);
    // The banner may outlive the board, so the link holds it weakly and does nothing once it is
    // gone.
    QPointer<BoardModel> weak(board);
    banner->addLink(QStringLiteral("Clear filters"), [weak] {
        if (weak)
            weak->setFilter(BoardFilter{});
    });
    return banner;
}

} // namespace tolvan
