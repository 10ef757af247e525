#pragma once

// The card detail pane over a real board on a temporary store: made for the board's selected card with recording
// collaborators and fold settings of its own, shown in a window, and settled once its load is done.

#include "support/BoardModelFixture.h"

#include "card_detail_views/DetailPaneSettings.h"
#include "card_detail_views/ui/CardDetailView.h"
#include "support/RecordingPasteboard.h"
#include "support/RecordingWorkspace.h"

#include <QSize>
#include <QWidget>

#include <initializer_list>
#include <memory>

namespace tolvan::test {

// A part of the pane over a real board: the board's palette put back after the test, and a card as the board holds
// it now.
class PanePartFixture : public BoardModelFixture {
protected:
    void TearDown() override;

    Card current(const Card& card) const;
};

class DetailPaneFixture : public PanePartFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    // Hands the board the recording pasteboard and file manager (again after the board was made anew).
    void connectBoard();
    // What the pane is made with: the recording collaborators and the fold settings given.
    virtual CardDetailServices paneServices(Defaults folds);
    // Fold settings in a file of their own, the panes named open.
    static Defaults foldSettings(std::initializer_list<DetailPaneSettings::Section> open = {});

    // Selects the card and shows the pane for it in a window of the size, once its load is done.
    CardDetailView& showPane(const Card& card, Defaults folds = foldSettings(), QSize size = {380, 760});
    // Makes the pane for the board's selected card in a new window of the size and shows it.
    void openPane(Defaults folds, QSize size = {380, 760});
    // Waits until neither the pane nor its model is loading and the model holds the card the pane shows.
    void settle();

    RecordingPasteboard pasteboard;
    RecordingWorkspace workspace;
    std::unique_ptr<QWidget> window;
    std::unique_ptr<CardDetailView> pane;
};

} // namespace tolvan::test
