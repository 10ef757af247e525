#pragma once

#include "switcher/SwitcherContent.h"

#include <QList>
#include <QObject>
#include <QString>

#include <cstdint>
#include <optional>

namespace tolvan {

// The panel's one-line message. Posting the same text again still gives a new value (a higher revision), so the
// line is announced again.
struct PostedNote {
    std::optional<QString> text;
    std::int64_t revision = 0;
    bool operator==(const PostedNote&) const = default;
};

// An open rename of a desktop's card; only the text changes while it is edited.
struct CardRenameDraft {
    QString spaceUUID;
    QString cardID;
    QString text;
    QString placeholder;
    bool operator==(const CardRenameDraft&) const = default;
};

// What the open switcher panel shows: made new each time the panel opens and dropped when it closes. Each property
// stores and signals only a value different from the one it holds.
class SwitcherState : public QObject {
    Q_OBJECT
public:
    explicit SwitcherState(QObject* parent = nullptr);

    const QString& query() const { return m_query; }
    const QList<WorkspaceRow>& rows() const { return m_rows; }
    const QList<ShortlistRow>& cards() const { return m_cards; }
    const TimerBlock& timer() const { return m_timer; }
    const SwitcherFooter& footer() const { return m_footer; }
    bool showsOnDesktopNote() const { return m_showsOnDesktopNote; }
    const std::optional<QString>& selectedSpaceUUID() const { return m_selectedSpaceUUID; }
    const std::optional<QString>& selectedCardID() const { return m_selectedCardID; }
    const std::optional<CardRenameDraft>& renameDraft() const { return m_renameDraft; }
    const PostedNote& posted() const { return m_posted; }

    void setQuery(QString query);
    void setRows(QList<WorkspaceRow> rows);
    void setCards(QList<ShortlistRow> cards);
    void setTimer(TimerBlock timer);
    void setFooter(SwitcherFooter footer);
    void setShowsOnDesktopNote(bool shows);
    void setSelectedSpaceUUID(std::optional<QString> space);
    void setSelectedCardID(std::optional<QString> card);
    void setRenameDraft(std::optional<CardRenameDraft> draft);
    void setPosted(PostedNote posted);

    // Shows the text on the message line (none: clears it) as a new note.
    void post(std::optional<QString> text);

    // ---- What the view shows, computed afresh on every read.

    // The rows and cards that pass the search: the query, lower-cased and never trimmed, is found in a row's label
    // or card name, or in a card's label. An empty query passes everything.
    QList<WorkspaceRow> visibleRows() const;
    QList<ShortlistRow> visibleCards() const;
    // The visible row of the selected desktop, or none.
    std::optional<WorkspaceRow> selectedRow() const;
    bool isRenaming() const { return m_renameDraft.has_value(); }
    // The digit shown before the visible row at the index: "1" to "9", "0" for the tenth; none beyond, while
    // searching or while a rename is open.
    std::optional<QString> digitHint(qsizetype index) const;
    // The visible row that the digit key chooses (the row carrying that digit hint), or none.
    std::optional<WorkspaceRow> rowForDigit(int digit) const;
    // Whether the line on adding desktops follows the rows: no search and at least one desktop.
    bool showsDesktopHint() const;
    // "desktop:" + the selected desktop, else "card:" + the selected card, else none.
    std::optional<QString> scrollTarget() const;

    // Selects the first visible row, else the first visible card, else nothing.
    void selectFirst();
    // Selects the first visible current row; without one, the first item.
    void selectCurrentDesktop();
    // Keeps the selection valid after the rows and cards were replaced; previousRowIndex is the index among the
    // visible rows before the replacement of the row that was selected.
    void reconcileSelection(std::optional<qsizetype> previousRowIndex);
    // Moves the selection one item (step +1 or -1) over the visible rows followed by the visible cards, without
    // wrapping around; with nothing selected either step selects the first item.
    void moveSelection(int step);
    // The index among the visible rows of the selected desktop, or none.
    std::optional<qsizetype> selectedRowIndex() const;

signals:
    void queryChanged();
    void rowsChanged();
    void cardsChanged();
    void timerChanged();
    void footerChanged();
    void showsOnDesktopNoteChanged();
    void selectedSpaceUUIDChanged();
    void selectedCardIDChanged();
    void renameDraftChanged();
    void postedChanged();

private:
    void selectDesktop(std::optional<QString> space);
    void selectCard(std::optional<QString> card);

    QString m_query;
    QList<WorkspaceRow> m_rows;
    QList<ShortlistRow> m_cards;
    TimerBlock m_timer;
    SwitcherFooter m_footer;
    bool m_showsOnDesktopNote = false;
    std::optional<QString> m_selectedSpaceUUID;
    std::optional<QString> m_selectedCardID;
    std::optional<CardRenameDraft> m_renameDraft;
    PostedNote m_posted;
};

} // namespace tolvan
