/*
 * Collects a task name and a briefing and asks the card detail model to add the task. Typing and
 * the model's change signals lead to showState, which recomputes the caption and whether Add can
 * be pressed. A press runs add, which posts a coroutine, waits for the model's outcome and then
 * closes the sheet or shows the reason for a refusal. Two flags, m_isPressing and m_didAdd, join
 * the model's own adding state in deciding the button, and add relies on that button state as its
 * gate.
 */
#include "card_detail_views/ui/NewTaskSheet.h"

#include "base/PostedTask.h"
#include "card_detail/CardDetailModel.h"
#include "card_detail_views/ui/SheetTextStyles.h"
#include "folders/NewTaskFolder.h"
#include "look/LookPalette.h"
#include "platform/SizeScale.h"

#include <QEvent>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tolvan {
namespace {

// Shared by the caption, the "Briefing" label and the problem text. Plain format matters because
// the first and last show text computed at run time, where QLabel could otherwise detect markup.
QLabel* makeCaption(QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setFont(SheetText::caption());
    return label;
}

// The briefing editor's box: a 1-point border drawn inside its edge.
class BorderedBox : public QWidget {
public:
    using QWidget::QWidget;

protected:
    // A pen 1 wide straddles its path, so the half-pixel inset keeps the whole stroke inside: in a
    // box 100 wide the path runs from 0.5 to 99.5 and the stroke covers 0 to 1 and 99 to 100. The
    // colour is read at each paint, so it follows the palette without help from showColours.
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setPen(QPen(fadedText(palette(), TextFade::tenth), 1));
        painter.drawRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
    }
};

} // namespace

// Members are initialised in the header's order, and m_box has to stay declared before m_text,
// which takes it as parent. The card ID is kept from the opening, so the request names that card
// even if the model moves to another.
NewTaskSheet::NewTaskSheet(CardDetailModel& detail, QString cardID, QWidget* parent)
    : QDialog(parent)
    , m_detail(&detail)
    , m_cardID(std::move(cardID))
    , m_name(new QLineEdit(this))
    , m_caption(makeCaption(this))
    , m_briefingLabel(makeCaption(this))
    , m_box(new BorderedBox(this))
    , m_text(new QPlainTextEdit(m_box))
    , m_problem(makeCaption(this))
    , m_cancel(new QPushButton(QStringLiteral("Cancel"), this))
    , m_addButton(new QPushButton(QStringLiteral("Add"), this)) {
    setObjectName(QStringLiteral("newTaskSheet"));
    setWindowTitle(QStringLiteral("Add Task"));
    setWindowModality(Qt::WindowModal);
    setFixedWidth(scaledPixels(420));
    auto* column = new QVBoxLayout(this);
    const int padding = scaledPixels(16);
    column->setContentsMargins(padding, padding, padding, padding);
    column->setSpacing(scaledPixels(12));

    auto* title = new QLabel(QStringLiteral("Add Task"), this);
    title->setFont(SheetText::headline());
    column->addWidget(title);

    auto* nameBlock = new QVBoxLayout;
    nameBlock->setSpacing(scaledPixels(4));
    m_name->setObjectName(QStringLiteral("newTask.name"));
    m_name->setPlaceholderText(QStringLiteral("Task name"));
    m_name->setAccessibleName(QStringLiteral("Task name"));
    nameBlock->addWidget(m_name);
    m_caption->setObjectName(QStringLiteral("newTask.caption"));
    nameBlock->addWidget(m_caption);
    column->addLayout(nameBlock);

    auto* briefingBlock = new QVBoxLayout;
    briefingBlock->setSpacing(scaledPixels(4));
    m_briefingLabel->setText(QStringLiteral("Briefing"));
    briefingBlock->addWidget(m_briefingLabel);
    m_box->setFixedHeight(scaledPixels(150));
    auto* boxLayout = new QVBoxLayout(m_box);
    // One pixel on each side leaves the box's painted border uncovered by the editor.
    boxLayout->setContentsMargins(1, 1, 1, 1);
    m_text->setObjectName(QStringLiteral("newTask.briefing"));
    m_text->setAccessibleName(QStringLiteral("Briefing"));
    m_text->setFrameShape(QFrame::NoFrame);
    m_text->viewport()->setAutoFillBackground(false);
    m_text->setStyleSheet(QStringLiteral("QPlainTextEdit { background: transparent; }"));
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono = scaledFont(mono, 13);
    m_text->setFont(mono);
    m_text->setPlaceholderText(QStringLiteral("What finishing this task means, the steps, the files it will produce "
                                              "and where, and how to check it is done."));
    // Tab moves on to the buttons, so the form can be walked through by keyboard; a tab character
    // cannot be typed with the key.
    m_text->setTabChangesFocus(true);
    boxLayout->addWidget(m_text);
    briefingBlock->addWidget(m_box);
    column->addLayout(briefingBlock);

    m_problem->setObjectName(QStringLiteral("newTask.problem"));
    m_problem->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Takes no room in the column until a refusal has text to show.
    m_problem->hide();
    column->addWidget(m_problem);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_cancel->setAutoDefault(false);
    buttons->addWidget(m_cancel);
    // Return in the name field presses Add while it is enabled; Cancel has autoDefault off so that
    // focusing it does not take the default role away. In the briefing Return stays a line break.
    m_addButton->setDefault(true);
    m_addButton->setAutoDefault(true);
    buttons->addWidget(m_addButton);
    column->addLayout(buttons);

    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_addButton, &QPushButton::clicked, this, &NewTaskSheet::add);
    connect(m_name, &QLineEdit::textChanged, this, &NewTaskSheet::showState);
    // The caption depends on the model's next task number and the button on its adding state, so
    // both must be refreshed when the model changes and not just on typing.
    connect(&detail, &CardDetailModel::isAddingTaskChanged, this, &NewTaskSheet::showState);
    connect(&detail, &CardDetailModel::tasksChanged, this, &NewTaskSheet::showState);
    connect(&detail, &CardDetailModel::cardChanged, this, &NewTaskSheet::showState);
    showColours();
    // No signal has fired yet, so the first caption and button state are set by hand.
    showState();
}

NewTaskSheet::~NewTaskSheet() = default;

QString NewTaskSheet::nameCaption(const QString& name, const std::optional<std::int64_t>& nextNumber) {
    // Checked before slug so that an empty or blank field reads as an explanation and not as a
    // refusal.
    if (name.trimmed().isEmpty())
        return QStringLiteral("Creates a numbered folder in this card's folder, with a BRIEFING.md in it.");
    try {
        return NewTaskFolder::preview(NewTaskFolder::slug(name), nextNumber);
    } catch (const NewTaskFolder::Failure& refusal) {
        // A package extension, a name too long, or one that cannot be a folder name: the refusal's own text.
        return refusal.message();
    }
}

void NewTaskSheet::showState() {
    bool refused = false;
    try {
        // Called for its exception alone; the result is dropped. The caption below runs slug again
        // to get the text.
        NewTaskFolder::slug(m_name->text());
    } catch (const NewTaskFolder::Failure&) {
        refused = true;
    }
    m_caption->setText(nameCaption(m_name->text(), m_detail ? m_detail->nextTaskNumber() : std::nullopt));
    // m_isPressing covers the time between the press and the model reporting that it is adding;
    // the model's flag also covers an addition begun elsewhere.
    const bool adding = m_isPressing || (m_detail && m_detail->isAddingTask());
    m_addButton->setEnabled(!refused && !adding && !m_didAdd);
}

void NewTaskSheet::add() {
    if (!m_addButton->isEnabled() || !m_detail)
        return;
    // Disabled from the press on: a second press before the model starts adding makes nothing.
    m_isPressing = true;
    showState();
    // Name, briefing and card ID are copied at the press, so later typing does not alter the
    // request. The sheet and the model are held by QPointer because either may be destroyed before
    // the task gets to them. A coroutine lambda reads its captures from the closure, which
    // therefore has to live until the task ends.
    postTask(this,
             [self = QPointer<NewTaskSheet>(this), detail = m_detail, name = m_name->text(),
              text = m_text->toPlainText(), cardID = m_cardID]() -> QCoro::Task<> {
                 if (!detail)
                     co_return;
                 auto adding = detail->addTask(name, text, cardID);
                 const CardDetailModel::AddTaskOutcome outcome = co_await std::move(adding);
                 // The sheet may have been destroyed during the wait, so no member is touched
                 // before this check.
                 if (!self)
                     co_return;
                 self->m_isPressing = false;
                 // The outcome has two layers. With the outer one empty there is neither a success
                 // nor a reason: the sheet stays open and Add is worked out afresh.
                 if (!outcome) {
                     self->showState();
                     co_return;
                 }
                 // An outer value with nothing inside means the task was added. m_didAdd is set
                 // before showState, so Add stays off while the sheet closes.
                 if (!outcome->has_value()) {
                     self->m_didAdd = true;
                     self->showState();
                     self->accept();
                     co_return;
                 }
                 // The inner text is the refusal's reason. The fields are left alone, so the name
                 // can be corrected and Add pressed again.
                 self->m_problem->setText(**outcome);
                 self->m_problem->show();
                 self->showState();
             });
}

void NewTaskSheet::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    m_name->setFocus(Qt::OtherFocusReason);
}

void NewTaskSheet::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    // The faded colours are stored in the children's palettes and would go stale when the sheet's
    // palette changes. showColours alters just the children, so it does not set off this event
    // again.
    if (event->type() == QEvent::PaletteChange)
        showColours();
}

void NewTaskSheet::showColours() {
    // Derived from the sheet's own palette, not from a label's already faded one, so repeated
    // calls do not fade the text further.
    const QColor secondary = fadedText(palette(), TextFade::half);
    for (QLabel* label : {m_caption, m_briefingLabel}) {
        QPalette colours = label->palette();
        colours.setColor(QPalette::WindowText, secondary);
        label->setPalette(colours);
    }
    QPalette red = m_problem->palette();
    red.setColor(QPalette::WindowText, QColor(0xE5, 0x48, 0x4D));
    m_problem->setPalette(red);
    QPalette editor = m_text->palette();
    editor.setColor(QPalette::PlaceholderText, fadedText(palette(), TextFade::quarter));
    m_text->setPalette(editor);
}

} // namespace tolvan
