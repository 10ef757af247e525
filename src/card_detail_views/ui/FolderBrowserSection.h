#pragma once

#include "card_detail_views/ui/PaneDisclosure.h"
#include "card_detail_views/ui/PaneRowList.h"
#include "folders/FolderEntry.h"

#include <QPointer>

class QLabel;

namespace tolvan {

class CardDetailModel;
class MotionPreference;

// The top level of the card's folder, a row per entry in the listing's order: "folder" or "doc", the name on one
// line shortened in the middle (secondary for a folder), and at the trailing edge the checkmark of a file that is
// already a key file or, while the pointer is over a file that is not, the link "Add to Key Files". A click on a
// file that is not a key file (and whose add is not under way) adds it; folders and key files ignore clicks.
class FolderEntryList : public PaneRowList {
    Q_OBJECT
public:
    FolderEntryList(CardDetailModel& detail, QWidget* parent = nullptr);

    const FolderEntry& entry(int row) const { return m_entries.at(row); }
    // What the row shows at its trailing edge now.
    enum class Trailing { nothing, keyFileMark, addButton };
    Trailing trailing(int row) const;
    // Where the trailing item of a row is drawn, within the row (empty when it shows nothing).
    QRect trailingRect(int row) const;

    QString toolTipAt(int row, const QPoint& inRow) const override;
    QString rowKey(int row) const override { return m_entries.at(row).identity(); }

protected:
    void paintRow(QPainter& painter, int row, const QRect& rect, bool hovered) override;

private:
    void showEntries();
    void clicked(int row);
    bool isTakenAsKeyFile(const FolderEntry& entry) const;

    QPointer<CardDetailModel> m_detail;
    QList<FolderEntry> m_entries;
};

// The Folder pane: the collapsible pane "Folder", summarised "Unreadable", "Empty" or the number of entries ("1
// item", "12 items"), showing "This folder cannot be read right now.", "This folder is empty." or the rows with the
// note that only the top level is shown.
class FolderBrowserSection : public PaneDisclosure {
    Q_OBJECT
public:
    static QString unreadableText();
    static QString emptyText();
    static QString noteText();

    FolderBrowserSection(CardDetailModel& detail, Binding isExpanded, MotionPreference* motion,
                         QWidget* parent = nullptr);

    // The rows while the pane is open on a listing with entries, else null.
    FolderEntryList* list() const;
    // The text of the open pane: the state's sentence, or the note under the rows; null while closed.
    QLabel* message() const;

private:
    void showSummary();

    QPointer<CardDetailModel> m_detail;
};

} // namespace tolvan
