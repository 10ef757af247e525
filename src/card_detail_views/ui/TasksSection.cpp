/*
 * Builds the header, the message text and the card list once, then brings them up to date in
 * refresh(). Changes in the model, the shown card, the width class and the palette all lead there,
 * and it reads the listing anew instead of applying single changes. The listing's state decides
 * between a message and cards, and cards of tasks that are still listed are used again. Adding a
 * task goes through a sheet; its result comes back by the model's signals.
 */
#include "card_detail_views/ui/TasksSection.h"

#include "card_detail_views/PaneColor.h"
#include "card_detail_views/PaneFont.h"
#include "card_detail_views/ui/NewTaskSheet.h"
#include "card_detail_views/ui/PaneButton.h"
#include "look/ui/SheetPresenter.h"
#include "platform/SizeScale.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace tolvan {
namespace {

// Resolves the colour against the section's palette and not the label's own, which earlier calls
// have already altered.
void paint(QLabel* label, DynamicColor colour, const QPalette& base) {
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour.resolve(base));
    label->setPalette(palette);
}

} // namespace

TasksSection::TasksSection(CardDetailModel& detail, TaskCardPlatform platform, QWidget* parent)
    : QWidget(parent)
    , m_detail(&detail)
    , m_platform(platform)
    , m_title(new QLabel(QStringLiteral("Tasks"), this))
    , m_summary(new QLabel(this))
    , m_add(new PaneButton(PaneButton::Variant::small, {{QStringLiteral("plus"), QStringLiteral("Add Task")}}, this))
    , m_text(new QLabel(this))
    , m_list(new QWidget(this))
    , m_listLayout(new QVBoxLayout(m_list))
    , m_sheet(new SheetPresenter(this)) {
    setObjectName(QStringLiteral("tasksSection"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(scaledPixels(8));

    auto* header = new QWidget(this);
    header->setMinimumHeight(scaledPixels(24));
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(scaledPixels(8));
    m_title->setFont(PaneFont::paneTitle());
    m_summary->setFont(PaneFont::caption());
    m_summary->setTextFormat(Qt::PlainText);
    m_add->setObjectName(QStringLiteral("addTask"));
    row->addWidget(m_title, 0, Qt::AlignVCenter);
    row->addWidget(m_summary, 0, Qt::AlignVCenter);
    row->addStretch(1);
    row->addWidget(m_add, 0, Qt::AlignVCenter);
    column->addWidget(header);

    m_text->setFont(PaneFont::control());
    m_text->setWordWrap(true);
    m_text->setTextFormat(Qt::PlainText);
    column->addWidget(m_text);
    m_listLayout->setContentsMargins(0, 0, 0, 0);
    m_listLayout->setSpacing(scaledPixels(8));
    column->addWidget(m_list);

    connect(m_add, &QAbstractButton::clicked, this, &TasksSection::showAddTask);
    // One loop can connect them because the four signals share one type, which the braced list
    // requires.
    for (auto signal : {&CardDetailModel::cardChanged, &CardDetailModel::folderURLChanged,
                        &CardDetailModel::tasksChanged, &CardDetailModel::didFindFolderUnreadableChanged})
        connect(&detail, signal, this, &TasksSection::refresh);
    // Fills the labels for the still empty card id, so that texts and visibility are settled
    // before setCard() is called.
    refresh();
}

TasksSection::~TasksSection() = default;

// Both values are stored before the single refresh, so the cards are not built from a new id with
// an old archive state.
void TasksSection::setCard(const QString& cardID, bool isArchived) {
    if (cardID == m_cardID && isArchived == m_isArchived)
        return;
    m_cardID = cardID;
    m_isArchived = isArchived;
    refresh();
}

void TasksSection::setPaneLayout(PaneLayout layout) {
    if (layout == m_layout)
        return;
    m_layout = layout;
    refresh();
}

QList<TaskCardView*> TasksSection::cards() const {
    return m_cards;
}

// Null when no sheet is shown, and also when the sheet is of another type; isShowingAddTask()
// makes no such distinction.
NewTaskSheet* TasksSection::addTaskSheet() const {
    return qobject_cast<NewTaskSheet*>(m_sheet->sheet());
}

bool TasksSection::isShowingAddTask() const {
    return m_sheet->sheet() != nullptr;
}

void TasksSection::showAddTask() {
    if (!m_detail)
        return;
    // The lambda holds the guarded pointer and a copy of the card id. It checks the model again
    // when it runs, and the sheet adds to the card that was shown at the time of the request.
    m_sheet->present(
        [detail = m_detail, cardID = m_cardID](QWidget* parent) -> QDialog* {
            return detail ? new NewTaskSheet(*detail, cardID, parent) : nullptr;
        },
        [] {});
}

void TasksSection::refresh() {
    const CardDetailModel::TaskListing listing =
        m_detail ? m_detail->taskListing(m_cardID) : CardDetailModel::TaskListing{};
    using State = CardDetailModel::TaskListing::State;
    const QPalette& base = palette();
    paint(m_title, PaneColor::primaryText, base);
    paint(m_summary, PaneColor::secondaryText, base);
    paint(m_text, PaneColor::secondaryText, base);

    // The summary exists only in the state with tasks, and even there completionSummary may give
    // none; the label is then hidden.
    const std::optional<QString> summary =
        listing.state == State::tasks ? TaskCardText::completionSummary(listing.tasks) : std::nullopt;
    m_summary->setText(summary.value_or(QString()));
    m_summary->setVisible(summary.has_value());
    // Offered for an empty or a filled list, but not for an unreadable folder or an archived card.
    m_add->setVisible((listing.state == State::empty || listing.state == State::tasks) && !m_isArchived);

    // Stays empty in the other states, which hides the label below.
    QString text;
    if (listing.state == State::unreadable)
        text = QStringLiteral("This folder cannot be read right now.");
    else if (listing.state == State::empty)
        text = m_isArchived ? QStringLiteral("No tasks.")
                            : QStringLiteral("No tasks yet. Add one here, or give an agent the briefing and it adds "
                                             "them as numbered folders.");
    m_text->setText(text);
    m_text->setVisible(!text.isEmpty());

    // Cards are told apart by their folder's path: a card that stays keeps its widget (and its animation).
    QHash<QString, TaskCardView*> kept;
    for (TaskCardView* card : std::as_const(m_cards))
        kept.insert(card->task().id(), card);
    QList<TaskCardView*> shown;
    if (listing.state == State::tasks) {
        const QString widest = TaskCardText::widestNumber(listing.tasks);
        for (const CardTask& task : listing.tasks) {
            // take() also removes the entry, so what is left in the map afterwards is no longer
            // listed. With cards A, B and C and a new listing of B and D, B is used again, D is
            // created, and A and C remain to be deleted.
            TaskCardView* card = kept.take(task.id());
            if (!card)
                card = new TaskCardView(*m_detail, m_platform, m_list);
            // Kept cards are set too, since the archive state, the width class or the widest
            // number may have changed while the task did not.
            card->setTask(task, m_cardID, !m_isArchived, m_layout, widest);
            shown.append(card);
        }
    }
    for (TaskCardView* gone : std::as_const(kept))
        delete gone;
    // Empties the layout so the cards can be added in the new order. Deleting a layout item does
    // not delete its widget, so the kept cards survive this.
    while (QLayoutItem* item = m_listLayout->takeAt(0))
        delete item;
    for (TaskCardView* card : std::as_const(shown)) {
        m_listLayout->addWidget(card);
        // A widget created under a parent that is already visible starts hidden.
        card->show();
    }
    m_cards = shown;
    // A hidden list takes no room in the column, nor the spacing before it.
    m_list->setVisible(!shown.isEmpty());
}

void TasksSection::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // The label colours were resolved to fixed values, so they do not follow a new palette by
    // themselves. Setting the labels' palettes sends no change event to this section, so refresh()
    // does not call itself again.
    if (event->type() == QEvent::PaletteChange)
        refresh();
}

} // namespace tolvan
