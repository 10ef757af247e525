/*
 * Shows a card's links in a pane that folds, and runs the steps for attaching, creating, editing
 * and deleting them. The model's two change signals lead to redraw(), which updates the summary
 * and, if there is content, the rows. New and existing links share one editor sheet, opened by
 * edit(). Deleting goes in a fixed order: the sheet closes, the model counts the cards that use
 * the link, a confirmation opens, and only its confirm callback calls deleteLink. Callbacks and
 * coroutines hold the section and the model by QPointer, because either can go before they run.
 */
#include "card_detail_views/ui/LinksSection.h"

#include "base/PostedTask.h"
#include "base/Text.h"
#include "board_views/DialogTexts.h"
#include "card_detail/CardDetailModel.h"
#include "card_detail_views/PaneColor.h"
#include "card_detail_views/PaneFont.h"
#include "card_detail_views/PaneSummary.h"
#include "card_detail_views/ui/LinkEditor.h"
#include "card_detail_views/ui/PaneButton.h"
#include "look/ui/ConfirmationDialog.h"
#include "look/ui/SheetPresenter.h"
#include "look/ui/ThemedLabel.h"
#include "platform/SizeScale.h"

#include <QMenu>
#include <QMessageBox>
#include <QVBoxLayout>

namespace tolvan {
namespace {

// The pane's content: the attach button, then the list or the line saying there are no links, 8 points apart.
class LinksContent : public QWidget {
public:
    LinksContent(LinksSection& section, CardDetailModel& detail, std::function<void(Link)> onEdit, QWidget* parent)
        : QWidget(parent)
        , m_detail(&detail) {
        setObjectName(QStringLiteral("linksContent"));
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(scaledPixels(8));
        m_attach =
            new PaneButton(PaneButton::Variant::quiet, {{QStringLiteral("plus"), QStringLiteral("Add Link")}}, this);
        m_attach->setObjectName(QStringLiteral("addLinkButton"));
        // Its text lines up with the pane's content.
        m_attach->setFlushLeading(true);
        m_attach->setToolTip(QStringLiteral("Attach a saved link, or add a new one"));
        column->addWidget(m_attach, 0, Qt::AlignLeft);
        connect(m_attach, &QAbstractButton::clicked, &section, &LinksSection::openAttachMenu);

        m_empty = new ThemedLabel(
            QStringLiteral("Nothing linked yet. Links go into the briefing, so an agent picking this up can see them."),
            PaneColor::secondaryText, this);
        m_empty->setObjectName(QStringLiteral("linksEmptyText"));
        m_empty->setTextFormat(Qt::PlainText);
        m_empty->setFont(PaneFont::caption());
        m_empty->setWordWrap(true);
        column->addWidget(m_empty);
        // The list and the empty line are both created up front; refresh() then decides which of
        // them shows.
        m_list = new LinkList(detail, std::move(onEdit), this);
        m_list->setObjectName(QStringLiteral("linkList"));
        column->addWidget(m_list);
        refresh();
    }

    PaneButton* attach() const { return m_attach; }
    // isHidden() tells whether refresh() hid the widget itself. isVisible() would also be false
    // whenever a parent is not on screen.
    LinkList* list() const { return m_list->isHidden() ? nullptr : m_list; }
    QWidget* empty() const { return m_empty->isHidden() ? nullptr : m_empty; }

    // Shows either the list or the empty line, never both. A model that is gone counts as no
    // links.
    void refresh() {
        const QList<Link> links = m_detail ? m_detail->links() : QList<Link>();
        m_list->setLinks(links);
        m_list->setVisible(!links.isEmpty());
        m_empty->setVisible(links.isEmpty());
        // setLinks skips the repaint when the list is equal; this asks for one in any case.
        m_list->update();
        // The pane's height follows the number of rows.
        layout()->invalidate();
        updateGeometry();
    }

private:
    QPointer<CardDetailModel> m_detail;
    PaneButton* m_attach = nullptr;
    ThemedLabel* m_empty = nullptr;
    LinkList* m_list = nullptr;
};

} // namespace

LinksSection::LinksSection(CardDetailModel& detail, PaneDisclosure::Binding expanded, MotionPreference* motion,
                           QWidget* parent)
    : QWidget(parent)
    , m_detail(&detail) {
    setObjectName(QStringLiteral("linksSection"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The content comes from this callback, so the rest of the class must cope with there being
    // none.
    m_disclosure = new PaneDisclosure(
        QStringLiteral("Links"), std::move(expanded),
        [this](QWidget* parent) -> QWidget* {
            if (!m_detail)
                return nullptr;
            // Edit on a row becomes a draft of that link and takes the same way through edit() as
            // New Link.
            return new LinksContent(
                *this, *m_detail, [this](Link link) { edit(LinkDraft::of(link)); }, parent);
        },
        motion, this);
    layout->addWidget(m_disclosure);
    m_sheet = new SheetPresenter(this);
    // Both signals have the same signature, so one loop connects them to the same slot.
    for (auto signal : {&CardDetailModel::linksChanged, &CardDetailModel::allLinksChanged})
        connect(&detail, signal, this, &LinksSection::redraw);
    redraw();
}

// The confirmation is made for window(), not for this section, so it is deleted here or it could
// stay open after the section. Deleting null does nothing if there is none.
LinksSection::~LinksSection() {
    delete m_confirmation.data();
}

// dynamic_cast gives null both for missing content and for a widget of another type, so callers
// must be ready for null. The two accessors below work the same way, and theirs is also null while
// that part is hidden.
PaneButton* LinksSection::attachButton() const {
    auto* content = dynamic_cast<LinksContent*>(m_disclosure->content());
    return content ? content->attach() : nullptr;
}

LinkList* LinksSection::list() const {
    auto* content = dynamic_cast<LinksContent*>(m_disclosure->content());
    return content ? content->list() : nullptr;
}

QWidget* LinksSection::emptyText() const {
    auto* content = dynamic_cast<LinksContent*>(m_disclosure->content());
    return content ? content->empty() : nullptr;
}

QDialog* LinksSection::editorSheet() const {
    return m_sheet->sheet();
}

// The summary is set even without content, so the count is right in either case. With content,
// each widget between it and this section is told that its size changed.
void LinksSection::redraw() {
    m_disclosure->setSummary(
        paneCountSummary(m_detail ? m_detail->links().size() : 0, QStringLiteral("link"), QStringLiteral("links")));
    if (auto* content = dynamic_cast<LinksContent*>(m_disclosure->content())) {
        content->refresh();
        // The rows' height reaches the column the pane sits in.
        for (QWidget* widget = content->parentWidget(); widget && widget != this; widget = widget->parentWidget())
            widget->updateGeometry();
        updateGeometry();
    }
}

void LinksSection::openAttachMenu() {
    PaneButton* button = attachButton();
    if (!button)
        return;
    // A menu left from an earlier click goes first, so there is at most one.
    delete m_attachMenu.data();
    auto* menu = new QMenu(button);
    menu->setObjectName(QStringLiteral("attachLinkMenu"));
    m_attachMenu = menu;
    fillAttachMenu(*menu);
    // Releases the button's pressed look when the menu closes. The button is the context, so the
    // connection ends with it.
    connect(menu, &QMenu::aboutToHide, button, [button] { button->setDown(false); });
    // Opens with its top left corner at the button's bottom left; the call returns while the menu
    // is still open.
    menu->popup(button->mapToGlobal(QPoint(0, button->height())));
}

void LinksSection::fillAttachMenu(QMenu& menu) {
    const QList<Link> attachable = m_detail ? m_detail->attachableLinks() : QList<Link>();
    for (const Link& link : attachable) {
        // The action fires long after this function has returned, so it carries its own copy of
        // the link and a guarded pointer to the model.
        connect(menu.addAction(text::menuItemText(link.label)), &QAction::triggered, this, [detail = m_detail, link] {
            startOn(detail.data(), [link](CardDetailModel& model) { return model.attachLink(link); });
        });
    }
    // Without attachable links New Link stands alone, with no separator above it.
    if (!attachable.isEmpty())
        menu.addSeparator();
    connect(menu.addAction(QStringLiteral("New Link\u2026")), &QAction::triggered, this,
            [this] { edit(LinkDraft::fresh()); });
}

// m_editing holds the draft from here until the last callback below or requestDeletion clears it.
void LinksSection::edit(LinkDraft draft) {
    if (!m_detail)
        return;
    m_editing = draft;
    const QPointer<SheetPresenter> presenter = m_sheet;
    const QPointer<LinksSection> self(this);
    // The sheet is built inside this callback, which gives null if the model has gone by then. The
    // draft is captured by value, so the editor works on its own copy.
    m_sheet->present(
        [draft, detail = m_detail, self, presenter](QWidget* parent) -> QDialog* {
            if (!detail)
                return nullptr;
            return new LinkEditor(
                draft, *detail,
                [self](Link link) {
                    if (self)
                        self->requestDeletion(std::move(link));
                },
                [presenter] {
                    // Closing the sheet after a save; a sheet closed by Cancel or Escape is gone already.
                    if (presenter && presenter->sheet())
                        presenter->sheet()->done(QDialog::Accepted);
                },
                parent);
        },
        [self] {
            if (self)
                self->m_editing.reset();
        });
}

// Works on the link as it was before editing, since the editor passes its draft's existing link;
// unsaved changes in the sheet are dropped. The sheet closes first, so the confirmation does not
// have to share the window with it.
void LinksSection::requestDeletion(Link link) {
    m_editing.reset();
    m_sheet->close();
    // The count is in hand before the confirmation shows.
    postTask(this, [self = QPointer<LinksSection>(this), detail = m_detail, link]() -> QCoro::Task<> {
        if (!detail)
            co_return;
        auto counting = detail->linkUsageCount(link);
        const qint64 usage = co_await std::move(counting);
        // Counting may take a while and the section can be destroyed meanwhile; nothing of it is
        // touched before this test.
        if (!self)
            co_return;
        // Count and link are set together, right before confirmDeletion reads both.
        self->m_pendingUsage = usage;
        self->m_pendingDeletion = link;
        self->confirmDeletion();
    });
}

// Names the link if there is one: a label Docs gives Delete “Docs”?, and no link gives the general
// question.
QString LinksSection::deletionTitle(const std::optional<Link>& link) {
    if (!link)
        return QStringLiteral("Delete this link?");
    return QStringLiteral("Delete \u201C") + link->label + QStringLiteral("\u201D?");
}

// Counts of 0 and 1 share the first sentence, so the second never has to say 1 cards. A usage of 3
// reads: It is used on 3 cards and will be removed from all of them.
QString LinksSection::deletionMessage(qint64 usage) {
    if (usage < 2)
        return QStringLiteral("This removes the link everywhere, not just from this card.");
    return QStringLiteral("It is used on ") + QString::number(usage) +
           QStringLiteral(" cards and will be removed from all of them.");
}

// Replaces a confirmation that is still around, and opens nothing unless a deletion is pending.
void LinksSection::confirmDeletion() {
    delete m_confirmation.data();
    if (!m_pendingDeletion)
        return;
    ConfirmationTexts texts;
    texts.title = deletionTitle(m_pendingDeletion);
    texts.message = deletionMessage(m_pendingUsage);
    texts.confirmButton = QStringLiteral("Delete");
    // Return cancels: a stray Return never takes the link from every card that uses it.
    texts.cancelIsDefault = true;
    const QPointer<LinksSection> self(this);
    // The link is captured by value, so confirming deletes the one named in the title even if
    // m_pendingDeletion has changed since.
    m_confirmation = makeConfirmation(
        window(), texts, true,
        [self, detail = m_detail, link = *m_pendingDeletion] {
            if (!detail)
                return;
            // Posted on the model instead of the section, and self is tested only after the wait,
            // so the deletion does not depend on the section staying alive.
            postTask(detail, [self, detail, link]() -> QCoro::Task<> {
                auto deleting = detail->deleteLink(link);
                co_await std::move(deleting);
                // Another deletion may have been asked for during the wait; only the entry for
                // this link is cleared.
                if (self && self->m_pendingDeletion == link)
                    self->m_pendingDeletion.reset();
            });
        },
        [self] {
            if (self)
                self->m_pendingDeletion.reset();
        });
    // open() returns at once; the answer arrives through the two callbacks above.
    m_confirmation->open();
}

} // namespace tolvan
