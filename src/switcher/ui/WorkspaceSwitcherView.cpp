/*
 * Builds the switcher panel from the search field down to the footer and keeps it in step with
 * SwitcherState. Typing, keys and clicks go to the state or to the actions, the state signals what
 * changed, and the sync methods copy the new values into the widgets. Rows are painted by
 * SwitcherRowDelegate, but renaming uses a real line edit laid over the row, which placeRename
 * must move whenever the rows, the scroll position or the size change. m_renameCardID and
 * m_scrollTarget hold what was shown last, so that a repeated signal does not move the focus or
 * announce the selection again.
 */
#include "switcher/ui/WorkspaceSwitcherView.h"

#include "look/TextStyle.h"
#include "look/ThemeColor.h"
#include "look/ui/ThemedLabel.h"
#include "platform/Announcer.h"
#include "platform/SizeScale.h"
#include "switcher/ui/SwitcherListModel.h"
#include "switcher/ui/SwitcherRowDelegate.h"
#include "switcher/ui/SwitcherRowMetrics.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

namespace tolvan {

using namespace SwitcherViewRules;
using namespace SwitcherRowMetrics;
using TextStyle::sized;

namespace {

QFrame* divider(QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    line->setFixedHeight(1);
    // A plain line is drawn in the foreground role, so this gives it the same palette colour as
    // the dividers painted inside the list.
    line->setForegroundRole(QPalette::Mid);
    return line;
}

} // namespace

// The order of the calls matters beyond the layout: addList hands m_search to the list,
// makeRenameField needs the list and the model, and followState comes after the widgets its slots
// touch. The state is held by reference and must outlive the panel; the announcer may be null.
WorkspaceSwitcherView::WorkspaceSwitcherView(SwitcherState& state, SwitcherActions actions, Announcer* announcer,
                                             QWidget* parent)
    : QWidget(parent)
    , m_state(state)
    , m_actions(std::move(actions))
    , m_announcer(announcer) {
    setObjectName(u"workspaceSwitcher"_qs);
    setFixedSize(qRound(scaledPoints(440)), qRound(scaledPoints(540)));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    addSearchField(*column);
    addMessageLine(*column);
    addFocusBlock(*column);
    addList(*column);
    makeRenameField();
    addFooter(*column);
    followState();

    // The present target is only noted, and showEvent scrolls to it. As syncSelection ignores a
    // target it already knows, the initial selection is not announced as a change.
    m_scrollTarget = m_state.scrollTarget();
    syncMessage();
    syncTimer();
    syncFooter();
    syncRename();
}

void WorkspaceSwitcherView::addSearchField(QVBoxLayout& column) {
    const int inset = scaledPixels(12);
    m_search = new QLineEdit(this);
    m_search->setObjectName(u"workspaceSwitcher.search"_qs);
    m_search->setFrame(false);
    m_search->setPlaceholderText(searchPlaceholder);
    m_search->setFont(sized(15));
    m_search->setText(m_state.query());
    // Lets eventFilter take the arrow keys, Return and Escape before the field does.
    m_search->installEventFilter(this);
    m_search->setAutoFillBackground(false);
    m_search->setStyleSheet(u"QLineEdit { background: transparent; }"_qs);
    // textEdited is sent for the user's typing but not for setText, so writing the state's query
    // back into the field does not come round to editSearch again.
    connect(m_search, &QLineEdit::textEdited, this, [this](const QString& text) { editSearch(m_state, text); });
    auto* searchBox = new QWidget(this);
    auto* searchLayout = new QVBoxLayout(searchBox);
    searchLayout->setContentsMargins(inset, inset, inset, inset);
    searchLayout->addWidget(m_search);
    column.addWidget(searchBox);
    column.addWidget(divider(this));
}

void WorkspaceSwitcherView::addMessageLine(QVBoxLayout& column) {
    const int inset = scaledPixels(12);
    // The text and the divider below it share one widget, so hiding the message also removes its
    // line and leaves no gap.
    m_message = new QWidget(this);
    auto* messageLayout = new QVBoxLayout(m_message);
    messageLayout->setContentsMargins(0, 0, 0, 0);
    messageLayout->setSpacing(0);
    m_messageText = secondaryTextLabel(QString(), 11, m_message);
    m_messageText->setObjectName(u"workspaceSwitcher.message"_qs);
    m_messageText->setWordWrap(true);
    m_messageText->setContentsMargins(inset, scaledPixels(5), inset, scaledPixels(5));
    messageLayout->addWidget(m_messageText);
    messageLayout->addWidget(divider(m_message));
    column.addWidget(m_message);
}

// Holds both forms of the block, the line for no running focus and the tracking and elapsed lines;
// syncTimer picks which of them show.
void WorkspaceSwitcherView::addFocusBlock(QVBoxLayout& column) {
    const int inset = scaledPixels(12);
    auto* focusBlock = new QWidget(this);
    auto* focusLayout = new QVBoxLayout(focusBlock);
    focusLayout->setContentsMargins(inset, scaledPixels(8), inset, scaledPixels(8));
    focusLayout->setSpacing(scaledPixels(4));
    m_noFocus = secondaryTextLabel(noFocusRunning, 13, focusBlock);
    m_noFocus->setObjectName(u"workspaceSwitcher.noFocus"_qs);
    m_tracking = new QLabel(focusBlock);
    m_tracking->setObjectName(u"workspaceSwitcher.tracking"_qs);
    m_elapsedRow = new QWidget(focusBlock);
    auto* elapsedLayout = new QHBoxLayout(m_elapsedRow);
    elapsedLayout->setContentsMargins(0, 0, 0, 0);
    m_elapsed = secondaryTextLabel(QString(), 13, m_elapsedRow);
    m_elapsed->setFont(monospacedDigits(13));
    m_elapsed->setObjectName(u"workspaceSwitcher.elapsed"_qs);
    auto* stop = new QPushButton(SwitcherViewRules::stopFocus, m_elapsedRow);
    stop->setObjectName(u"workspaceSwitcher.stopFocus"_qs);
    connect(stop, &QPushButton::clicked, this, [this] {
        // The callback is tested first, here and at the other buttons, so an action left unset
        // makes the button do nothing.
        if (m_actions.stopTimer)
            m_actions.stopTimer();
    });
    elapsedLayout->addWidget(m_elapsed);
    elapsedLayout->addStretch(1);
    elapsedLayout->addWidget(stop);
    focusLayout->addWidget(m_noFocus);
    focusLayout->addWidget(m_tracking);
    focusLayout->addWidget(m_elapsedRow);
    column.addWidget(focusBlock);
    column.addWidget(divider(this));
}

void WorkspaceSwitcherView::addList(QVBoxLayout& column) {
    // The model comes first, as the delegate and the list both take it by reference. The panel is
    // parent to all three.
    m_model = new SwitcherListModel(m_state, this);
    m_delegate = new SwitcherRowDelegate(*m_model, m_actions, this);
    m_list = new SwitcherListView(*m_model, *m_delegate, this);
    m_list->setObjectName(u"workspaceSwitcher.list"_qs);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setSelectionKeyboard(m_search);
    // Which row is selected is decided by the state and painted by the delegate, so Qt's own
    // selection is turned off.
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    // Clicking a row leaves the keyboard focus in the search field, and typing can go on.
    m_list->setFocusPolicy(Qt::NoFocus);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // The hint lines wrap to the list's width: the rows are laid out again whenever it changes (first laid out
    // before the panel has its size, a hint would keep the height of a narrow list and leave a band under it).
    m_list->setResizeMode(QListView::Adjust);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setMouseTracking(true);
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    m_list->viewport()->setAutoFillBackground(false);
    m_list->setStyleSheet(u"QListView { background: transparent; }"_qs); // the panel's own background shows
    m_list->setAutoFillBackground(false);
    // Clicks and size changes arrive at the viewport, not at the list itself, so the filter is
    // installed there.
    m_list->viewport()->installEventFilter(this);
    // For a scroll area this signal gives the point in viewport coordinates, which is what indexAt
    // expects and why the viewport maps it to the screen.
    connect(m_list, &QWidget::customContextMenuRequested, this, [this](const QPoint& point) {
        const QModelIndex index = m_list->indexAt(point);
        if (!index.isValid())
            return;
        if (QMenu* menu = m_delegate->contextMenu(index, this)) {
            // popup does not wait, so the menu deletes itself on closing; as a child of the panel
            // it cannot outlive that either.
            menu->setAttribute(Qt::WA_DeleteOnClose);
            menu->popup(m_list->viewport()->mapToGlobal(point));
        }
    });
    column.addWidget(m_list, 1);
    column.addWidget(divider(this));
}

void WorkspaceSwitcherView::makeRenameField() {
    // As a child of the viewport, the field is clipped to the list and can use visualRect's
    // coordinates as they are.
    m_rename = new QLineEdit(m_list->viewport());
    m_rename->setObjectName(u"workspaceSwitcher.rename"_qs);
    m_rename->setAccessibleName(u"Card name"_qs);
    m_list->setRenameField(m_rename);
    m_rename->installEventFilter(this);
    m_rename->hide();
    connect(m_rename, &QLineEdit::textEdited, this, [this](const QString& text) {
        // Text is passed on only while a rename is known, because the edit has to name the card it
        // belongs to.
        if (m_renameCardID)
            editRename(m_state, *m_renameCardID, text);
    });
    connect(m_rename, &QLineEdit::returnPressed, this, [this] {
        if (m_actions.commitRename)
            m_actions.commitRename();
    });
    // The field is a widget and not part of the painted row, so it is placed again after scrolling
    // and after a model reset, when the row may have another number or be gone.
    connect(m_list->verticalScrollBar(), &QScrollBar::valueChanged, this, &WorkspaceSwitcherView::placeRename);
    connect(m_model, &QAbstractItemModel::modelReset, this, &WorkspaceSwitcherView::placeRename);
}

void WorkspaceSwitcherView::addFooter(QVBoxLayout& column) {
    const int inset = scaledPixels(12);
    auto* footer = new QWidget(this);
    auto* footerLayout = new QVBoxLayout(footer);
    footerLayout->setContentsMargins(inset, inset, inset, inset);
    footerLayout->setSpacing(scaledPixels(6));
    m_names = new QCheckBox(u"Show card names on screen"_qs, footer);
    m_names->setObjectName(u"workspaceSwitcher.showsNames"_qs);
    // clicked is sent only for a user's click and not for setChecked, so syncFooter can set the
    // box without starting this again.
    connect(m_names, &QCheckBox::clicked, this, [this] {
        clickNamesCheckbox(m_state, m_actions);
        syncFooter(); // the box shows the stored value, never its own
    });
    m_pause = new QCheckBox(u"Pause on-desktop time"_qs, footer);
    m_pause->setObjectName(u"workspaceSwitcher.pause"_qs);
    connect(m_pause, &QCheckBox::clicked, this, [this] {
        clickPauseCheckbox(m_state, m_actions);
        syncFooter();
    });
    m_status = secondaryTextLabel(QString(), 11, footer);
    m_status->setObjectName(u"workspaceSwitcher.status"_qs);
    m_status->setWordWrap(true);
    // Fills m_note, which the layout below needs.
    makeOnDesktopNote(footer);
    QHBoxLayout* buttons = makeFooterButtons(footer);
    footerLayout->addWidget(m_names);
    footerLayout->addWidget(m_pause);
    footerLayout->addWidget(m_status);
    footerLayout->addWidget(m_note);
    footerLayout->addLayout(buttons);
    column.addWidget(footer);
}

QWidget* WorkspaceSwitcherView::makeOnDesktopNote(QWidget* footer) {
    m_note = new QFrame(footer);
    m_note->setObjectName(u"workspaceSwitcher.note"_qs);
    // QLabel derives from QFrame, so without the object name in the selector the labels inside the
    // note would get the border too. The dot in the name is escaped because a style sheet would
    // read it as the start of a class.
    m_note->setStyleSheet(u"QFrame#workspaceSwitcher\\.note { border: 1px solid %1; border-radius: 6px; }"_qs.arg(
        palette().color(QPalette::Mid).name()));
    auto* noteLayout = new QVBoxLayout(m_note);
    noteLayout->setContentsMargins(scaledPixels(8), scaledPixels(8), scaledPixels(8), scaledPixels(8));
    noteLayout->setSpacing(scaledPixels(4));
    auto* noteTitle = new QLabel(u"Time on desktops"_qs, m_note);
    noteTitle->setFont(sized(11, QFont::DemiBold));
    auto* noteText = secondaryTextLabel(SwitcherContent::onDesktopExplanation(), 11, m_note);
    noteText->setWordWrap(true);
    auto* ok = new QPushButton(u"OK"_qs, m_note);
    ok->setObjectName(u"workspaceSwitcher.noteOK"_qs);
    connect(ok, &QPushButton::clicked, this, [this] {
        if (m_actions.acknowledgeOnDesktopNote)
            m_actions.acknowledgeOnDesktopNote();
    });
    auto* okRow = new QHBoxLayout;
    okRow->addStretch(1);
    okRow->addWidget(ok);
    noteLayout->addWidget(noteTitle);
    noteLayout->addWidget(noteText);
    noteLayout->addLayout(okRow);
    return m_note;
}

// The layout comes back without a parent and is taken over by addFooter's addLayout. The buttons
// already belong to the footer.
QHBoxLayout* WorkspaceSwitcherView::makeFooterButtons(QWidget* footer) {
    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, scaledPixels(2), 0, 0);
    auto* show = new QPushButton(u"Show Tolvan"_qs, footer);
    show->setObjectName(u"workspaceSwitcher.showTolvan"_qs);
    connect(show, &QPushButton::clicked, this, [this] {
        if (m_actions.showTolvan)
            m_actions.showTolvan();
    });
    auto* quit = new QPushButton(u"Quit Tolvan"_qs, footer);
    quit->setObjectName(u"workspaceSwitcher.quit"_qs);
    connect(quit, &QPushButton::clicked, this, [this] {
        if (m_actions.quit)
            m_actions.quit();
    });
    buttons->addWidget(show);
    buttons->addStretch(1);
    buttons->addWidget(quit);
    return buttons;
}

void WorkspaceSwitcherView::followState() {
    connect(&m_state, &SwitcherState::queryChanged, this, [this] {
        // After typing, the field already holds the new query. Setting it again would move the
        // cursor to the end, which would disturb an edit in the middle of the text.
        if (m_search->text() != m_state.query())
            m_search->setText(m_state.query());
    });
    // A missing text hides the line and an empty one leaves it visible; neither is announced.
    connect(&m_state, &SwitcherState::postedChanged, this, [this] {
        syncMessage();
        if (m_announcer && m_state.posted().text && !m_state.posted().text->isEmpty())
            m_announcer->announce(*m_state.posted().text);
    });
    connect(&m_state, &SwitcherState::timerChanged, this, &WorkspaceSwitcherView::syncTimer);
    connect(&m_state, &SwitcherState::footerChanged, this, &WorkspaceSwitcherView::syncFooter);
    connect(&m_state, &SwitcherState::showsOnDesktopNoteChanged, this, &WorkspaceSwitcherView::syncFooter);
    connect(&m_state, &SwitcherState::renameDraftChanged, this, &WorkspaceSwitcherView::syncRename);
    // New rows can move the row being renamed, or take it away, while the draft itself stays the
    // same.
    connect(&m_state, &SwitcherState::rowsChanged, this, &WorkspaceSwitcherView::syncRename);
    connect(&m_state, &SwitcherState::queryChanged, this, &WorkspaceSwitcherView::placeRename);
    connect(&m_state, &SwitcherState::selectedSpaceUUIDChanged, this, &WorkspaceSwitcherView::syncSelection);
    connect(&m_state, &SwitcherState::selectedCardIDChanged, this, &WorkspaceSwitcherView::syncSelection);
}

void WorkspaceSwitcherView::syncMessage() {
    const std::optional<QString>& text = m_state.posted().text;
    m_message->setVisible(text.has_value());
    m_messageText->setText(text.value_or(QString()));
}

// The elapsed text decides alone whether focus counts as running. A tracking text without it stays
// hidden, and an elapsed text without tracking shows just the clock and the stop button.
void WorkspaceSwitcherView::syncTimer() {
    const TimerBlock& timer = m_state.timer();
    const bool running = timer.elapsed.has_value();
    m_noFocus->setVisible(!running);
    m_tracking->setVisible(running && timer.tracking.has_value());
    m_tracking->setText(timer.tracking.value_or(QString()));
    m_elapsedRow->setVisible(running);
    m_elapsed->setText(timer.elapsed.value_or(QString()));
}

// Copies the footer's whole content each time, so it serves both the state's signals and the check
// boxes, whose own toggling it overrides.
void WorkspaceSwitcherView::syncFooter() {
    const FooterContent content = footerContent(m_state);
    m_names->setChecked(content.showsNames);
    m_pause->setVisible(content.showsPause);
    m_pause->setChecked(content.isPaused);
    m_status->setVisible(content.status.has_value());
    m_status->setText(content.status.value_or(QString()));
    m_note->setVisible(content.showsNote);
}

void WorkspaceSwitcherView::syncRename() {
    const std::optional<CardRenameDraft>& draft = m_state.renameDraft();
    const std::optional<QString> cardID = draft ? std::optional<QString>(draft->cardID) : std::nullopt;
    if (draft) {
        m_rename->setPlaceholderText(draft->placeholder);
        // Skipping an equal text keeps the cursor where the user is typing, since each edit comes
        // back here through the draft.
        if (m_rename->text() != draft->text)
            m_rename->setText(draft->text);
    } else {
        m_rename->clear();
    }
    // True when a rename opens, closes or passes to another card. A change of text or rows with
    // the same card gives false, so the focus stays where it is.
    const bool moved = cardID != m_renameCardID;
    m_renameCardID = cardID;
    // Has to come before the focus is set, because it decides whether the field is visible. If the
    // panel itself is hidden, isVisible is false and showEvent makes the choice again.
    placeRename();
    if (moved) {
        if (m_rename->isVisible())
            m_rename->setFocus(Qt::OtherFocusReason);
        else
            m_search->setFocus(Qt::OtherFocusReason);
    }
}

// The row is found by a key made of "desktop:" and the draft's space. Both no draft and a row not
// in the list give -1 and hide the field; in the second case the draft is kept, and the field
// returns when the row does.
void WorkspaceSwitcherView::placeRename() {
    const std::optional<CardRenameDraft>& draft = m_state.renameDraft();
    const int row = draft ? m_model->rowOf(u"desktop:"_qs + draft->spaceUUID) : -1;
    if (row < 0) {
        m_rename->hide();
        return;
    }
    const QRect rect = m_list->visualRect(m_model->index(row));
    const int left = rect.left() + int(scaledPoints(labelStart));
    // The 24 leaves room for the "…" button, 16 wide, and a spacing of 8. For a row from 0 to 439
    // at scale 1, the field starts at 55 and `right` is 439 - 12 - 24 = 403, so it is 348 wide; it
    // never gets narrower than 40.
    const int right = rect.right() - int(scaledPoints(rowInset)) - scaledPixels(24);
    // Keeps 4 pixels of the row free: in a row 32 high, the field is at most 28 high.
    const int height = std::min(rect.height() - 4, m_rename->sizeHint().height());
    m_rename->setGeometry(left, rect.center().y() - height / 2, std::max(40, right - left), height);
    m_rename->show();
}

// Reached from the signals of both selections, desktop and card. Comparing targets lets a move
// that sends both be handled once, if the target is already final at the first.
void WorkspaceSwitcherView::syncSelection() {
    const std::optional<QString> target = m_state.scrollTarget();
    if (target == m_scrollTarget)
        return;
    // Remembered even when it is empty, so selecting the same row again after clearing counts as a
    // change.
    m_scrollTarget = target;
    if (!target)
        return;
    const int row = m_model->rowOf(*target);
    // A target that is not in the list is not scrolled to, but the announcement below is still
    // made if the state has one.
    if (row >= 0) {
        m_list->scrollTo(m_model->index(row), QAbstractItemView::EnsureVisible);
        m_list->tellSelection(row);
    }
    if (const std::optional<QString> label = selectionAnnouncement(m_state); label && m_announcer)
        m_announcer->announce(*label);
}

// Does what could not be settled while the panel was hidden: it scrolls to the selection, places
// the rename field and gives the focus. The field is placed first because its visibility decides
// who gets the focus.
void WorkspaceSwitcherView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (m_scrollTarget)
        if (const int row = m_model->rowOf(*m_scrollTarget); row >= 0)
            m_list->scrollTo(m_model->index(row), QAbstractItemView::EnsureVisible);
    placeRename();
    if (m_rename->isVisible())
        m_rename->setFocus(Qt::OtherFocusReason);
    else
        m_search->setFocus(Qt::OtherFocusReason);
}

// The search field and the list have transparent backgrounds, so this fill is what shows behind
// them.
void WorkspaceSwitcherView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), ThemeColor::background.resolve(palette()));
}

// Returning true keeps an event from the widget it was meant for. m_rename and m_list are tested
// because the search field gets this filter before those two are created.
bool WorkspaceSwitcherView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_search && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        std::optional<SearchKey> handled;
        switch (key->key()) {
        case Qt::Key_Escape:
            handled = SearchKey::escape;
            break;
        case Qt::Key_Up:
            handled = SearchKey::up;
            break;
        case Qt::Key_Down:
            handled = SearchKey::down;
            break;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            handled = SearchKey::returnKey;
            break;
        default:
            break;
        }
        // The keys picked out above drive the list while the focus stays in the field. Other keys
        // pass on and are typed as usual.
        if (handled) {
            searchKey(m_state, m_actions, *handled);
            return true;
        }
    }
    if (m_rename && watched == m_rename && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        // Only the draft is dropped; the field is then cleared and hidden by syncRename, through
        // the draft's change signal.
        m_state.setRenameDraft(std::nullopt);
        return true;
    }
    // The row reacts when the button is released. The point, the row's rectangle and the menu's
    // parent are all in viewport terms, as the delegate's click requires. A left release on empty
    // space is taken as well, without any action.
    if (m_list && watched == m_list->viewport() && event->type() == QEvent::MouseButtonRelease) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton) {
            const QPoint point = mouse->position().toPoint();
            const QModelIndex index = m_list->indexAt(point);
            if (index.isValid())
                m_delegate->click(index, m_list->visualRect(index), point, m_list->viewport());
            return true;
        }
    }
    if (m_list && watched == m_list->viewport() && event->type() == QEvent::Resize) {
        // A list made shorter (the on-desktop note appearing under it) keeps the selected row in view.
        if (m_scrollTarget)
            if (const int row = m_model->rowOf(*m_scrollTarget); row >= 0)
                m_list->scrollTo(m_model->index(row), QAbstractItemView::EnsureVisible);
        // Comes after the scrolling, since both the new size and the new scroll position move the
        // row. The event is then passed on, so the list still handles its own resize.
        placeRename();
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace tolvan
