/*
 * Builds the captioned property controls of a card and keeps their faces in step with the card
 * last handed in. setCard and setPaneLayout store their argument and go through showValues, which
 * refreshes the controls; a change to the board's projects leads there too. Choices run the other
 * way: a menu action, the calendar or a button copies what it needs and hands a write to the board
 * through startOn, leaving m_card untouched. The controls therefore keep the old value until
 * setCard brings the changed card. The calendar popover is made on demand and deleted after
 * closing, so m_popover and m_calendar can be null.
 */
#include "card_detail_views/ui/CardPropertyRows.h"

#include "base/Calendar.h"
#include "base/Clock.h"
#include "base/DateTexts.h"
#include "base/PostedTask.h"
#include "base/Text.h"
#include "board/BoardModel.h"
#include "board_views/FilterMenuItems.h"
#include "board_views/ui/DeadlineBadge.h"
#include "card_detail_views/PaneColor.h"
#include "card_detail_views/PaneFont.h"
#include "card_detail_views/ui/PaneButton.h"
#include "card_detail_views/ui/PanePick.h"
#include "look/ThemeColor.h"
#include "look/ui/Swatch.h"
#include "look/ui/ThemedLabel.h"
#include "platform/SizeScale.h"
#include "platform/symbols/SymbolImage.h"

#include <QActionGroup>
#include <QCalendarWidget>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace tolvan {
namespace {

// Puts a caption over a control in a new box. The layout reparents the control to that box, so the
// parent it was made with does not last.
QWidget* field(const QString& title, QWidget* control, QWidget* parent) {
    auto* box = new QWidget(parent);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(scaledPixels(4));
    auto* caption = new ThemedLabel(title, PaneColor::secondaryText, box);
    caption->setTextFormat(Qt::PlainText);
    QFont font = PaneFont::caption();
    font.setWeight(QFont::Medium);
    caption->setFont(font);
    caption->setAccessibleName(QString());
    column->addWidget(caption);
    // Left alignment keeps the control at its own width instead of stretching it across the grid
    // column.
    column->addWidget(control, 0, Qt::AlignLeft);
    return box;
}

} // namespace

CardPropertyRows::CardPropertyRows(BoardModel& board, Clock& clock, QWidget* parent)
    : QWidget(parent)
    , m_board(&board)
    , m_clock(clock) {
    setObjectName(QStringLiteral("cardPropertyRows"));
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(scaledPixels(16));
    grid->setVerticalSpacing(scaledPixels(12));
    // Equal stretch shares spare width evenly, so the two columns do not shift with the length of
    // a project name or date.
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);

    // The fill callbacks read m_card when they are called, so the controls can be made here,
    // before a card is set. The pointer members for the controls have no default value; they must
    // all be assigned before showValues runs with a card.
    m_status = new PaneMenu(
        QStringLiteral("Status"), [this](QMenu& menu) { fillStatusMenu(menu); }, this);
    m_status->setObjectName(QStringLiteral("statusMenu"));
    m_priority = new PaneMenu(
        QStringLiteral("Priority"), [this](QMenu& menu) { fillPriorityMenu(menu); }, this);
    m_priority->setObjectName(QStringLiteral("priorityMenu"));
    m_project = new PaneMenu(
        QStringLiteral("Project"), [this](QMenu& menu) { fillProjectMenu(menu); }, this);
    m_project->setObjectName(QStringLiteral("projectMenu"));
    QWidget* deadlineBox = makeDeadlineBox();

    // A project renamed or recoloured changes the board's projects, not the card.
    connect(&board, &BoardModel::projectsChanged, this, &CardPropertyRows::showValues);

    grid->addWidget(field(QStringLiteral("Status"), m_status, this), 0, 0, Qt::AlignTop);
    grid->addWidget(field(QStringLiteral("Priority"), m_priority, this), 0, 1, Qt::AlignTop);
    grid->addWidget(field(QStringLiteral("Project"), m_project, this), 1, 0, Qt::AlignTop);
    grid->addWidget(field(QStringLiteral("Deadline"), deadlineBox, this), 1, 1, Qt::AlignTop);
}

void CardPropertyRows::fillStatusMenu(QMenu& menu) {
    // The group is exclusive by default, so at most one status is checked. It belongs to the menu
    // and is deleted with it.
    auto* group = new QActionGroup(&menu);
    for (const CardStatus status : allCardStatuses()) {
        QAction* action = menu.addAction(title(status));
        action->setCheckable(true);
        action->setChecked(m_card && m_card->status == status);
        group->addAction(action);
        connect(action, &QAction::triggered, this, [this, status] {
            // The status the card has already: nothing is written.
            if (!m_card || m_card->status == status)
                return;
            // The id is copied at the click, so a later setCard cannot redirect the write to
            // another card.
            startOn(m_board, [id = m_card->id, status](BoardModel& board) { return board.writeStatus(id, status, 0); });
        });
    }
}

void CardPropertyRows::fillPriorityMenu(QMenu& menu) {
    auto* group = new QActionGroup(&menu);
    for (const Priority priority : allPriorities()) {
        QAction* action = menu.addAction(title(priority));
        action->setCheckable(true);
        action->setChecked(m_card && m_card->priority == priority);
        group->addAction(action);
        connect(action, &QAction::triggered, this, [this, priority] {
            // The card is checked at the click rather than when the menu was filled, and the whole
            // card is copied into the task because setPriority takes it.
            if (m_card)
                startOn(m_board,
                        [card = *m_card, priority](BoardModel& board) { return board.setPriority(priority, card); });
        });
    }
}

void CardPropertyRows::fillProjectMenu(QMenu& menu) {
    if (!m_board || !m_card)
        return;
    auto* group = new QActionGroup(&menu);
    // A choice pairs the id to write with the name to show. The first has no id: it is checked for
    // a card without a project, and choosing it writes std::nullopt, which clears the project.
    std::vector<std::pair<std::optional<QString>, QString>> choices{{std::nullopt, QStringLiteral("None")}};
    for (const Project& project : m_board->projects())
        choices.emplace_back(project.id, project.name);
    for (const auto& [id, name] : choices) {
        QAction* action = menu.addAction(text::menuItemText(name));
        action->setCheckable(true);
        action->setChecked(m_card->projectID == id);
        group->addAction(action);
        // The id is copied into the action because the loop variable refers into choices, which is
        // gone once this method returns, while the action can be triggered later.
        connect(action, &QAction::triggered, this, [this, id = id] {
            if (m_card)
                startOn(m_board, [cardID = m_card->id, id](BoardModel& board) { return board.setProject(id, cardID); });
        });
    }
    menu.addSeparator();
    QAction* newProject = menu.addAction(QStringLiteral("New Project\u2026"));
    connect(newProject, &QAction::triggered, this, [this] {
        // Nothing is written to the card here; this only switches on the board's taxonomy managing
        // state. The board is held weakly, hence the check.
        if (m_board)
            m_board->setManagingTaxonomy(true);
    });
}

// Stacks the two faces of the deadline field: the add button for a card without a deadline, and a
// column with the date button and badge for a card with one. showValues shows one and hides the
// other, and a hidden widget takes no room in the layout.
QWidget* CardPropertyRows::makeDeadlineBox() {
    auto* deadlineBox = new QWidget(this);
    auto* deadlineStack = new QVBoxLayout(deadlineBox);
    deadlineStack->setContentsMargins(0, 0, 0, 0);
    m_addDeadline = new PaneButton(PaneButton::Variant::quiet,
                                   {{QStringLiteral("plus"), QStringLiteral("Add a deadline")}}, deadlineBox);
    m_addDeadline->setObjectName(QStringLiteral("addDeadlineButton"));
    m_addDeadline->setFlushLeading(true);
    connect(m_addDeadline, &QAbstractButton::clicked, this, &CardPropertyRows::addDeadline);
    deadlineStack->addWidget(m_addDeadline, 0, Qt::AlignLeft);
    m_deadlineColumn = new QWidget(deadlineBox);
    auto* deadlineColumn = new QVBoxLayout(m_deadlineColumn);
    deadlineColumn->setContentsMargins(0, 0, 0, 0);
    deadlineColumn->setSpacing(scaledPixels(6));
    m_deadline = new PanePick(m_deadlineColumn);
    m_deadline->setObjectName(QStringLiteral("deadlineButton"));
    m_deadline->setAccessibleName(QStringLiteral("Deadline"));
    connect(m_deadline, &QAbstractButton::clicked, this, &CardPropertyRows::openPopover);
    deadlineColumn->addWidget(m_deadline, 0, Qt::AlignLeft);
    // Made with an empty card because none is known yet; showValues hands it the real one whenever
    // there is a deadline.
    m_badge = new DeadlineBadge(Card(), m_deadlineColumn);
    deadlineColumn->addWidget(m_badge, 0, Qt::AlignLeft);
    deadlineStack->addWidget(m_deadlineColumn);
    return deadlineBox;
}

CardPropertyRows::~CardPropertyRows() {
    // The popover is a child of this widget, so the base destructor would delete it too, but only
    // after the members here are gone. Its destroyed handler writes m_calendar, so it has to go
    // while that member still exists.
    delete m_popover.data();
}

QString CardPropertyRows::statusFaceText(CardStatus status, PaneLayout layout) {
    // Only the waiting status is shortened, and only in a narrow pane. The full title still
    // reaches the control, since showValues passes it to setValue separately.
    if (layout == PaneLayout::narrow && status == CardStatus::waiting)
        return QStringLiteral("Waiting");
    return title(status);
}

void CardPropertyRows::setCard(const Card& card) {
    m_card = card;
    showValues();
}

void CardPropertyRows::setPaneLayout(PaneLayout layout) {
    m_layout = layout;
    showValues();
}

void CardPropertyRows::showValues() {
    // Before the first setCard there is nothing to show; a layout set by then is kept in m_layout
    // and used when the card comes.
    if (!m_card)
        return;
    const Card& card = *m_card;
    m_status->setPickText(statusFaceText(card.status, m_layout));
    m_status->setValue(title(card.status));
    // The painter keeps its own copy of the status and resolves the colour from the palette it is
    // given at paint time, so a palette change needs no new call here. The empty source rectangle
    // at the end means the whole pixmap.
    m_status->setLeading([status = card.status](QPainter& painter, const QRectF& square, const QPalette& palette) {
        painter.drawPixmap(square,
                           symbolPixmap(statusSymbol(status), qRound(square.width()),
                                        iconColor(status).resolve(palette), painter.device()->devicePixelRatioF()),
                           QRectF());
    });
    m_priority->setPickText(title(card.priority));
    m_priority->setValue(title(card.priority));

    // Looked up afresh on each pass, because a rename or new colour alters the project and not the
    // card. With the board gone, or no project found for the card, the face reads "None" and the
    // swatch is taken away.
    const std::optional<Project> project = m_board ? m_board->project(card) : std::nullopt;
    const QString projectName = project ? project->name : QStringLiteral("None");
    m_project->setPickText(projectName);
    m_project->setValue(projectName);
    if (project)
        m_project->setLeading([hex = project->color](QPainter& painter, const QRectF& square, const QPalette& palette) {
            // Centres a 9 point swatch in the square: at scale 1 a 16 pixel square has its centre
            // at 8, so the swatch runs from 3.5 to 12.5.
            const qreal side = scaledPoints(9);
            Swatch::paint(painter, hex, QRectF(square.center() - QPointF(side / 2, side / 2), QSizeF(side, side)),
                          false, palette);
        });
    else
        m_project->setLeading({});

    m_addDeadline->setVisible(!card.deadline);
    m_deadlineColumn->setVisible(card.deadline.has_value());
    if (card.deadline) {
        const DateTexts texts = DateTexts::current();
        m_deadline->setPickText(texts.mediumDate(*card.deadline));
        m_deadline->setAccessibleDescription(texts.longDate(*card.deadline));
        m_badge->setCard(card);
    } else if (m_popover) {
        // No deadline to pick for any more.
        m_popover->close();
    }
    if (m_calendar && card.deadline) {
        // Without the blocker, moving the selection to the card's new date would emit
        // selectionChanged, and pickDay would write the deadline to the board once more.
        const QSignalBlocker quiet(m_calendar);
        m_calendar->setSelectedDate(card.deadline->toLocalTime().date());
    }
}

QDateTime CardPropertyRows::deadlineInAWeek(const QDateTime& now, const Calendar& calendar) {
    return calendar.addingDays(now, 7).value_or(now);
}

void CardPropertyRows::addDeadline() {
    if (!m_card)
        return;
    // The week is counted from the moment of the click and fixed before the task starts.
    const QDateTime inAWeek = deadlineInAWeek(m_clock.now(), Calendar::current());
    startOn(m_board, [card = *m_card, inAWeek](BoardModel& board) { return board.setDeadline(inAWeek, card); });
}

void CardPropertyRows::openPopover() {
    // A popover already on screen is kept, so a second call cannot stack another over it or
    // replace m_calendar.
    if (isPickingDeadline() || !m_card)
        return;
    auto* popover = new QFrame(this, Qt::Popup);
    popover->setObjectName(QStringLiteral("deadlinePopover"));
    // Closing also deletes the popover, which resets m_popover by itself because that is a
    // QPointer.
    popover->setAttribute(Qt::WA_DeleteOnClose);
    popover->setFrameShape(QFrame::StyledPanel);
    auto* column = new QVBoxLayout(popover);
    const int pad = scaledPixels(12);
    column->setContentsMargins(pad, pad, pad, pad);
    column->setSpacing(pad);
    m_calendar = new QCalendarWidget(popover);
    m_calendar->setObjectName(QStringLiteral("deadlineCalendar"));
    m_calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    // The day is selected before selectionChanged is connected, so opening the popover does not
    // write a deadline.
    m_calendar->setSelectedDate((m_card->deadline ? *m_card->deadline : m_clock.now()).toLocalTime().date());
    connect(m_calendar, &QCalendarWidget::selectionChanged, this, &CardPropertyRows::pickDay);
    column->addWidget(m_calendar);
    auto* clear = new QPushButton(QStringLiteral("Clear Deadline"), popover);
    clear->setObjectName(QStringLiteral("clearDeadlineButton"));
    clear->setAutoDefault(false);
    connect(clear, &QPushButton::clicked, this, &CardPropertyRows::clearDeadline);
    column->addWidget(clear, 0, Qt::AlignLeft);
    // m_calendar is a plain pointer and would dangle once the popover takes the calendar down with
    // it; showValues and pickDay test it for null.
    connect(popover, &QObject::destroyed, this, [this] { m_calendar = nullptr; });
    m_popover = popover;
    // The popover has not been shown yet, so it must be given its size before width and height are
    // used to place it.
    popover->adjustSize();
    // Under the button, kept inside the screen's free area.
    QPoint at = m_deadline->mapToGlobal(QPoint(0, m_deadline->height()));
    if (const QScreen* screen = m_deadline->screen()) {
        const QRect area = screen->availableGeometry();
        // QRect::right is left + width - 1, hence the + 1: on an area from 0 to 1439 a popover 300
        // wide starts at 1140 at most. std::max covers a popover wider than the area, where the
        // upper bound would fall below the lower one and std::clamp would be undefined.
        at.setX(std::clamp(at.x(), area.left(), std::max(area.left(), area.right() + 1 - popover->width())));
        at.setY(std::clamp(at.y(), area.top(), std::max(area.top(), area.bottom() + 1 - popover->height())));
    }
    popover->move(at);
    popover->show();
}

void CardPropertyRows::pickDay() {
    if (!m_card || !m_calendar)
        return;
    // The picked day at the time of day of the card's deadline (of now without one).
    const QDateTime base = (m_card->deadline ? *m_card->deadline : m_clock.now()).toLocalTime();
    // Only the day changes: a deadline of 14 March 17:30 with the 20th picked becomes 20 March
    // 17:30, local time.
    const QDateTime picked(m_calendar->selectedDate(), base.time(), Qt::LocalTime);
    startOn(m_board, [card = *m_card, picked](BoardModel& board) { return board.setDeadline(picked, card); });
}

void CardPropertyRows::clearDeadline() {
    // Closing only schedules the deletion, so the button whose click is being handled still exists
    // until control returns to the event loop. The write follows whether or not a popover was
    // open.
    if (m_popover)
        m_popover->close();
    if (m_card)
        startOn(m_board, [card = *m_card](BoardModel& board) { return board.setDeadline(std::nullopt, card); });
}

} // namespace tolvan
