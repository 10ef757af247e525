/*
 * Holds the state of the panel in which the user picks a destination card: the candidates, the
 * search, the selection, the mode and the phase. The search text is matched against folded texts
 * prepared in advance, and the matches are cached as indices into the candidate list. Selection by
 * keyboard, the empty message and the permission to commit all read those same indices, so they
 * agree on what is visible. Whatever changes the candidates or the search text must mark the cache
 * invalid before anything reads it.
 */
#include "services/SendToFolderModel.h"

#include "base/Observable.h"
#include "base/Text.h"
#include "board/SearchFolding.h"

namespace tolvan {

namespace {

QString noun(int count) {
    return count == 1 ? u"item"_qs : u"items"_qs;
}

} // namespace

SendToFolderModel::SendToFolderModel(QList<DestinationCandidate> candidates, int payloadCount, QObject* parent)
    : QObject(parent)
    , m_candidates(std::move(candidates))
    , m_payloadCount(payloadCount) {
    // Preselects the first candidate whose folder is available, or none. The member is set
    // directly, without a change signal, as nothing can be connected yet.
    foldCandidates();
    for (const DestinationCandidate& candidate : m_candidates) {
        if (candidate.isAvailable) {
            m_selectedID = candidate.id;
            break;
        }
    }
}

// Keeps one folded text per candidate at the same index, so it has to run after each change of the
// list. Name and project are joined by a space, so a search can match either, or run from the end
// of the name into the project.
void SendToFolderModel::foldCandidates() {
    m_foldedCandidates.clear();
    m_foldedCandidates.reserve(m_candidates.size());
    for (const DestinationCandidate& candidate : m_candidates)
        m_foldedCandidates.append(foldedForSearch(candidate.name + u' ' + candidate.projectName.value_or(QString())));
    m_visibleValid = false;
}

void SendToFolderModel::setCandidates(QList<DestinationCandidate> candidates) {
    if (m_candidates == candidates)
        return;
    // The list must be replaced before it is folded, and folded before the signal, so that
    // listeners do not read old matches. The selection stays as it is; canCommit() checks it
    // against the new list.
    m_candidates = std::move(candidates);
    foldCandidates();
    emit candidatesChanged();
}

void SendToFolderModel::setSearchText(const QString& text) {
    if (m_searchText != text) {
        m_searchText = text;
        m_visibleValid = false;
        emit searchTextChanged();
    }
    // Runs even when the text is unchanged, which restores a valid selection if the old one is no
    // longer visible or available.
    reconcileSelection();
}

void SendToFolderModel::setMode(Mode mode) {
    updateProperty(this, m_mode, mode, &SendToFolderModel::modeChanged);
}

void SendToFolderModel::setPhase(Phase phase) {
    updateProperty(this, m_phase, phase, &SendToFolderModel::phaseChanged);
}

void SendToFolderModel::setSelectedID(std::optional<QString> id) {
    updateProperty(this, m_selectedID, std::move(id), &SendToFolderModel::selectedIDChanged);
}

void SendToFolderModel::setReportLines(QList<RelocationReport::Line> lines) {
    updateProperty(this, m_reportLines, std::move(lines), &SendToFolderModel::reportLinesChanged);
}

void SendToFolderModel::setReportSummary(std::optional<QString> summary) {
    updateProperty(this, m_reportSummary, std::move(summary), &SendToFolderModel::reportSummaryChanged);
}

// Computes the matches on first use after a change and returns the cached list after that. The
// reference points at the cache itself, so a caller must not hold it across a change of candidates
// or search text.
const QList<qsizetype>& SendToFolderModel::visibleIndices() const {
    if (m_visibleValid)
        return m_visible;
    m_visible.clear();
    const QString trimmed = text::trimmedHorizontal(m_searchText);
    // A search of nothing but blanks counts as no search and shows every candidate.
    if (trimmed.isEmpty()) {
        m_visible.reserve(m_candidates.size());
        for (qsizetype i = 0; i < m_candidates.size(); ++i)
            m_visible.append(i);
    } else {
        const QString folded = foldedForSearch(trimmed);
        for (qsizetype i = 0; i < m_foldedCandidates.size(); ++i) {
            if (m_foldedCandidates[i].contains(folded))
                m_visible.append(i);
        }
    }
    m_visibleValid = true;
    return m_visible;
}

QList<DestinationCandidate> SendToFolderModel::visibleCandidates() const {
    const QList<qsizetype>& indices = visibleIndices();
    // The indices are distinct, so equal sizes mean that nothing was filtered out and the whole
    // list can be returned as it stands.
    if (indices.size() == m_candidates.size())
        return m_candidates;
    QList<DestinationCandidate> visible;
    visible.reserve(indices.size());
    for (const qsizetype i : indices)
        visible.append(m_candidates[i]);
    return visible;
}

QList<DestinationCandidate> SendToFolderModel::selectableCandidates() const {
    QList<DestinationCandidate> selectable;
    for (const qsizetype i : visibleIndices()) {
        if (m_candidates[i].isAvailable)
            selectable.append(m_candidates[i]);
    }
    return selectable;
}

// Goes from the broadest cause to the narrowest: no candidates at all, none that matches, none of
// the matches available. No text is returned as soon as one visible candidate can be chosen.
std::optional<QString> SendToFolderModel::emptyText() const {
    if (m_candidates.isEmpty())
        return u"No cards yet. Add a folder to Tolvan first, then try again."_qs;
    const QList<qsizetype>& indices = visibleIndices();
    if (indices.isEmpty())
        return u"No card matches \u201C"_qs + text::trimmedHorizontal(m_searchText) + u"\u201D."_qs;
    for (const qsizetype i : indices) {
        if (m_candidates[i].isAvailable)
            return std::nullopt;
    }
    return u"No matching card's folder can be found right now."_qs;
}

// An unknown id or an unavailable candidate leaves the selection alone. The search covers all
// candidates, not just the visible ones.
void SendToFolderModel::select(const QString& id) {
    for (const DestinationCandidate& candidate : m_candidates) {
        if (candidate.id == id) {
            if (candidate.isAvailable)
                setSelectedID(id);
            return;
        }
    }
}

// Steps through the visible, available candidates, skipping the others.
void SendToFolderModel::moveSelection(int offset) {
    const QList<DestinationCandidate> selectable = selectableCandidates();
    if (selectable.isEmpty()) {
        setSelectedID(std::nullopt);
        return;
    }
    qsizetype index = -1;
    if (m_selectedID) {
        for (qsizetype i = 0; i < selectable.size(); ++i) {
            if (selectable[i].id == *m_selectedID) {
                index = i;
                break;
            }
        }
    }
    // With no selection, or one that is hidden or unavailable, the first candidate is chosen
    // whatever the offset.
    if (index < 0) {
        setSelectedID(selectable.first().id);
        return;
    }
    // Stops at the ends and does not wrap: with four candidates, index 3 moved by 1 stays at 3,
    // and index 1 moved by -5 goes to 0.
    const qsizetype moved = std::clamp<qsizetype>(index + offset, 0, selectable.size() - 1);
    setSelectedID(selectable[moved].id);
}

// Keeps the selection if it is visible and available; otherwise takes the first candidate that is,
// or clears it. The loop cannot stop at the first one, because the current selection may come
// later in the list.
void SendToFolderModel::reconcileSelection() {
    std::optional<QString> first;
    for (const qsizetype i : visibleIndices()) {
        const DestinationCandidate& candidate = m_candidates[i];
        if (!candidate.isAvailable)
            continue;
        if (m_selectedID && candidate.id == *m_selectedID)
            return;
        if (!first)
            first = candidate.id;
    }
    setSelectedID(first);
}

// Needs the picking phase, at least one item and a selection that is visible and available. A
// selected card that the search hides therefore cannot be committed to.
bool SendToFolderModel::canCommit() const {
    if (m_phase != Phase::picking || m_payloadCount < 1 || !m_selectedID)
        return false;
    for (const qsizetype i : visibleIndices()) {
        if (m_candidates[i].isAvailable && m_candidates[i].id == *m_selectedID)
            return true;
    }
    return false;
}

// One item in copy mode gives "Copy 1 item"; three in move mode give "Move 3 items to the Trash".
QString SendToFolderModel::commitTitle() const {
    const QString count = QString::number(m_payloadCount) + u' ' + noun(m_payloadCount);
    return m_mode == Mode::copy ? u"Copy "_qs + count : u"Move "_qs + count + u" to the Trash"_qs;
}

QString SendToFolderModel::panelTitle() const {
    return u"Send "_qs + QString::number(m_payloadCount) + u' ' + noun(m_payloadCount) + u" to\u2026"_qs;
}

} // namespace tolvan
