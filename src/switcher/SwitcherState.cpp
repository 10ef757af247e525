/*
 * Holds the switcher panel's values and derives from them the filtered lists, the digit hints and
 * the selection. Each setter passes its value and its signal to updateProperty, while the derived
 * reads go through visibleRows and visibleCards, so the search query shapes them. The selection is
 * two optional IDs, one for a desktop and one for a card; selectDesktop and selectCard keep at
 * most one set. To replace the content, read selectedRowIndex first, then set the rows and cards,
 * then pass that index to reconcileSelection.
 */
#include "switcher/SwitcherState.h"

#include "base/Observable.h"

#include <algorithm>

namespace tolvan {

SwitcherState::SwitcherState(QObject* parent)
    : QObject(parent) {
    // Both values equal the defaults in SwitcherFooter: until setFooter is called, names show and
    // the timing part is absent.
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

// Sets this ID alone and leaves a selected card in place; selectDesktop is the call that keeps the
// two selections exclusive.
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
    // The raised revision makes the note differ from the held one even when the text is the same,
    // so postedChanged is still emitted.
    setPosted(PostedNote{std::move(text), m_posted.revision + 1});
}

namespace {

// Only the text is lower-cased here; the caller must pass a query already in lower case, or a
// capital in it would never match.
bool passes(const QString& text, const QString& loweredQuery) {
    return text.toLower().contains(loweredQuery);
}

} // namespace

QList<WorkspaceRow> SwitcherState::visibleRows() const {
    if (m_query.isEmpty())
        return m_rows;
    const QString query = m_query.toLower();
    QList<WorkspaceRow> visible;
    for (const WorkspaceRow& row : m_rows)
        if (passes(row.label, query) || (row.cardName && passes(*row.cardName, query)))
            visible.append(row);
    return visible;
}

QList<ShortlistRow> SwitcherState::visibleCards() const {
    if (m_query.isEmpty())
        return m_cards;
    const QString query = m_query.toLower();
    QList<ShortlistRow> visible;
    for (const ShortlistRow& card : m_cards)
        if (passes(card.label, query))
            visible.append(card);
    return visible;
}

// A selected desktop that the search hides gives none, although its ID stays in
// m_selectedSpaceUUID.
std::optional<WorkspaceRow> SwitcherState::selectedRow() const {
    if (!m_selectedSpaceUUID)
        return std::nullopt;
    for (const WorkspaceRow& row : visibleRows())
        if (row.spaceUUID == *m_selectedSpaceUUID)
            return row;
    return std::nullopt;
}

std::optional<qsizetype> SwitcherState::selectedRowIndex() const {
    if (!m_selectedSpaceUUID)
        return std::nullopt;
    const QList<WorkspaceRow> rows = visibleRows();
    for (qsizetype index = 0; index < rows.size(); ++index)
        if (rows[index].spaceUUID == *m_selectedSpaceUUID)
            return index;
    return std::nullopt;
}

std::optional<QString> SwitcherState::digitHint(qsizetype index) const {
    if (isRenaming() || !m_query.isEmpty() || index < 0 || index > 9)
        return std::nullopt;
    // Index 0 gives "1", index 8 gives "9" and index 9 gives "0", as the keys lie on a keyboard.
    return index == 9 ? QStringLiteral("0") : QString::number(index + 1);
}

std::optional<WorkspaceRow> SwitcherState::rowForDigit(int digit) const {
    if (isRenaming() || !m_query.isEmpty() || digit < 0 || digit > 9)
        return std::nullopt;
    // The inverse of digitHint, so both must change together: digit 3 gives index 2, digit 0 gives
    // index 9. With four rows, digit 7 gives index 6 and so no row.
    const qsizetype index = digit == 0 ? 9 : digit - 1;
    const QList<WorkspaceRow> rows = visibleRows();
    if (index >= rows.size())
        return std::nullopt;
    return rows[index];
}

bool SwitcherState::showsDesktopHint() const {
    return m_query.isEmpty() && !m_rows.isEmpty();
}

// The prefixes must match those of SwitcherViewRules::identity, so that the target equals the
// identity of the selected item's list entry.
std::optional<QString> SwitcherState::scrollTarget() const {
    if (m_selectedSpaceUUID)
        return QStringLiteral("desktop:") + *m_selectedSpaceUUID;
    if (m_selectedCardID)
        return QStringLiteral("card:") + *m_selectedCardID;
    return std::nullopt;
}

void SwitcherState::selectDesktop(std::optional<QString> space) {
    // The card selection is cleared first, so that observers never see two selections.
    setSelectedCardID(std::nullopt);
    setSelectedSpaceUUID(std::move(space));
}

void SwitcherState::selectCard(std::optional<QString> card) {
    setSelectedSpaceUUID(std::nullopt);
    setSelectedCardID(std::move(card));
}

void SwitcherState::selectFirst() {
    const QList<WorkspaceRow> rows = visibleRows();
    if (!rows.isEmpty()) {
        selectDesktop(rows.first().spaceUUID);
        return;
    }
    const QList<ShortlistRow> cards = visibleCards();
    // With no visible card either, selectCard(nullopt) clears both IDs, so nothing stays selected.
    selectCard(cards.isEmpty() ? std::nullopt : std::optional<QString>(cards.first().cardID));
}

void SwitcherState::selectCurrentDesktop() {
    for (const WorkspaceRow& row : visibleRows())
        if (row.isCurrent) {
            selectDesktop(row.spaceUUID);
            return;
        }
    selectFirst();
}

void SwitcherState::reconcileSelection(std::optional<qsizetype> previousRowIndex) {
    // A card that is still visible keeps the selection. One that is gone is cleared, and the
    // search for a substitute goes on below with the rows.
    if (m_selectedCardID) {
        for (const ShortlistRow& card : visibleCards())
            if (card.cardID == *m_selectedCardID)
                return;
        setSelectedCardID(std::nullopt);
    }
    if (selectedRow())
        return;
    const QList<WorkspaceRow> rows = visibleRows();
    // The current desktop is preferred to the row at the old position.
    for (const WorkspaceRow& row : rows)
        if (row.isCurrent) {
            selectDesktop(row.spaceUUID);
            return;
        }
    if (rows.isEmpty()) {
        const QList<ShortlistRow> cards = visibleCards();
        selectCard(cards.isEmpty() ? std::nullopt : std::optional<QString>(cards.first().cardID));
        return;
    }
    // The old position is cut to the last row: index 4 with three rows left gives min(4, 2) = 2.
    // The rows are not empty here, so the size less one is at least 0.
    const qsizetype index = std::min(previousRowIndex.value_or(0), rows.size() - 1);
    selectDesktop(rows[std::max<qsizetype>(index, 0)].spaceUUID);
}

void SwitcherState::moveSelection(int step) {
    const QList<WorkspaceRow> rows = visibleRows();
    const QList<ShortlistRow> cards = visibleCards();
    const qsizetype count = rows.size() + cards.size();
    if (count == 0)
        return;
    // Rows and cards share one run of positions, cards starting at rows.size(). With three rows
    // and two cards, the first card is position 3, and a step of -1 leads to 2, the last row. A
    // selection that is missing or hidden stays at -1, from which +1 gives 0 and -1 gives -2,
    // which the clamp lifts to 0.
    qsizetype current = -1;
    if (const std::optional<qsizetype> row = selectedRowIndex()) {
        current = *row;
    } else if (m_selectedCardID) {
        for (qsizetype index = 0; index < cards.size(); ++index)
            if (cards[index].cardID == *m_selectedCardID)
                current = rows.size() + index;
    }
    const qsizetype next = std::clamp<qsizetype>(current + step, 0, count - 1);
    if (next < rows.size())
        selectDesktop(rows[next].spaceUUID);
    else
        selectCard(cards[next - rows.size()].cardID);
}

} // namespace tolvan
