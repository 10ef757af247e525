#pragma once

#include "card_detail_views/ui/PaneDisclosure.h"
#include "card_detail_views/ui/PaneRowList.h"
#include "store/ChecklistItem.h"

#include <QMenu>
#include <QPointer>

class QLabel;

namespace tolvan {

class CardDetailModel;
class MotionPreference;

// The key files of the card as one focusable list, a row per key file in the model's order: the done mark (its own
// hit area), the name on one line shortened in the middle, struck through when done and secondary when missing, and
// for a missing file the orange question mark with its tooltip. A single click selects the row and focuses the
// list, a double click opens the file, the context menu opens, previews, reveals or removes it without changing
// the selection, and Space previews the selected key file (with nothing selected it goes on to the window).
class ChecklistList : public PaneRowList {
    Q_OBJECT
public:
    ChecklistList(CardDetailModel& detail, QWidget* parent = nullptr);

    const ChecklistItem& item(int row) const { return m_items.at(row); }
    // The row whose item is selected, -1 for none.
    int selectedRow() const;
    // Where the done mark of a row is hit, within the row.
    QRect doneMarkRect() const;
    // The context menu now open, or null.
    QMenu* contextMenu() const { return m_menu; }
    // The menu of a row: "Open", "Quick Look", "Reveal in Finder", a separator, "Remove from Key Files".
    QMenu* makeContextMenu(int row);

    QString toolTipAt(int row, const QPoint& inRow) const override;
    QString rowKey(int row) const override { return m_items.at(row).id; }

protected:
    void paintRow(QPainter& painter, int row, const QRect& rect, bool hovered) override;
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void showItems();
    void clicked(int row, QPoint inRow);
    void doubleClicked(int row, QPoint inRow);

    QPointer<CardDetailModel> m_detail;
    QList<ChecklistItem> m_items;
    QPointer<QMenu> m_menu;
};

// The Key files pane: the collapsible pane "Key files" with the count of key files as its summary ("None", "1
// file", "2 files"), showing the hint to add files from the folder while there are none, else the list.
class ChecklistSection : public PaneDisclosure {
    Q_OBJECT
public:
    static QString hintText();
    static QString missingText();

    ChecklistSection(CardDetailModel& detail, Binding isExpanded, MotionPreference* motion, QWidget* parent = nullptr);

    // True while the list holds the keyboard focus.
    bool isListFocused() const;
    // The list while the pane is open and has key files, else null.
    ChecklistList* list() const;
    // The hint while the pane is open without key files, else null.
    QLabel* hint() const;

private:
    void showSummary();

    QPointer<CardDetailModel> m_detail;
};

} // namespace tolvan
