#pragma once

#include "look/ui/Banners.h"

namespace tolvan {

class BoardModel;

// The filter hides every card: the board's message and "Clear filters".
BannerChrome* makeFilteredEmptyBanner(BoardModel* board, QWidget* parent);

} // namespace tolvan
