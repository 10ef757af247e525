/*
 * Shows one task as a card and turns clicks and menu choices into actions. Data enters through
 * setTask, which stores the task, lets arrange rebuild or move the controls where needed, then
 * refreshes texts, fit and colours and starts a fade if the status changed. Buttons, menus and
 * double clicks all end in run, which hands the work to the card detail model or the workspace;
 * run does not change the stored task, so a new status shows only when setTask brings it. The pill
 * and copy button may be replaced by arrange, so no pointer to them should be kept across it.
 */
#include "card_detail_views/ui/TaskCardView.h"

#include "base/PostedTask.h"
#include "card_detail/CardDetailModel.h"
#include "card_detail_views/PaneColor.h"
#include "card_detail_views/PaneFont.h"
#include "card_detail_views/ui/PaneButton.h"
#include "card_detail_views/ui/TaskCardMetrics.h"
#include "card_detail_views/ui/TaskNumberColumn.h"
#include "folders/NewTaskFolder.h"
#include "look/ThemeColor.h"
#include "platform/Announcer.h"
#include "platform/MotionPreference.h"
#include "platform/Pasteboard.h"
#include "platform/SizeScale.h"
#include "platform/Workspace.h"

#include <QActionGroup>
#include <QContextMenuEvent>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace tolvan {
namespace {

constexpr qreal cardCornerPoints = 8;
constexpr int statusAnimationMilliseconds = 150;

// Mixes each channel, alpha included, in a straight line: red 0.2 to 0.6 at progress 0.25 gives
// 0.2 × 0.75 + 0.6 × 0.25 = 0.3. Progress 0 gives the first colour and 1 the second.
QColor blend(const QColor& from, const QColor& to, qreal progress) {
    const qreal rest = 1 - progress;
    return QColor::fromRgbF(static_cast<float>(from.redF() * rest + to.redF() * progress),
                            static_cast<float>(from.greenF() * rest + to.greenF() * progress),
                            static_cast<float>(from.blueF() * rest + to.blueF() * progress),
                            static_cast<float>(from.alphaF() * rest + to.alphaF() * progress));
}

} // namespace

// The children are made in the initialisers, so the build steps only set them up and place them.
// arrange comes last because it fills the rows buildControlRows makes and, through fitControls,
// may read the card's layout margins. No task is set yet, so it works from the members' initial
// values.
TaskCardView::TaskCardView(CardDetailModel& detail, TaskCardPlatform platform, QWidget* parent)
    : QWidget(parent)
    , m_detail(&detail)
    , m_platform(platform)
    , m_number(new TaskNumberColumn(this))
    , m_title(new QLabel(this))
    , m_more(new TaskCardIcon(QStringLiteral("ellipsis"), false, false, this))
    , m_pill(new TaskStatusPill(CardStatus::notStarted, true, this))
    , m_steps(new QLabel(this))
    , m_copy(new PaneButton(
          PaneButton::Variant::small,
          {{QString(), QStringLiteral("Copy Briefing")}, {QStringLiteral("checkmark"), QStringLiteral("Copied")}},
          this))
    , m_folder(new TaskCardIcon(QStringLiteral("folder"), true, true, this))
    , m_animation(new QVariantAnimation(this)) {
    installAccessibility();
    setObjectName(QStringLiteral("taskCard"));
    setAttribute(Qt::WA_Hover, false);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(scaledPixels(13), scaledPixels(11), scaledPixels(11), scaledPixels(11));
    column->setSpacing(scaledPixels(8));
    buildTitleRow(column);
    buildControlRows(column);
    connectControls();
    setUpStatusAnimation();
    arrange();
}

void TaskCardView::buildTitleRow(QVBoxLayout* column) {
    auto* top = new QHBoxLayout;
    top->setSpacing(scaledPixels(8));
    m_title->setTextFormat(Qt::PlainText);
    m_title->setWordWrap(true);
    m_title->setFont(PaneFont::paneTitle());
    m_title->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // The title takes the width left over by the number and the "More" button; fitControls limits
    // its height.
    m_title->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
    top->addWidget(m_number, 0, Qt::AlignTop);
    top->addWidget(m_title, 1, Qt::AlignTop);
    // The 24-point face reaches 4 points above the row and takes 17 points of its height.
    auto* moreSpot = new QWidget(this);
    moreSpot->setFixedSize(scaledPixels(TaskCardMetrics::controlSidePoints), scaledPixels(17));
    m_more->setParent(moreSpot);
    m_more->move(0, -scaledPixels(4));
    m_more->setToolTip(QStringLiteral("More"));
    m_more->setAccessibleName(QStringLiteral("More"));
    top->addWidget(moreSpot, 0, Qt::AlignTop);
    column->addLayout(top);
    // The face overlaps the card's top inset; the spot lets it draw there.
    moreSpot->setAttribute(Qt::WA_NoSystemBackground);
}

void TaskCardView::buildControlRows(QVBoxLayout* column) {
    m_firstRow = new QHBoxLayout;
    m_firstRow->setSpacing(scaledPixels(8));
    m_secondRow = new QHBoxLayout;
    m_secondRow->setSpacing(scaledPixels(8));
    // Both rows stay empty here; arrange fills them, and fills them anew whenever the arrangement
    // changes.
    column->addLayout(m_firstRow);
    column->addLayout(m_secondRow);

    // The caption font's digits are all one width.
    m_steps->setFont(PaneFont::caption());
    m_steps->setTextFormat(Qt::PlainText);
    // The label is 72 points wide whichever face it shows, wider only where the font needs more for a face.
    m_copy->setFixedWidth(std::max(scaledPixels(72 + 2 * PaneButton::paddingPoints(PaneButton::Variant::small)),
                                   m_copy->sizeHint().width()));
    m_copy->setToolTip(QStringLiteral("Copy a briefing for this task as markdown, ready to paste to an agent"));
    m_folder->setToolTip(QStringLiteral("Open Folder"));
    m_folder->setAccessibleName(QStringLiteral("Open Folder"));
}

// The folder and "More" buttons last as long as the card and are wired once here. The pill and
// copy button have connect methods of their own because arrange has to wire each replacement too.
void TaskCardView::connectControls() {
    connectCopy(m_copy);
    connectPill(m_pill);
    connect(m_folder, &QAbstractButton::clicked, this, [this] { run(TaskCardText::Action::openFolder()); });
    connect(m_more, &QAbstractButton::clicked, this,
            [this] { openMenu(makeMenu(this), m_more->mapToGlobal(QPoint(0, m_more->height()))); });
    // The copied mark belongs to the model, so every card hears of a change and decides for itself
    // whether the mark is its own.
    connect(m_detail.data(), &CardDetailModel::taskBriefingCopiedChanged, this, &TaskCardView::showCopyFace);
}

void TaskCardView::connectCopy(PaneButton* copy) {
    connect(copy, &QAbstractButton::clicked, this, [this] { run(TaskCardText::Action::copyBriefing()); });
}

void TaskCardView::connectPill(TaskStatusPill* pill) {
    // On a card that is not editable makeStatusMenu returns null and the click does nothing. The
    // position is taken from m_pill at the time of the click.
    connect(pill, &QAbstractButton::clicked, this, [this] {
        if (QMenu* menu = makeStatusMenu(this))
            openMenu(menu, m_pill->mapToGlobal(QPoint(0, m_pill->height())));
    });
}

// The animation only runs a number from 0 to 1; paintEvent turns it into colours. Its duration is
// set in setTask at each start.
void TaskCardView::setUpStatusAnimation() {
    m_animation->setEasingCurve(QEasingCurve::OutCubic);
    m_animation->setStartValue(0.0);
    m_animation->setEndValue(1.0);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_progress = value.toReal();
        update();
    });
}

TaskCardView::~TaskCardView() = default;

void TaskCardView::setTask(const CardTask& task, const QString& cardID, bool isEditable, PaneLayout layout,
                           const QString& widestNumber) {
    // The old status has to be read before m_task is overwritten. The first task a card gets
    // counts as no change, so a new card appears without a fade.
    const bool statusChanged = m_hasTask && task.status != m_task.status;
    const CardStatus previous = m_task.status;
    const bool arrangementChanged = !m_hasTask || layout != m_layout || isEditable != m_isEditable;
    m_task = task;
    m_cardID = cardID;
    m_isEditable = isEditable;
    m_layout = layout;
    m_widestNumber = widestNumber;
    m_hasTask = true;
    const bool complete = task.status == CardStatus::complete;
    // A task that becomes complete, or stops being so, needs another copy button variant even when
    // layout and editability stay the same. This comes before the texts below, since arrange may
    // replace the pill they are set on.
    if (arrangementChanged || m_copy->variant() != (complete ? PaneButton::Variant::muted : PaneButton::Variant::small))
        arrange();

    m_number->show(NewTaskFolder::numberPrefix(task.number), widestNumber);
    const QString title = TaskCardText::taskTitle(task.name);
    m_title->setText(title);
    m_title->setToolTip(title);
    const QString summary = TaskCardText::summary(task);
    m_pill->setStatus(task.status);
    m_pill->setToolTip(summary);
    const std::optional<QString> stepCount = TaskCardText::stepCount(task.steps);
    // Two of five steps show as "2/5". A task without steps, or with a total of 0, gets an empty
    // label, and fitControls hides it by the same test.
    if (task.steps && task.steps->total >= 1) {
        m_steps->setText(QString::number(task.steps->done) + u'/' + QString::number(task.steps->total));
        m_steps->setToolTip(stepCount.value_or(QString()));
    } else {
        m_steps->clear();
        m_steps->setToolTip(QString());
    }
    m_folder->setFilled(!complete);
    // Runs after the texts are set, because the pill's and the step label's size hints depend on
    // them.
    fitControls();
    showCopyFace();
    showColours();

    if (statusChanged) {
        // Only a status change sets the starting colours, so a setTask with the same status during
        // a fade lets it run on undisturbed.
        m_shownFrom = previous;
        // The motion preference can bring the duration down to 0, and the new colours then show at
        // once.
        const int duration = animationMilliseconds(m_platform.motion, statusAnimationMilliseconds);
        m_animation->stop();
        if (duration > 0) {
            m_progress = 0;
            m_animation->setDuration(duration);
            m_animation->start();
        } else {
            // A fade stopped partway leaves its progress below 1, which would keep the old colours
            // mixed in.
            m_progress = 1;
        }
    }
    update();
}

void TaskCardView::arrange() {
    // The pill is a menu face only on an editable card; the copy button is muted for a complete task.
    const bool complete = m_task.status == CardStatus::complete;
    // What the pill opens and which variant the button has are given at construction, so a
    // mismatch means new widgets. Either mismatch replaces both.
    if (!m_pill->opens() != !m_isEditable ||
        m_copy->variant() != (complete ? PaneButton::Variant::muted : PaneButton::Variant::small)) {
        auto* pill = new TaskStatusPill(m_task.status, m_isEditable, this);
        connectPill(pill);
        delete m_pill;
        m_pill = pill;
        auto* copy =
            new PaneButton(complete ? PaneButton::Variant::muted : PaneButton::Variant::small, m_copy->faces(), this);
        copy->setFixedWidth(m_copy->minimumWidth());
        copy->setToolTip(m_copy->toolTip());
        connectCopy(copy);
        delete m_copy;
        m_copy = copy;
    }
    for (QHBoxLayout* row : {m_firstRow, m_secondRow}) {
        // takeAt hands over the layout item, which must be deleted here. Deleting it leaves the
        // widget alive, so the same controls can be added again below.
        while (QLayoutItem* item = row->takeAt(0))
            delete item;
    }
    // Narrow puts the pill and step count on the first row and the buttons at the right of the
    // second. Otherwise all share the first row and the second stays empty.
    if (m_layout == PaneLayout::narrow) {
        m_firstRow->addWidget(m_pill);
        m_firstRow->addWidget(m_steps);
        m_firstRow->addStretch(1);
        m_secondRow->addStretch(1);
        m_secondRow->addWidget(m_copy);
        m_secondRow->addWidget(m_folder);
    } else {
        m_firstRow->addWidget(m_pill);
        m_firstRow->addWidget(m_steps);
        m_firstRow->addSpacing(scaledPixels(8) - m_firstRow->spacing());
        m_firstRow->addStretch(1);
        m_firstRow->addWidget(m_copy);
        m_firstRow->addWidget(m_folder);
    }
    // The two rows of the narrow layout are 6 points apart: the controls' second row sits closer.
    m_secondRow->setContentsMargins(0, m_layout == PaneLayout::narrow ? scaledPixels(6) - scaledPixels(8) : 0, 0, 0);
    // A widget created under a parent already on screen stays hidden until it is shown, which
    // matters for the replacements made above.
    m_pill->show();
    m_copy->show();
    fitControls();
}

// Depends on the card's width, the layout and the current texts, so it runs again after a change
// to any of them. Narrow has a row to spare and shows the steps whenever there are some.
void TaskCardView::fitControls() {
    const bool hasSteps = m_task.steps && m_task.steps->total >= 1;
    if (m_layout == PaneLayout::narrow || !hasSteps) {
        m_steps->setVisible(hasSteps);
    } else {
        // The first arrangement that fits: with the step count, else without it.
        const QMargins margins = layout()->contentsMargins();
        const int available = width() - margins.left() - margins.right();
        const int gap = scaledPixels(8);
        // At a scale of 1, with a pill of 80, steps of 20, a copy button of 84 and the 24-point
        // folder, this is 208 plus three gaps of 8, or 232. The margins take 13 + 11 = 24, so the
        // count shows from a card width of 256 and is hidden at 255.
        const int needed = m_pill->sizeHint().width() + gap + m_steps->sizeHint().width() + gap +
                           m_copy->minimumWidth() + gap + m_folder->sizeHint().width();
        m_steps->setVisible(needed <= available);
    }
    const QFontMetrics metrics(m_title->font());
    // Limits the title to three lines when narrow and two otherwise, with one pixel to spare; the
    // tooltip holds the whole title.
    m_title->setMaximumHeight(metrics.lineSpacing() * (m_layout == PaneLayout::narrow ? 3 : 2) + 1);
}

void TaskCardView::showCopyFace() {
    if (!m_detail)
        return;
    // The numbers are indexes into the faces given in the constructor: 0 is "Copy Briefing" and 1
    // is "Copied".
    m_copy->setFace(TaskCardText::showsCopiedMark(m_detail->taskBriefingCopied(), m_task.url, m_cardID) ? 1 : 0);
}

// Labels keep the palette they were given, so this runs again when the task or the look changes.
// Only the text colour is replaced, and setting a child's palette does not bring a palette change
// back to this card.
void TaskCardView::showColours() {
    const QPalette& base = palette();
    QPalette title = m_title->palette();
    title.setColor(
        QPalette::WindowText,
        (m_task.status == CardStatus::complete ? PaneColor::secondaryText : PaneColor::primaryText).resolve(base));
    m_title->setPalette(title);
    QPalette steps = m_steps->palette();
    steps.setColor(QPalette::WindowText, PaneColor::secondaryText.resolve(base));
    m_steps->setPalette(steps);
}

QList<TaskCardText::Action> TaskCardView::actions() const {
    return TaskCardText::actions(m_isEditable);
}

// The task, card id and announcer are copied to locals first, so a posted job works on the task
// that was clicked even if this card has been given another one by then.
void TaskCardView::run(const TaskCardText::Action& action) {
    if (!m_detail)
        return;
    CardDetailModel* detail = m_detail;
    const CardTask task = m_task;
    const QString cardID = m_cardID;
    Announcer* announcer = m_platform.announcer;
    // The status and copy jobs belong to the model, not to this card: the card may be gone when they resume.
    const auto stillShows = [cardID](const QPointer<CardDetailModel>& model) {
        return model && model->card() && model->card()->id == cardID;
    };
    switch (action.kind) {
    case TaskCardText::Action::Kind::setStatus:
        postTask(detail,
                 [model = QPointer<CardDetailModel>(detail), status = action.status, task, cardID, announcer,
                  stillShows]() -> QCoro::Task<> {
                     auto changing = model->setTaskStatus(status, task, cardID);
                     const CardDetailModel::TaskStatusChange change = co_await std::move(changing);
                     // Only a refusal is spoken; a change that goes through announces nothing
                     // here.
                     if (stillShows(model) && change.kind == CardDetailModel::TaskStatusChange::Kind::refused &&
                         announcer)
                         announcer->announce(change.sentence);
                 });
        return;
    case TaskCardText::Action::Kind::copyBriefing:
        postTask(detail,
                 [model = QPointer<CardDetailModel>(detail), task, cardID, announcer,
                  pasteboard = &m_platform.pasteboard, stillShows]() -> QCoro::Task<> {
                     auto copying = model->copyTaskBriefing(task, cardID, *pasteboard);
                     const CardDetailModel::BriefingCopy copy = co_await std::move(copying);
                     if (stillShows(model) && announcer)
                         announcer->announce(copy.copied ? QStringLiteral("Copied") : copy.text);
                 });
        return;
    case TaskCardText::Action::Kind::openFolder:
        detail->openTaskFolder(task);
        return;
    case TaskCardText::Action::Kind::openBriefing:
        detail->openTaskBriefing(task);
        return;
    case TaskCardText::Action::Kind::revealInFinder:
        // The job takes the workspace and the task's URL with it and uses neither the card nor the
        // model.
        postTask(detail, [workspace = &m_platform.workspace, url = task.url]() -> QCoro::Task<> {
            auto revealing = workspace->reveal({url});
            co_await std::move(revealing);
        });
        return;
    }
}

// Returns null on a card that is not editable, so callers check before using it.
QMenu* TaskCardView::makeStatusMenu(QWidget* parent) {
    if (!m_isEditable)
        return nullptr;
    auto* menu = new QMenu(parent);
    menu->setTitle(QStringLiteral("Status"));
    menu->setAccessibleName(QStringLiteral("Status"));
    // An action group is exclusive by default, so one status at a time is checked. Checking an
    // entry from code does not emit triggered, so building the menu runs no action.
    auto* choices = new QActionGroup(menu);
    for (const TaskCardText::Action& action : actions()) {
        if (action.kind != TaskCardText::Action::Kind::setStatus)
            continue;
        QAction* entry = menu->addAction(title(action.status));
        entry->setCheckable(true);
        entry->setChecked(action.status == m_task.status);
        choices->addAction(entry);
        connect(entry, &QAction::triggered, this, [this, action] { run(action); });
    }
    return menu;
}

QMenu* TaskCardView::makeMenu(QWidget* parent) {
    auto* menu = new QMenu(parent);
    // The status entries are placed directly in this menu, not in a submenu. They still belong to
    // the status menu, which is a child of this one and so lives just as long; deleting it early
    // would take the entries away.
    if (QMenu* statuses = makeStatusMenu(menu)) {
        for (QAction* entry : statuses->actions())
            menu->addAction(entry);
        menu->addSeparator();
    }
    for (const TaskCardText::Action& action : actions()) {
        // The status actions are already in the menu from above, or left out because the card is
        // not editable.
        if (action.kind == TaskCardText::Action::Kind::setStatus)
            continue;
        QAction* entry = menu->addAction(TaskCardText::title(action));
        connect(entry, &QAction::triggered, this, [this, action] { run(action); });
    }
    return menu;
}

// popup returns while the menu is still open, so the menu must be on the heap; it deletes itself
// when it closes.
void TaskCardView::openMenu(QMenu* menu, const QPoint& at) {
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(at);
}

QString TaskCardView::accessibleTitle() const {
    return QStringLiteral("Task ") + NewTaskFolder::numberPrefix(m_task.number) + QStringLiteral(", ") +
           TaskCardText::taskTitle(m_task.name);
}

int TaskCardView::numberColumnWidth() const {
    return m_number->sizeHint().width();
}

QString TaskCardView::numberText() const {
    return m_number->text();
}

bool TaskCardView::isAnimating() const {
    return m_animation->state() == QAbstractAnimation::Running;
}

void TaskCardView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPalette& colours = palette();
    const auto fillOf = [&](CardStatus status) {
        return (status == CardStatus::complete ? ThemeColor::mutedSurface : PaneColor::controlFill).resolve(colours);
    };
    const auto ruleOf = [&](CardStatus status) {
        return (status == CardStatus::complete ? ThemeColor::mutedRule : ThemeColor::cardRule).resolve(colours);
    };
    const CardStatus now = m_task.status;
    // Once the fade is over both ends are the current status, so the blends below give its plain
    // colours. At a progress of 0.4 the card is drawn 60 percent in the old colours and 40 percent
    // in the new.
    const CardStatus from = m_progress < 1 ? m_shownFrom : now;
    const qreal radius = scaledPoints(cardCornerPoints);
    QPainterPath shape;
    // The half-pixel inset puts the 1-pixel outline on whole pixels at the card's edges.
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    painter.save();
    // The clip gives the fill and the status strip at the left the card's rounded corners. It is
    // lifted before the outline is drawn, as it would cut away the pen's outer half.
    painter.setClipPath(shape);
    painter.fillRect(rect(), blend(fillOf(from), fillOf(now), m_progress));
    painter.fillRect(QRect(0, 0, scaledPixels(3), height()),
                     blend(lampColor(from).resolve(colours), lampColor(now).resolve(colours), m_progress));
    painter.restore();
    painter.setPen(QPen(blend(ruleOf(from), ruleOf(now), m_progress), 1));
    painter.drawPath(shape);
}

// A left double click opens the task's folder, the same action as the folder button; other buttons
// go to the base class.
void TaskCardView::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        run(TaskCardText::Action::openFolder());
        event->accept();
        return;
    }
    QWidget::mouseDoubleClickEvent(event);
}

void TaskCardView::contextMenuEvent(QContextMenuEvent* event) {
    // The same menu as the "More" button's, opened at the pointer.
    openMenu(makeMenu(this), event->globalPos());
    event->accept();
}

void TaskCardView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Whether the step count fits depends on the width, so it is decided again at every size.
    fitControls();
}

void TaskCardView::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // Before the first task there is nothing to colour, and setTask calls showColours itself. The
    // card's own surface needs no step here, since paintEvent reads the palette each time.
    if (event->type() == QEvent::PaletteChange && m_hasTask)
        showColours();
}

} // namespace tolvan
