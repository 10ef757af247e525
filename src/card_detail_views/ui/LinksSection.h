#pragma once

#include "card_detail_views/LinkDraft.h"
#include "card_detail_views/ui/PaneDisclosure.h"
#include "store/Link.h"

#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

namespace tolvan {

class CardDetailModel;
class MotionPreference;
class PaneButton;
class SheetPresenter;

// The card's links as one painted, focusable list: a row per link (the link symbol, the label over the address,
// both shortened in the middle), "Edit" and "Remove" drawn as links while a row is hovered or selected, the
// selected row tinted with the accent colour. Rows are known by the link's id. A click (press and release on one
// row, outside its buttons) selects the link, takes the focus and opens it; the second click of a double click is
// no second click. Up and Down move the model's selection, Return opens the selected link; keys that do nothing are
// passed on.
class LinkList : public QWidget {
    Q_OBJECT
public:
    explicit LinkList(CardDetailModel& detail, std::function<void(Link)> onEdit, QWidget* parent = nullptr);

    void setLinks(QList<Link> links);
    const QList<Link>& links() const { return m_links; }

    // The row under a point of the widget, -1 for none.
    int rowAt(const QPoint& position) const;
    QRect rowRect(int row) const;
    QRect editRect(int row) const;
    QRect removeRect(int row) const;
    // The hovered row's link id, or none.
    const std::optional<QString>& hoveredID() const { return m_hovered; }
    // Whether a row shows its Edit and Remove (hovered or selected).
    bool showsButtons(int row) const;
    // What the tooltip at a point says, as Qt's tooltip takes it (rich text that shows the characters as written).
    QString toolTipAt(const QPoint& position) const;

    // The row's context menu (the caller owns it).
    QMenu* makeContextMenu(const Link& link, QWidget* parent);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool event(QEvent* event) override;

private:
    int rowHeight() const;
    bool isSelected(int row) const;
    void setHovered(std::optional<QString> id);
    void click(int row, const QPoint& position);

    QPointer<CardDetailModel> m_detail;
    std::function<void(Link)> m_onEdit;
    QList<Link> m_links;
    std::optional<QString> m_hovered;
    // The link id a press went down on; a release over the same row is a click.
    std::optional<QString> m_pressed;
    // Set by the double-click event: the release that ends it is no click.
    bool m_inDoubleClick = false;
};

// The card detail pane's Links pane: the collapsible pane "Links" with the number of the card's links as its
// summary, the attach menu ("Add Link": the saved links the card does not have, and "New Link…"), and the card's
// links (or a line saying there are none). It presents the link editor for a new or an existing link, and takes a
// delete asked for in the editor through a confirmation that tells how many cards use the link.
class LinksSection : public QWidget {
    Q_OBJECT
public:
    LinksSection(CardDetailModel& detail, PaneDisclosure::Binding expanded, MotionPreference* motion,
                 QWidget* parent = nullptr);
    ~LinksSection() override;

    PaneDisclosure* disclosure() const { return m_disclosure; }
    // While the pane is open: its attach button, its list (null without links) and its empty text.
    PaneButton* attachButton() const;
    LinkList* list() const;
    QWidget* emptyText() const;
    // The attach menu open now, or null.
    QMenu* attachMenu() const { return m_attachMenu; }

    // The draft the editor is shown for, the link awaiting the confirmation and the usage count it tells.
    const std::optional<LinkDraft>& editing() const { return m_editing; }
    const std::optional<Link>& pendingDeletion() const { return m_pendingDeletion; }
    qint64 pendingUsage() const { return m_pendingUsage; }
    QDialog* editorSheet() const;
    QMessageBox* confirmation() const { return m_confirmation; }

    // Opens the attach menu under its button.
    void openAttachMenu();
    // Shows the editor for a draft.
    void edit(LinkDraft draft);
    // The editor's Delete…: the sheet closes, then the usage count is read and the confirmation shown.
    void requestDeletion(Link link);

    // The confirmation's texts for a link awaiting it (none: "Delete this link?") and a usage count.
    static QString deletionTitle(const std::optional<Link>& link);
    static QString deletionMessage(qint64 usage);

private:
    void redraw();
    void fillAttachMenu(QMenu& menu);
    void confirmDeletion();

    QPointer<CardDetailModel> m_detail;
    PaneDisclosure* m_disclosure = nullptr;
    SheetPresenter* m_sheet = nullptr;
    QPointer<QMenu> m_attachMenu;
    QPointer<QMessageBox> m_confirmation;
    std::optional<LinkDraft> m_editing;
    std::optional<Link> m_pendingDeletion;
    qint64 m_pendingUsage = 0;
};

} // namespace tolvan
