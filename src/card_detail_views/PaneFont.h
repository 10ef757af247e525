#pragma once

#include <QFont>

namespace tolvan {

// The five fonts of the card detail pane: the application font's family at a fixed size in points, scaled by the
// one size scale. Made once, at first use.
namespace PaneFont {
// 17 points, semibold: the card title in the pane header.
const QFont& cardTitle();
// 13 points, semibold: pane titles and task card titles.
const QFont& paneTitle();
// 13 points: the goal text.
const QFont& body();
// 12 points: regular pane buttons, pane menus and picks, placeholders.
const QFont& control();
// 11 points: small, muted and quiet buttons, summaries, labels, captions.
const QFont& caption();
} // namespace PaneFont

} // namespace tolvan
