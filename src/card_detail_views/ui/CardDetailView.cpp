/*
 * Builds the scrolling detail pane for the board's selected card and keeps it in step with the
 * board and with a detail model of its own. The constructor creates the widgets, connects the
 * signals and then draws the first state by hand. From there takeSelectedCard adopts a card,
 * showCard passes it to the sections, and loadCard fetches the rest asynchronously. Title edits
 * travel the other way, through commitTitle to the board. The pane can be deleted while a
 * coroutine waits, so coroutines check a guarded pointer before they touch it again.
 */
#include "card_detail_views/ui/CardDetailView.h"

#include "base/Clock.h"
#include "base/PostedTask.h"
#include "board/BoardModel.h"
#include "board_views/ui/PreviewSheet.h"
#include "card_detail_views/CardDetailHeader.h"
#include "card_detail_views/PaneColor.h"
#include "card_detail_views/PaneFont.h"
#include "card_detail_views/ui/CardPropertyRows.h"
#include "card_detail_views/ui/CardTagsRow.h"
#include "card_detail_views/ui/ChecklistSection.h"
#include "card_detail_views/ui/DesktopSection.h"
#include "card_detail_views/ui/FolderBrowserSection.h"
#include "card_detail_views/ui/GoalRow.h"
#include "card_detail_views/ui/LinksSection.h"
#include "card_detail_views/ui/PaneButton.h"
#include "card_detail_views/ui/PathLine.h"
#include "card_detail_views/ui/SessionsSection.h"
#include "card_detail_views/ui/TasksSection.h"
#include "look/ui/Banners.h"
#include "look/ui/FlowLayoutBox.h"
#include "look/ui/SheetPresenter.h"
#include "platform/SizeScale.h"
#include "platform/symbols/SymbolImage.h"

#include <QEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace tolvan {
namespace {

// The pane's column, on the pane's own background.
class PaneSurface : public QWidget {
public:
    using QWidget::QWidget;

protected:
    // The colour is resolved at every paint, so a palette change needs no stored brush to be
    // renewed.
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), PaneColor::background.resolve(palette()));
    }
};

// The colour is resolved against the caller's base palette, not the widget's own; the widget's
// other palette roles stay as they were.
void setTextColour(QWidget* widget, DynamicColor colour, const QPalette& base) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, colour.resolve(base));
    widget->setPalette(palette);
}

// An empty named container with a vertical layout. The object name matters: slot() and buildSlots
// find containers by it. Callers that want gaps between children set the spacing afterwards.
QWidget* makeSlot(const QString& name, QWidget* parent) {
    auto* slot = new QWidget(parent);
    slot->setObjectName(name);
    auto* layout = new QVBoxLayout(slot);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    return slot;
}

} // namespace

// The detail model and the pane settings are initialised from m_services, not from the moved-from
// parameter, so m_services has to be declared ahead of both. Errors of the detail model's callback
// go to the board through a guarded pointer.
CardDetailView::CardDetailView(BoardModel& board, CardDetailServices services, QWidget* parent)
    : QWidget(parent)
    , m_board(&board)
    , m_services(std::move(services))
    , m_detail(std::make_unique<CardDetailModel>(
          board.services(),
          [board = QPointer<BoardModel>(&board)](const QString& message) {
              if (board)
                  board->setErrorMessage(message);
          },
          m_services.workspace, m_services.clock, m_services.closures))
    , m_paneSettings(m_services.defaults ? *m_services.defaults : Defaults::standard()) {
    setObjectName(QStringLiteral("cardDetail"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("cardDetailScroll"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    // The surface follows the viewport's width, which is why the horizontal scroll bar can stay
    // off.
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    outer->addWidget(m_scroll);

    auto* surface = new PaneSurface(m_scroll);
    surface->setObjectName(QStringLiteral("cardDetailSurface"));
    auto* column = new QVBoxLayout(surface);
    column->setContentsMargins(scaledPixels(18), scaledPixels(16), scaledPixels(18), scaledPixels(20));
    column->setSpacing(scaledPixels(16));
    buildHeader(column);
    buildSlots(column);
    // Takes up the spare height, so a short card's content stays at the top instead of spreading
    // out.
    column->addStretch(1);
    m_scroll->setWidget(surface);
    m_preview = new SheetPresenter(this);

    // Both a new selection and a change to the cards arrive at the same slot; takeSelectedCard
    // tells them apart by comparing card ids.
    for (auto signal : {&BoardModel::selectedCardIDChanged, &BoardModel::cardsChanged})
        connect(&board, signal, this, &CardDetailView::takeSelectedCard);
    connect(&board, &BoardModel::briefingCopiedAtChanged, this, &CardDetailView::showBriefingFace);
    // The board's resolution of the folder decides whether Locate… is offered.
    connect(&board, &BoardModel::resolutionsChanged, this, &CardDetailView::showCard);
    connect(m_detail.get(), &CardDetailModel::newFileCountChanged, this, &CardDetailView::showNewFiles);
    connect(m_detail.get(), &CardDetailModel::errorMessageChanged, this, &CardDetailView::showError);
    connect(m_detail.get(), &CardDetailModel::previewURLChanged, this, &CardDetailView::showPreview);
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive)
            m_detail->applicationDidBecomeActive();
    });
    // Signals report only later changes, so each part is drawn once here. The widgets these calls
    // use must already exist, which is why building comes first.
    showBriefingFace();
    showNewFiles();
    showError();
    takeSelectedCard();
}

CardDetailView::~CardDetailView() {
    // A widget being destroyed gets no dependable focus-out: the pane going away commits the title itself.
    if (m_title->hasFocus())
        commitTitle();
    // With the filter gone, a focus change during the rest of the destruction cannot commit the
    // title a second time.
    m_title->removeEventFilter(this);
}

QWidget* CardDetailView::make(BoardModel& board, CardDetailServices services, QWidget* parent) {
    return new CardDetailView(board, std::move(services), parent);
}

void CardDetailView::buildHeader(QVBoxLayout* column) {
    auto* header = new QWidget(column->parentWidget());
    header->setObjectName(QStringLiteral("cardDetailHeader"));
    auto* headerColumn = new QVBoxLayout(header);
    headerColumn->setContentsMargins(0, 0, 0, 0);
    headerColumn->setSpacing(scaledPixels(12));
    headerColumn->addLayout(makeTitleLines(header));
    headerColumn->addWidget(makeButtonRow(header));
    headerColumn->addWidget(makeNewFilesLine(header));
    // Left empty here: showError puts the banner into this layout, below the line about new files.
    m_bannerPlace = new QVBoxLayout;
    m_bannerPlace->setContentsMargins(0, 0, 0, 0);
    headerColumn->addLayout(m_bannerPlace);
    column->addWidget(header);
}

QVBoxLayout* CardDetailView::makeTitleLines(QWidget* header) {
    auto* lines = new QVBoxLayout;
    lines->setSpacing(scaledPixels(4));
    m_title = new QLineEdit(header);
    m_title->setObjectName(QStringLiteral("cardTitleField"));
    m_title->setFrame(false);
    m_title->setFont(PaneFont::cardTitle());
    m_title->setAttribute(Qt::WA_MacShowFocusRect, false);
    // Routes the field's focus and key events through eventFilter, where the title is committed.
    m_title->installEventFilter(this);
    lines->addWidget(m_title);
    m_folder = new PathLine(header);
    m_folder->setObjectName(QStringLiteral("cardFolderLine"));
    m_folder->setFont(PaneFont::caption());
    lines->addWidget(m_folder);
    return lines;
}

QWidget* CardDetailView::makeButtonRow(QWidget* header) {
    m_buttons = new QWidget(header);
    m_buttons->setObjectName(QStringLiteral("cardDetailButtons"));
    auto* flow = new FlowLayoutBox(scaledPoints(8), m_buttons);
    flow->setContentsMargins(0, 0, 0, 0);
    // The order of the two faces is fixed by showBriefingFace, which picks them by index: 0 for
    // "Copy Briefing", 1 for "Copied".
    m_briefing = new PaneButton(PaneButton::Variant::regular,
                                {{QStringLiteral("doc.on.doc"), QStringLiteral("Copy Briefing")},
                                 {QStringLiteral("checkmark"), QStringLiteral("Copied")}},
                                m_buttons);
    m_briefing->setObjectName(QStringLiteral("copyBriefingButton"));
    m_briefing->setToolTip(
        QStringLiteral("Copy this card's goal, links, key files and folder contents as markdown, ready to paste to an "
                       "agent"));
    m_finder = new PaneButton(PaneButton::Variant::regular,
                              {{QStringLiteral("folder"), QStringLiteral("Open in File Manager")}}, m_buttons);
    m_finder->setObjectName(QStringLiteral("openInFinderButton"));
    m_locate = new PaneButton(PaneButton::Variant::regular, {{QString(), QStringLiteral("Locate\u2026")}}, m_buttons);
    m_locate->setObjectName(QStringLiteral("locateButton"));
    for (PaneButton* button : {m_briefing, m_finder, m_locate})
        flow->addWidget(button);

    // Each click starts a task of its own on the board, not tied to the pane.
    const auto onCard = [this](QCoro::Task<> (BoardModel::*operation)(Card)) {
        return [this, operation] {
            if (!m_board || !m_card)
                return;
            postTask(m_board, [board = m_board.data(), card = *m_card, operation]() -> QCoro::Task<> {
                auto running = (board->*operation)(card);
                co_await std::move(running);
            });
        };
    };
    connect(m_briefing, &QAbstractButton::clicked, this, onCard(&BoardModel::copyBriefing));
    connect(m_finder, &QAbstractButton::clicked, this, onCard(&BoardModel::openInFinder));
    connect(m_locate, &QAbstractButton::clicked, this, onCard(&BoardModel::locate));
    return m_buttons;
}

QWidget* CardDetailView::makeNewFilesLine(QWidget* header) {
    m_newFiles = new QWidget(header);
    m_newFiles->setObjectName(QStringLiteral("newFilesLine"));
    auto* newFilesRow = new QHBoxLayout(m_newFiles);
    newFilesRow->setContentsMargins(0, 0, 0, 0);
    newFilesRow->setSpacing(scaledPixels(5));
    m_newFilesIcon = new QLabel(m_newFiles);
    m_newFilesText = new QLabel(m_newFiles);
    m_newFilesText->setObjectName(QStringLiteral("newFilesText"));
    // Without this, QLabel would guess the format and could read text that looks like markup as
    // rich text.
    m_newFilesText->setTextFormat(Qt::PlainText);
    m_newFilesText->setFont(PaneFont::caption());
    newFilesRow->addWidget(m_newFilesIcon);
    newFilesRow->addWidget(m_newFilesText, 1);
    return m_newFiles;
}

// Lays out the sections from top to bottom in the order they are added. The time and desktop slots
// stay empty because their sections take a card when constructed; showCard fills them once there
// is one. The others are built now and get their card or data later.
void CardDetailView::buildSlots(QVBoxLayout* column) {
    QWidget* surface = column->parentWidget();
    auto* properties = makeSlot(QStringLiteral("propertyRows"), surface);
    properties->layout()->setSpacing(scaledPixels(12));
    m_propertyRows = new CardPropertyRows(*m_board, m_services.clock, properties);
    properties->layout()->addWidget(m_propertyRows);
    m_tagsRow = new CardTagsRow(*m_board, properties);
    properties->layout()->addWidget(m_tagsRow);
    column->addWidget(properties);
    auto* goal = makeSlot(QStringLiteral("goalRow"), surface);
    goal->layout()->setSpacing(scaledPixels(8));
    m_goalRow = new GoalRow(*m_board, goal);
    goal->layout()->addWidget(m_goalRow);
    column->addWidget(goal);
    QWidget* tasks = makeSlot(QStringLiteral("tasksPane"), surface);
    m_tasks = new TasksSection(
        *m_detail,
        TaskCardPlatform{m_services.workspace, m_services.pasteboard, m_services.announcer, m_services.motion}, tasks);
    tasks->layout()->addWidget(m_tasks);
    column->addWidget(tasks);
    auto* panes = makeSlot(QStringLiteral("collapsiblePanes"), surface);
    // The lookups below use these same names. A name changed in one place only would make
    // findChild return null, and the result is dereferenced without a test.
    for (const char* name : {"timePane", "desktopPane", "keyFilesPane", "linksPane", "folderPane"}) {
        QWidget* pane = makeSlot(QString::fromLatin1(name), panes);
        panes->layout()->addWidget(pane);
        if (pane->objectName() == QLatin1String("desktopPane"))
            m_desktopSlot = pane;
        else if (pane->objectName() == QLatin1String("timePane"))
            m_timeSlot = pane;
    }
    column->addWidget(panes);
    // The settings store "folded" while a disclosure asks for "expanded", so both directions
    // negate: opening a pane calls setFolded(false), and isFolded returning false reads as open.
    const auto expanded = [this](DetailPaneSettings::Section section) {
        return PaneDisclosure::Binding{[this, section] { return !m_paneSettings.isFolded(section); },
                                       [this, section](bool open) { m_paneSettings.setFolded(!open, section); }};
    };
    QWidget* keyFiles = panes->findChild<QWidget*>(QStringLiteral("keyFilesPane"));
    keyFiles->layout()->addWidget(
        new ChecklistSection(*m_detail, expanded(DetailPaneSettings::Section::keyFiles), m_services.motion, keyFiles));
    QWidget* links = panes->findChild<QWidget*>(QStringLiteral("linksPane"));
    links->layout()->addWidget(
        new LinksSection(*m_detail, expanded(DetailPaneSettings::Section::links), m_services.motion, links));
    QWidget* folder = panes->findChild<QWidget*>(QStringLiteral("folderPane"));
    folder->layout()->addWidget(
        new FolderBrowserSection(*m_detail, expanded(DetailPaneSettings::Section::folder), m_services.motion, folder));
}

// Searches the surface's whole subtree by object name; null when nothing matches.
QWidget* CardDetailView::slot(const QString& name) const {
    return m_scroll->widget()->findChild<QWidget*>(name);
}

QDialog* CardDetailView::previewSheet() const {
    return m_preview->sheet();
}

// Runs for a new selection as well as for a refresh of the card already shown. A refresh updates
// the fields and sections but keeps the scroll position and any title being typed, and starts no
// new load.
void CardDetailView::takeSelectedCard() {
    const std::optional<Card> selected = m_board ? m_board->selectedCard() : std::nullopt;
    // No card: the board window deletes the pane.
    if (!selected)
        return;
    const bool another = !m_card || m_card->id != selected->id;
    if (another && m_title->hasFocus()) {
        // An edit typed for one card is written to that card before the next card's title takes the field.
        commitTitle();
    }
    // commitTitle reads m_card to know which card it writes to, so this assignment has to come
    // after it.
    m_card = selected;
    // Another card's pane starts at its top, where its title and status are.
    if (another)
        m_scroll->verticalScrollBar()->setValue(0);
    // While the field has the focus, a refresh of the same card leaves the text alone; otherwise a
    // board change in the middle of typing would overwrite the edit.
    if (another || !m_title->hasFocus())
        m_title->setText(m_card->title.value_or(QString()));
    showCard();
    if (!another)
        return;
    // Counted before the task is posted, so a load that is waiting to start is included; loadCard
    // takes it off again at its end. A number rather than a flag also covers a load begun before
    // the previous one has finished.
    ++m_loadsRunning;
    postTask(this, [self = QPointer<CardDetailView>(this), card = *m_card]() -> QCoro::Task<> {
        if (!self)
            co_return;
        auto loading = self->loadCard(card);
        co_await std::move(loading);
    });
}

// The card is taken by value because a coroutine keeps its parameters in its own frame: a
// reference could dangle after the first wait, and m_card may have changed by then.
QCoro::Task<> CardDetailView::loadCard(Card card) {
    const QPointer<CardDetailView> self(this);
    auto loading = m_detail->load(card);
    co_await std::move(loading);
    // The pane may be gone, or showing another card by now.
    if (!self)
        co_return;
    // Reloads only when the two models disagree: the detail model found the folder unreadable
    // while the board still has a URL for it. The id test drops the result of a load whose card
    // has since been replaced.
    if (m_card && m_card->id == card.id && m_detail->didFindFolderUnreadable() && m_board &&
        m_board->folderURL(*m_card)) {
        // The board's own resolution of the folder catches up, so the header offers Locate….
        auto reloading = m_board->reload();
        co_await std::move(reloading);
        // Every wait is a chance for the pane to be deleted, so the pointer is tested again before
        // the counter is touched.
        if (!self)
            co_return;
    }
    --m_loadsRunning;
}

// Brings all card-dependent widgets up to date from m_card. It can be called repeatedly: after a
// selection, when folder resolutions change and when the palette changes. Sections are created at
// most once and afterwards just handed the card.
void CardDetailView::showCard() {
    if (!m_card)
        return;
    m_title->setPlaceholderText(m_card->displayName);
    static_cast<PathLine*>(m_folder)->setPath(m_card->displayPath);
    m_locate->setVisible(m_board && m_board->needsLocating(*m_card));
    if (m_sessionsSection)
        m_sessionsSection->setCard(*m_card);
    else if (m_board) {
        const auto section = DetailPaneSettings::Section::time;
        m_sessionsSection =
            new SessionsSection(*m_detail, *m_board, *m_card,
                                {[this, section] { return !m_paneSettings.isFolded(section); },
                                 [this, section](bool open) { m_paneSettings.setFolded(!open, section); }},
                                m_services.motion, m_services.clock, m_timeSlot);
        m_timeSlot->layout()->addWidget(m_sessionsSection);
    }
    // An archived card hides the desktop slot. If the pane opens on one, the desktop section is
    // not built until an unarchived card is shown; once built, it keeps receiving cards even while
    // hidden.
    m_desktopSlot->setVisible(!m_card->isArchived());
    if (m_desktopSection)
        m_desktopSection->setCard(*m_card);
    else if (!m_card->isArchived() && m_board) {
        const auto section = DetailPaneSettings::Section::desktop;
        m_desktopSection =
            new DesktopSection(*m_board, *m_card, *m_detail,
                               {[this, section] { return !m_paneSettings.isFolded(section); },
                                [this, section](bool open) { m_paneSettings.setFolded(!open, section); }},
                               m_services.motion, m_desktopSlot);
        m_desktopSlot->layout()->addWidget(m_desktopSection);
    }
    m_propertyRows->setCard(*m_card);
    m_tagsRow->setCard(*m_card);
    m_tasks->setCard(m_card->id, m_card->isArchived());
    m_goalRow->setCard(*m_card);
    // Colours are set on the children, not on the pane: giving the pane itself a new palette would
    // raise PaletteChange, and changeEvent would call this method again.
    QPalette field = m_title->palette();
    const QPalette& base = palette();
    field.setColor(QPalette::Text, PaneColor::primaryText.resolve(base));
    field.setColor(QPalette::PlaceholderText, PaneColor::secondaryText.resolve(base));
    field.setColor(QPalette::Base, PaneColor::background.resolve(base));
    m_title->setPalette(field);
    setTextColour(m_folder, PaneColor::secondaryText, base);
    setTextColour(m_newFilesText, PaneColor::secondaryText, base);
    // The pixmap has its colour drawn in, so it must be made anew for each palette; the device
    // pixel ratio lets it match the screen's resolution.
    m_newFilesIcon->setPixmap(symbolPixmap(QStringLiteral("sparkles"), scaledPixels(12),
                                           PaneColor::secondaryText.resolve(base), devicePixelRatioF()));
}

// Works out the button's face from the time of the last copy and the clock. While "Copied" shows,
// a wait for the remaining time is started; the task is not awaited, since a QCoro task starts at
// once and runs on by itself.
void CardDetailView::showBriefingFace() {
    const CardDetailHeader::BriefingFace face =
        CardDetailHeader::briefingFace(m_board ? m_board->briefingCopiedAt() : std::nullopt, m_services.clock.now());
    m_briefing->setFace(face.showsCopied ? 1 : 0);
    // Each call takes a new ticket and so outdates earlier waits. After two copies in quick
    // succession the first wait wakes with ticket 1, finds 2 and does nothing, so the second
    // "Copied" keeps its full time.
    const quint64 ticket = ++m_briefingFaceTicket;
    if (face.showsCopied)
        returnToCopyBriefing(face.remaining, ticket);
}

QCoro::Task<> CardDetailView::returnToCopyBriefing(std::chrono::milliseconds after, quint64 ticket) {
    const QPointer<CardDetailView> self(this);
    auto sleeping = m_services.clock.sleep(after, *this);
    try {
        co_await std::move(sleeping);
    } catch (...) {
        // A cancelled wait still ends the face.
    }
    // The face is worked out again from the clock rather than set to 0, so if time is still left
    // the button stays on "Copied" and waits for the rest.
    if (self && m_briefingFaceTicket == ticket)
        showBriefingFace();
}

// The widget is hidden as a whole when there is no text, so the icon does not stand alone.
void CardDetailView::showNewFiles() {
    const std::optional<QString> text = CardDetailHeader::newFilesText(m_detail->newFileCount());
    m_newFiles->setVisible(text.has_value());
    m_newFilesText->setText(text.value_or(QString()));
}

void CardDetailView::showError() {
    delete m_banner;
    m_banner = nullptr;
    const std::optional<QString>& message = m_detail->errorMessage();
    if (!message)
        return;
    // The button asks the model to dismiss the error and does not remove the banner itself; that
    // happens here, when errorMessageChanged calls this method again.
    m_banner = makeErrorBanner(
        *message,
        [detail = QPointer<CardDetailModel>(m_detail.get())] {
            if (detail)
                detail->dismissError();
        },
        this);
    m_banner->setObjectName(QStringLiteral("cardDetailErrorBanner"));
    m_bannerPlace->addWidget(m_banner);
}

// The sheet follows the model's previewURL: a URL presents it, none closes it. Dismissing goes the
// same way round, by clearing the URL in the model.
void CardDetailView::showPreview() {
    const std::optional<QUrl>& url = m_detail->previewURL();
    if (!url) {
        m_preview->close();
        return;
    }
    // The pane's members, m_detail among them, are destroyed before its child objects, so a
    // callback held by a child may outlive the model and needs a guarded pointer.
    const QPointer<CardDetailModel> detail(m_detail.get());
    const auto dismiss = [detail] {
        if (detail)
            detail->setPreviewURL(std::nullopt);
    };
    m_preview->present([url = *url, dismiss](QWidget* parent) { return new PreviewSheet(url, dismiss, parent); },
                       dismiss);
}

// Reached from the field's focus-out, from a change of card and from the destructor. The task is
// posted to the board with copies of the title and the card, so the write does not depend on the
// pane still existing.
void CardDetailView::commitTitle() {
    if (!m_card || !m_board)
        return;
    // Compares the typed text with the stored title; no value means there is nothing to write.
    const auto title = CardDetailHeader::titleToCommit(m_title->text(), m_card->title);
    if (!title)
        return;
    postTask(m_board, [board = m_board.data(), value = *title, card = *m_card]() -> QCoro::Task<> {
        auto writing = board->setTitle(value, card);
        co_await std::move(writing);
    });
}

bool CardDetailView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_title) {
        // Not swallowed: the event goes on to the line edit, which needs it to end its own editing
        // state.
        if (event->type() == QEvent::FocusOut) {
            commitTitle();
        } else if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            // Key_Return is the main key and Key_Enter the one on the keypad. clearFocus sends a
            // focus-out that comes back through this filter and commits, so calling commitTitle
            // here as well would write twice. Returning true keeps the key from the line edit.
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                // Clearing the focus commits the title.
                m_title->clearFocus();
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

// A palette change that arrives before a card has been taken does nothing, because showCard
// returns at once without one.
void CardDetailView::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // Another look: the pane's colours again, without rebuilding it.
    if (event->type() == QEvent::PaletteChange)
        showCard();
}

void CardDetailView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The width is brought back to unscaled units before a layout is chosen: 600 pixels at a scale
    // of 1.5 count as 400, so the layout switches at the same apparent width at each scale.
    const PaneLayout layout = paneLayoutForWidth(width() / sizeScale());
    // A drag of the window edge sends many resize events; the sections are told only when the
    // layout really changes.
    if (layout == m_layout)
        return;
    m_layout = layout;
    m_propertyRows->setPaneLayout(layout);
    m_tasks->setPaneLayout(layout);
}

} // namespace tolvan
