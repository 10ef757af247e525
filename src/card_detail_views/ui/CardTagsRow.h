#pragma once

#include "store/Card.h"
#include "store/Tag.h"

#include <QAbstractButton>
#include <QPointer>
#include <QWidget>

#include <optional>

class QLineEdit;

namespace tolvan {

class BoardModel;
class FlowLayoutBox;
class PaneButton;

// One tag of the card, painted: a 6-point swatch and the name inside a bordered rounded rectangle 20 points high,
// ended by a 20-point remove square with "xmark"; 24 points high in all. Its context menu holds "Color" (the
// palette, the tag's own colour marked) and "Remove from Card".
class TagChip : public QWidget {
    Q_OBJECT
public:
    TagChip(Tag tag, QWidget* parent = nullptr);

    const Tag& tag() const { return m_tag; }
    QAbstractButton* removeButton() const { return m_remove; }
    // The context menu, made afresh (the caller shows it).
    QMenu* makeMenu(QWidget* parent);

    QSize sizeHint() const override;

signals:
    void removeRequested(const QString& tagID);
    void colorChosen(const QString& color, const QString& tagID);

protected:
    void paintEvent(QPaintEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    Tag m_tag;
    QAbstractButton* m_remove;
};

// The card's tags row: a chip per tag of the card (in the board's order), then the add control, flowing onto
// further lines 6 points apart. The add control is "Tag" until pressed, then a field ("Add a tag", 120 points) and
// "Add". The typed name and whether the field is open belong to the pane: they stay when another card is shown,
// and a commit adds to the card shown then. Every write is a task of its own on the board.
class CardTagsRow : public QWidget {
    Q_OBJECT
public:
    explicit CardTagsRow(BoardModel& board, QWidget* parent = nullptr);

    void setCard(const Card& card);

    bool isAddingTag() const { return m_adding; }
    QLineEdit* tagField() const { return m_field; }
    PaneButton* addTagButton() const { return m_open; }
    PaneButton* addButton() const { return m_add; }
    QList<TagChip*> chips() const { return m_chips; }
    // Runs the commit of the typed name (Return and "Add").
    void commit();

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showChips();
    void showAddControl();
    void setAdding(bool adding);

    QPointer<BoardModel> m_board;
    std::optional<Card> m_card;
    QList<Tag> m_shownTags;
    FlowLayoutBox* m_flow;
    QList<TagChip*> m_chips;
    PaneButton* m_open;
    QLineEdit* m_field;
    PaneButton* m_add;
    bool m_adding = false;
};

} // namespace tolvan
