#include "switcher/SwitcherState.h"

#include "base/Observable.h"

namespace tolvan {

SwitcherState::SwitcherState(QObject* parent)
    : QObject(parent) {
    m_footer.showsNames = true;
    m_footer.timing.kind = SwitcherFooter::Timing::Kind::absent;
}

void SwitcherState::setQuery(QString query) {
    updateProperty(this, m_query, std::move(query), &SwitcherState::queryChanged);
}

void SwitcherState::setRows(QList<WorkspaceRow> rows) {
    updateProperty(this, m_rows, std::move(rows), &SwitcherState::rowsChanged);
}

void SwitcherState::setCards(QList<ShortlistRow> cards) {
    updateProperty(this, m_cards, std::move(cards), &SwitcherState::cardsChanged);
}

void SwitcherState::setTimer(TimerBlock timer) {
    updateProperty(this, m_timer, std::move(timer), &SwitcherState::timerChanged);
}

void SwitcherState::setFooter(SwitcherFooter footer) {
    updateProperty(this, m_footer, std::move(footer), &SwitcherState::footerChanged);
}

void SwitcherState::setShowsOnDesktopNote(bool shows) {
    updateProperty(this, m_showsOnDesktopNote, shows, &SwitcherState::showsOnDesktopNoteChanged);
}

void SwitcherState::setSelectedSpaceUUID(std::optional<QString> space) {
    updateProperty(this, m_selectedSpaceUUID, std::move(space), &SwitcherState::selectedSpaceUUIDChanged);
}

void SwitcherState::setSelectedCardID(std::optional<QString> card) {
    updateProperty(this, m_selectedCardID, std::move(card), &SwitcherState::selectedCardIDChanged);
}

void SwitcherState::setRenameDraft(std::optional<CardRenameDraft> draft) {
    updateProperty(this, m_renameDraft, std::move(draft), &SwitcherState::renameDraftChanged);
}

void SwitcherState::setPosted(PostedNote posted) {
    updateProperty(this, m_posted, std::move(posted), &SwitcherState::postedChanged);
}

void SwitcherState::post(std::optional<QString> text) {
    setPosted(PostedNote{std::move(text), m_posted.revision + 1});
}

} // namespace tolvan
