/*
 * Runs the Time pane: it turns the detail model's sessions into a summary, a split line and a
 * list, and shows the board timer's elapsed time beside the timer button. Model signals drive the
 * display: a change of sessions redraws the summary and any open content, while timer signals
 * touch only the clock. Content may be absent, so methods fetch it through contentOf and check for
 * null, and what must outlast it (open days, pending deletion, active sheet) lives in the section.
 * Edits and deletions run as tasks posted on the detail model, and callbacks hold QPointers
 * because the section, model or dialog may be gone when they run.
 */
#include "card_detail_views/ui/SessionsSection.h"

#include "base/Calendar.h"
#include "base/Clock.h"
#include "base/ClockText.h"
#include "base/PostedTask.h"
#include "board/BoardModel.h"
#include "board_views/ui/CardMenu.h"
#include "card_detail/CardDetailModel.h"
#include "card_detail_views/PaneColor.h"
#include "card_detail_views/ui/SessionEditor.h"
#include "card_detail_views/ui/SessionTimeList.h"
#include "card_detail_views/ui/SheetTextStyles.h"
#include "look/LookPalette.h"
#include "look/ui/ConfirmationDialog.h"
#include "look/ui/SheetPresenter.h"
#include "look/ui/ThemedLabel.h"
#include "platform/SizeScale.h"
#include "platform/symbols/SymbolImage.h"
#include "timing/TimerModel.h"
#include "timing/ui/TimerButton.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace tolvan {

RunningClock::RunningClock(QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("runningClock"));
    // The system fonts draw their digits at one width (Qt 6.4 cannot ask for tabular figures).
    setFont(SheetText::callout());
    // The layout must keep to the size hint, which does not depend on the text.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void RunningClock::setText(const QString& text) {
    // A tick that leaves the text as it was costs no repaint and no accessibility update.
    if (text == m_text)
        return;
    m_text = text;
    setAccessibleName(text);
    update();
}

// Measured from a fixed sample rather than m_text, so "00:00:09" and "12:34:56" get the same room,
// with one pixel to spare.
QSize RunningClock::sizeHint() const {
    const QFontMetrics metrics(font());
    return {metrics.horizontalAdvance(QStringLiteral("00:00:00")) + 1, metrics.height()};
}

void RunningClock::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // The colour is worked out from the palette at every paint, so a new look needs no stored
    // colour to be refreshed.
    painter.setPen(fadedText(palette(), TextFade::half));
    painter.drawText(rect(), Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, m_text);
}

namespace {
constexpr qreal itemSpacingPoints = 8;
} // namespace

// The open pane: the split line, the controls row and the list, 8 points apart. It keeps its parts for the
// section to reach; the section fills them.
class SessionsContent : public QWidget {
public:
    explicit SessionsContent(QWidget* parent)
        : QWidget(parent) {
        setObjectName(QStringLiteral("timeContent"));
        m_column = new QVBoxLayout(this);
        m_column->setContentsMargins(0, 0, 0, 0);
        m_column->setSpacing(scaledPixels(itemSpacingPoints));
    }

    QVBoxLayout* column() const { return m_column; }

    // Null while there is no split to state; fill makes and deletes it.
    ThemedLabel* split = nullptr;
    // The timer button, clock and add button are made once in makeContent, before fill runs.
    TimerButton* timer = nullptr;
    RunningClock* clock = nullptr;
    QPushButton* add = nullptr;
    // After fill exactly one of list and empty exists: the other is deleted and set to null.
    SessionTimeList* list = nullptr;
    ThemedLabel* empty = nullptr;

private:
    QVBoxLayout* m_column;
};

namespace {

// Null when the disclosure has no content, so every caller has to check. The class carries no
// Q_OBJECT, which rules out qobject_cast.
SessionsContent* contentOf(const PaneDisclosure* disclosure) {
    return dynamic_cast<SessionsContent*>(disclosure->content());
}

// "Add Time"'s symbol in the button's text colour, drawn again when the look changes.
class AddTimeButton : public QPushButton {
public:
    explicit AddTimeButton(QWidget* parent)
        : QPushButton(QStringLiteral("Add Time"), parent) {
        setObjectName(QStringLiteral("addTimeButton"));
        setToolTip(QStringLiteral("Record a session by hand"));
        paintSymbol();
    }

protected:
    // The icon is drawn in one fixed colour, so a palette change has to make it again; the base
    // class handles the event first.
    void changeEvent(QEvent* event) override {
        QPushButton::changeEvent(event);
        if (event->type() == QEvent::PaletteChange)
            paintSymbol();
    }

private:
    void paintSymbol() { setIcon(symbolIcon(QStringLiteral("plus"), palette().color(QPalette::ButtonText))); }
};

} // namespace

// The models are kept as QPointers because their lifetime is not tied to this widget; the clock is
// a plain reference and must outlive the section.
SessionsSection::SessionsSection(CardDetailModel& detail, BoardModel& board, Card card,
                                 PaneDisclosure::Binding expanded, MotionPreference* motion, Clock& clock,
                                 QWidget* parent)
    : QWidget(parent)
    , m_detail(&detail)
    , m_board(&board)
    , m_card(std::move(card))
    , m_clock(clock) {
    setObjectName(QStringLiteral("sessionsSection"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // A pane that starts open calls makeContent from inside this constructor, while m_disclosure
    // is still null. That is why makeContent, showClock and fill work on the content handed to
    // them and not on contentOf, and why the models and card are set in the initialisers.
    m_disclosure = new PaneDisclosure(
        QStringLiteral("Time"), std::move(expanded), [this](QWidget* parent) { return makeContent(parent); }, motion,
        this);
    layout->addWidget(m_disclosure);
    m_sheet = new SheetPresenter(this);

    connect(&detail, &CardDetailModel::sessionsChanged, this, &SessionsSection::redraw);
    TimerModel& timer = board.timer();
    // Starting or stopping a session decides whether the clock shows at all, so this goes through
    // showClock; the elapsed signal below only changes the text.
    connect(&timer, &TimerModel::openSessionChanged, this, [this] {
        if (SessionsContent* content = contentOf(m_disclosure))
            showClock(*content);
    });
    connect(&timer, &TimerModel::elapsedChanged, this, [this] {
        // isVisibleTo asks whether the clock is shown within its content, so the text keeps up
        // even while the whole window is hidden. A clock hidden by showClock is skipped.
        if (SessionsContent* content = contentOf(m_disclosure); content && content->clock->isVisibleTo(content))
            content->clock->setText(clockText(m_board ? m_board->timer().elapsed() : 0));
    });
    // The open pane made its content (and its rows) already.
    showSummary();
}

SessionsSection::~SessionsSection() {
    // The box is made for window(), not for this section, so it is deleted here by hand. The
    // QPointer is null if the box has already gone, and deleting null does nothing.
    delete m_confirmation.data();
}

void SessionsSection::setCard(Card card) {
    // Compared before the move below overwrites the old id. The same card passed again keeps its
    // open days.
    const bool another = card.id != m_card.id;
    m_card = std::move(card);
    if (another)
        m_openDays.clear();
    SessionsContent* content = contentOf(m_disclosure);
    if (!content)
        return;
    content->timer->setCard(m_card);
    // Whether the clock runs depends on the card's id, so it is decided again for the new card.
    showClock(*content);
    // The rows follow when the model's load brings the new card's sessions; only the days fold now.
    if (another && content->list)
        content->list->setOpenDays(m_openDays);
}

// Looked up on each call: fill may delete the label and later make another, so a caller should not
// hold on to the pointer.
QWidget* SessionsSection::splitLine() const {
    SessionsContent* content = contentOf(m_disclosure);
    return content ? content->split : nullptr;
}

TimerButton* SessionsSection::timerButton() const {
    SessionsContent* content = contentOf(m_disclosure);
    return content ? content->timer : nullptr;
}

RunningClock* SessionsSection::runningClock() const {
    SessionsContent* content = contentOf(m_disclosure);
    return content ? content->clock : nullptr;
}

QPushButton* SessionsSection::addButton() const {
    SessionsContent* content = contentOf(m_disclosure);
    return content ? content->add : nullptr;
}

SessionTimeList* SessionsSection::list() const {
    SessionsContent* content = contentOf(m_disclosure);
    return content ? content->list : nullptr;
}

QWidget* SessionsSection::emptyText() const {
    SessionsContent* content = contentOf(m_disclosure);
    return content ? content->empty : nullptr;
}

QDialog* SessionsSection::editorSheet() const {
    return m_sheet->sheet();
}

// Builds the parts that stay, then lets showClock and fill set what depends on the data. The
// disclosure takes the returned widget as the pane's content.
QWidget* SessionsSection::makeContent(QWidget* parent) {
    auto* content = new SessionsContent(parent);
    auto* controls = new QWidget(content);
    controls->setObjectName(QStringLiteral("timeControls"));
    auto* row = new QHBoxLayout(controls);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(scaledPixels(itemSpacingPoints));
    // The start action keeps its own guarded pointer, as it may be called after the board has
    // gone; it does not touch the board again once it has awaited.
    const QPointer<BoardModel> board = m_board;
    content->timer = new TimerButton(
        m_card, board->timer(),
        [board](Card card) -> QCoro::Task<> {
            if (!board)
                co_return;
            auto starting = board->startFocus(StartFocus::start(), std::move(card));
            co_await std::move(starting);
        },
        controls);
    row->addWidget(content->timer, 0, Qt::AlignVCenter);
    content->clock = new RunningClock(controls);
    row->addWidget(content->clock, 0, Qt::AlignVCenter);
    row->addStretch(1);
    content->add = new AddTimeButton(controls);
    connect(content->add, &QPushButton::clicked, this, &SessionsSection::addTime);
    row->addWidget(content->add, 0, Qt::AlignVCenter);
    // The controls go in first: fill puts the split line at index 0 above them and appends the
    // list or the empty text below.
    content->column()->addWidget(controls);
    showClock(*content);
    fill(*content);
    return content;
}

// The text is set before the clock is shown. A hidden clock gets no ticks, so it would otherwise
// appear with the time of an earlier run.
void SessionsSection::showClock(SessionsContent& content) {
    const bool running = m_board && m_board->timer().isRunning(m_card.id);
    if (running)
        content.clock->setText(clockText(m_board->timer().elapsed()));
    content.clock->setVisible(running);
}

void SessionsSection::fill(SessionsContent& content) {
    // With the model gone the pane falls back to no sessions, and so to the empty text.
    const QList<TimeSession> sessions = m_detail ? m_detail->sessions() : QList<TimeSession>{};
    const Calendar calendar = Calendar::current();
    SessionList::Split split;
    // One pass gives both the rows and the split totals, the latter through the out parameter.
    QList<SessionList::Row> rows = SessionList::rows(sessions, calendar, &split);
    const std::optional<QString> line = SessionList::splitLine(split.focus, split.onDesktop);
    if (!line) {
        // Deleting the label also takes it out of the column; the pointer must be cleared because
        // the next fill tests it. Deleting null is harmless.
        delete content.split;
        content.split = nullptr;
    } else {
        if (!content.split) {
            content.split = new ThemedLabel(QString(), PaneColor::secondaryText, &content);
            content.split->setObjectName(QStringLiteral("splitLine"));
            content.split->setFont(SheetText::callout());
            content.split->setTextFormat(Qt::PlainText);
            content.column()->insertWidget(0, content.split);
        }
        content.split->setText(*line);
    }

    // The list and the empty text replace each other, and a part that already exists is reused, so
    // repeated redraws do not stack up widgets.
    if (rows.isEmpty()) {
        delete content.list;
        content.list = nullptr;
        if (!content.empty) {
            content.empty = new ThemedLabel(QStringLiteral("No time tracked on this card yet."),
                                            PaneColor::secondaryText, &content);
            content.empty->setObjectName(QStringLiteral("noTimeText"));
            content.empty->setFont(SheetText::callout());
            content.empty->setTextFormat(Qt::PlainText);
            content.empty->setWordWrap(true);
            content.column()->addWidget(content.empty);
        }
        return;
    }
    delete content.empty;
    content.empty = nullptr;
    if (!content.list) {
        // The list's callbacks check this pointer before they reach back into the section.
        const QPointer<SessionsSection> self(this);
        content.list = new SessionTimeList({[self](const QString& day) {
                                                if (self)
                                                    self->toggleDay(day);
                                            },
                                            [self](const TimeSession& session) {
                                                if (self)
                                                    self->requestEdit(session);
                                            },
                                            [self](const TimeSession& session, const QPoint& global) {
                                                if (!self)
                                                    return;
                                                // popup returns at once, so the menu cannot live on
                                                // the stack; it deletes itself on closing, and the
                                                // section is its parent meanwhile.
                                                QMenu* menu = self->makeRowMenu(session, self);
                                                menu->setAttribute(Qt::WA_DeleteOnClose);
                                                menu->popup(global);
                                            }},
                                           &content);
        content.column()->addWidget(content.list);
    }
    // The open days go in ahead of the rows, so the list already knows which days are unfolded
    // when the rows arrive.
    content.list->setOpenDays(m_openDays);
    content.list->setRows(std::move(rows), SessionList::Labels(calendar));
}

// Needs no content, so a closed pane's summary stays current too. Without a model it is made from
// no sessions and 0 seconds.
void SessionsSection::showSummary() {
    m_disclosure->setSummary(SessionsSectionRules::summary(m_detail ? m_detail->sessions() : QList<TimeSession>{},
                                                           m_detail ? m_detail->trackedSeconds() : 0));
}

void SessionsSection::redraw() {
    showSummary();
    if (SessionsContent* content = contentOf(m_disclosure))
        fill(*content);
}

void SessionsSection::addTime() {
    showSheet(ActiveSheet::add());
}

void SessionsSection::requestEdit(const TimeSession& session) {
    // The rules return no sheet for a session that cannot be edited, and then nothing opens.
    if (const std::optional<ActiveSheet> sheet = SessionsSectionRules::editRequest(session))
        showSheet(*sheet);
}

void SessionsSection::requestDeletion(const TimeSession& session) {
    // The menu disables its entry by the same rule, but this method is public and can be called
    // with any session.
    if (!SessionsSectionRules::offersEditing(session))
        return;
    m_pendingDeletion = session;
    confirmDeletion();
}

void SessionsSection::toggleDay(const QString& dayID) {
    // QSet::remove tells whether the day was there: with {A} open, toggling A leaves {}, and
    // toggling it again finds nothing to remove and inserts A.
    if (!m_openDays.remove(dayID))
        m_openDays.insert(dayID);
    if (SessionsContent* content = contentOf(m_disclosure); content && content->list)
        content->list->setOpenDays(m_openDays);
}

// Each action keeps its own copy of the session, so the menu still works if the list is filled
// again while it is open.
QMenu* SessionsSection::makeRowMenu(const TimeSession& session, QWidget* parent) {
    QMenu* menu = makeEntryMenu(parent);
    menu->setObjectName(QStringLiteral("sessionRowMenu"));
    const bool ended = SessionsSectionRules::offersEditing(session);
    QAction* edit = menu->addAction(QStringLiteral("Edit\u2026"));
    edit->setEnabled(ended);
    connect(edit, &QAction::triggered, this, [this, session] { requestEdit(session); });
    QAction* remove = menu->addAction(QStringLiteral("Delete\u2026"));
    setDestructive(remove);
    remove->setEnabled(ended);
    connect(remove, &QAction::triggered, this, [this, session] { requestDeletion(session); });
    return menu;
}

void SessionsSection::confirmDeletion() {
    // At most one box exists: a new request deletes the earlier one before it makes its own.
    delete m_confirmation.data();
    if (!m_pendingDeletion)
        return;
    ConfirmationTexts texts;
    texts.title = SessionList::deletionTitle(*m_pendingDeletion, m_clock.now());
    texts.message = SessionsSectionRules::deletionMessage();
    texts.confirmButton = QStringLiteral("Delete");
    // Return cancels: a stray Return never deletes recorded time.
    texts.cancelIsDefault = true;
    const QPointer<SessionsSection> self(this);
    // The box runs its dismissal before the confirm button's action, so the session to delete is taken now.
    m_confirmation = makeConfirmation(
        window(), texts, true,
        [self, detail = m_detail, session = *m_pendingDeletion] {
            if (!detail)
                return;
            postTask(detail, [self, detail, session]() -> QCoro::Task<> {
                auto deleting = detail->deleteSession(session);
                co_await std::move(deleting);
                // Another session may have been put up for deletion while this one was being
                // deleted; that request must not be cleared.
                if (self && self->m_pendingDeletion == session)
                    self->m_pendingDeletion.reset();
            });
        },
        [self] {
            if (self)
                self->m_pendingDeletion.reset();
        });
    m_confirmation->setObjectName(QStringLiteral("sessionDeletion"));
    // open returns at once, so the answer arrives through the two callbacks above.
    m_confirmation->open();
}

} // namespace tolvan

namespace tolvan {

void SessionsSection::showSheet(const ActiveSheet& sheet) {
    // The same sheet asked for again stays as it is.
    if (m_activeSheet && m_activeSheet->id() == sheet.id() && m_sheet->sheet())
        return;
    m_activeSheet = sheet;
    // The clock is read once here, so the editor's title and times come from the same moment.
    const SessionEditorSetup setup = SessionsSectionRules::editorSetup(sheet, m_clock.now());
    const QPointer<SessionsSection> self(this);
    m_sheet->present(
        [self, sheet, setup, &clock = m_clock](QWidget* parent) -> QDialog* {
            // The callbacks are made before the editor they act on, so they share a holder that is
            // filled just after construction. It holds a QPointer, which reads null once the
            // dialog is gone and does not keep the dialog alive.
            auto holder = std::make_shared<QPointer<QDialog>>();
            auto* editor = new SessionEditor(
                setup.title, setup.asksForMood, setup.start, setup.end, setup.mood,
                [self, sheet, holder](const QDateTime& start, const QDateTime& end, std::optional<Mood> mood) {
                    if (self)
                        self->save(sheet, *holder, start, end, mood);
                },
                // Cancel and Escape close the sheet at once; nothing is written.
                [holder] {
                    if (*holder)
                        (*holder)->done(QDialog::Rejected);
                },
                clock, parent);
            *holder = editor;
            return editor;
        },
        [self] {
            if (self)
                self->m_activeSheet.reset();
        });
}

void SessionsSection::save(const ActiveSheet& sheet, QDialog* editor, QDateTime start, QDateTime end,
                           std::optional<Mood> mood) {
    // One Save per sheet: a second click or Return while the first save runs would record the session twice.
    static const char* const saving = "tolvanSaving";
    if (!editor || !m_detail || editor->property(saving).toBool())
        return;
    editor->setProperty(saving, true);
    const QPointer<QDialog> shown(editor);
    // The job captures copies and no section, so a save under way finishes even if the pane is
    // closed or destroyed.
    postTask(m_detail, [detail = m_detail, sheet, start, end, mood, shown]() -> QCoro::Task<> {
        // A sheet opened for an edit carries its session and leads to an update; one opened by
        // "Add Time" has none and adds a new session.
        if (const std::optional<TimeSession>& session = sheet.session()) {
            auto updating = detail->updateSession(SessionsSectionRules::editedCopy(*session, start, end, mood));
            co_await std::move(updating);
        } else {
            auto adding = detail->addSession(start, end, mood);
            co_await std::move(adding);
        }
        // The sheet closes whatever the model made of it; one cancelled meanwhile is gone already.
        if (shown)
            shown->done(QDialog::Accepted);
    });
}

} // namespace tolvan
