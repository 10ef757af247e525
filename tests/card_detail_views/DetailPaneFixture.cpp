/*
 * Puts a card detail pane over the test board. The board gets the recording collaborators at
 * set-up; showPane then selects a card, builds the pane in a window of its own and waits until the
 * card is loaded. The selection has to come first, since the pane is built from the model alone.
 */
#include "DetailPaneFixture.h"

#include "support/TestEnvironment.h"

#include <QApplication>

namespace tolvan::test {

void PanePartFixture::TearDown() {
    QApplication::setPalette(QPalette());
    BoardModelFixture::TearDown();
}

Card PanePartFixture::current(const Card& card) const {
    for (const Card& shown : model->cards())
        if (shown.id == card.id)
            return shown;
    return card;
}

void DetailPaneFixture::SetUp() {
    BoardModelFixture::SetUp();
    connectBoard();
}

void DetailPaneFixture::TearDown() {
    // The window is the pane's Qt parent: destroyed first, it would delete the pane and leave this
    // pointer to delete it again.
    pane.reset();
    window.reset();
    PanePartFixture::TearDown();
}

void DetailPaneFixture::connectBoard() {
    model->setPasteboard(&pasteboard);
    model->setWorkspace(&workspace);
}

CardDetailServices DetailPaneFixture::paneServices(Defaults folds) {
    return CardDetailServices{workspace, pasteboard, clock, nullptr, nullptr, std::move(folds)};
}

Defaults DetailPaneFixture::foldSettings(std::initializer_list<DetailPaneSettings::Section> open) {
    // The stored flag means folded, so false is what opens a section.
    Defaults folds(makeTempDirectory() + u"/d.json"_qs);
    for (const DetailPaneSettings::Section section : open)
        folds.setBool(DetailPaneSettings::defaultsKey(section), false);
    return folds;
}

CardDetailView& DetailPaneFixture::showPane(const Card& card, Defaults folds, QSize size) {
    model->setSelectedCardID(card.id);
    openPane(std::move(folds), size);
    settle();
    return *pane;
}

void DetailPaneFixture::openPane(Defaults folds, QSize size) {
    window = std::make_unique<QWidget>();
    window->resize(size);
    pane.reset(new CardDetailView(*model, paneServices(std::move(folds)), window.get()));
    pane->resize(window->size());
    window->show();
}

void DetailPaneFixture::settle() {
    EXPECT_TRUE(waitUntil([&] {
        // The ids are compared so that a model still holding the previous card does not pass as
        // settled.
        return !pane || (!pane->isLoading() && !pane->detail().isLoading() && pane->detail().card() && pane->card() &&
                         pane->detail().card()->id == pane->card()->id);
    }));
    QApplication::processEvents();
}

} // namespace tolvan::test
