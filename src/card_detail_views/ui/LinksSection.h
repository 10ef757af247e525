#pragma once

#include "card_detail_views/LinkDraft.h"
#include "card_detail_views/ui/LinkList.h"
#include "card_detail_views/ui/PaneDisclosure.h"
#include "store/Link.h"

#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QWidget>

#include <optional>

namespace tolvan {

class CardDetailModel;
class MotionPreference;
class PaneButton;
class SheetPresenter;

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
