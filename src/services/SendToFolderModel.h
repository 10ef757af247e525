#pragma once

#include "services/RelocationReport.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

namespace tolvan {

// One card offered as a destination of the send-to-folder panel.
struct DestinationCandidate {
    QString id;
    QString name;
    std::optional<QString> projectName;
    bool isAvailable = false; // the card's folder can receive files now
    bool operator==(const DestinationCandidate&) const = default;
};

// The state of the send-to-folder panel: the cards offered, the search, copy or move, the selection, the phase and
// the report. Every field tells of changes only when its value changed. Main thread.
class SendToFolderModel : public QObject {
    Q_OBJECT

public:
    enum class Mode { copy, move };
    enum class Phase { picking, running, reported };

    // Selects the first available candidate, if any.
    SendToFolderModel(QList<DestinationCandidate> candidates, int payloadCount, QObject* parent = nullptr);

    const QList<DestinationCandidate>& candidates() const { return m_candidates; }
    void setCandidates(QList<DestinationCandidate> candidates);
    int payloadCount() const { return m_payloadCount; }
    const QString& searchText() const { return m_searchText; }
    // Writes the text and reconciles the selection, also when the text is the same.
    void setSearchText(const QString& text);
    Mode mode() const { return m_mode; }
    void setMode(Mode mode);
    Phase phase() const { return m_phase; }
    void setPhase(Phase phase);
    const std::optional<QString>& selectedID() const { return m_selectedID; }
    void setSelectedID(std::optional<QString> id);
    const QList<RelocationReport::Line>& reportLines() const { return m_reportLines; }
    void setReportLines(QList<RelocationReport::Line> lines);
    const std::optional<QString>& reportSummary() const { return m_reportSummary; }
    void setReportSummary(std::optional<QString> summary);

    // The candidates that match the search (blanks and tabs trimmed; case and diacritics ignored, no locale).
    QList<DestinationCandidate> visibleCandidates() const;
    // The visible candidates that are available.
    QList<DestinationCandidate> selectableCandidates() const;
    // Why no row can be chosen; nothing while the list is shown.
    std::optional<QString> emptyText() const;

    // Selects the candidate when it exists and is available; otherwise nothing changes.
    void select(const QString& id);
    // Moves the selection within the selectable candidates, without wrapping.
    void moveSelection(int offset);
    // Keeps a selection the search still shows as selectable, else selects the first selectable candidate.
    void reconcileSelection();

    // Picking, something to send, and a selection that the search shows as available.
    bool canCommit() const;
    QString commitTitle() const;
    QString panelTitle() const; // "Send 2 items to…"

signals:
    void candidatesChanged();
    void searchTextChanged();
    void modeChanged();
    void phaseChanged();
    void selectedIDChanged();
    void reportLinesChanged();
    void reportSummaryChanged();

private:
    // The positions in candidates of the visible ones, worked out once per search text.
    const QList<qsizetype>& visibleIndices() const;
    void foldCandidates();

    QList<DestinationCandidate> m_candidates;
    QStringList m_foldedCandidates; // "name project" of each candidate, folded for search
    int m_payloadCount = 0;
    QString m_searchText;
    Mode m_mode = Mode::copy;
    Phase m_phase = Phase::picking;
    std::optional<QString> m_selectedID;
    QList<RelocationReport::Line> m_reportLines;
    std::optional<QString> m_reportSummary;

    mutable bool m_visibleValid = false;
    mutable QList<qsizetype> m_visible;
};

} // namespace tolvan
