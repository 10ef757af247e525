/*
 * Builds the form of a link sheet and keeps a draft in step with it: typing in a field writes
 * straight into m_draft, and the counter, colours and error line are redrawn from the draft and
 * the model. Notes over the limit turn the counter red and disable Save. Saving hands a copy of
 * the draft to the model in a posted coroutine, which adds a new link or updates the existing one
 * under its id. After a save the sheet is dismissed only if the model reports the link as stored;
 * otherwise it stays open for another try.
 */
#include "card_detail_views/ui/LinkEditor.h"

#include "base/PostedTask.h"
#include "card_detail/CardDetailModel.h"
#include "card_detail_views/PaneColor.h"
#include "card_detail_views/PaneFont.h"
#include "look/SignalColor.h"
#include "look/ThemeColor.h"
#include "platform/SizeScale.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tolvan {
namespace {

constexpr DynamicColor red = SignalColor::red;

QFont sizedFont(qreal points, bool bold = false) {
    QFont font = PaneFont::body();
    font.setPointSizeF(scaledPoints(points));
    font.setBold(bold);
    return font;
}

// Sets two roles because a label draws its text with WindowText and an input field with Text. The
// colour is resolved against the palette passed in, not the widget's own, which earlier calls have
// already altered.
void setTextColour(QWidget* widget, DynamicColor colour, const QPalette& base) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, colour.resolve(base));
    palette.setColor(QPalette::Text, colour.resolve(base));
    widget->setPalette(palette);
}

} // namespace

LinkEditor::LinkEditor(LinkDraft draft, CardDetailModel& detail, std::function<void(Link)> onDelete,
                       std::function<void()> dismiss, QWidget* parent)
    : QDialog(parent)
    , m_draft(std::move(draft))
    , m_detail(&detail)
    , m_onDelete(std::move(onDelete))
    , m_dismiss(std::move(dismiss)) {
    setObjectName(QStringLiteral("linkEditor"));
    setWindowModality(Qt::WindowModal);
    setFixedWidth(scaledPixels(widthPoints));
    auto* column = new QVBoxLayout(this);
    const int padding = scaledPixels(16);
    column->setContentsMargins(padding, padding, padding, padding);
    column->setSpacing(scaledPixels(12));

    // Read once from the draft: typing a new name later does not change the title.
    m_title = new QLabel(LinkEditorRules::title(m_draft), this);
    m_title->setFont(sizedFont(13, true));
    column->addWidget(m_title);

    addAddressFields(*column);
    column->addLayout(makeNotesBlock());
    column->addWidget(makeErrorLine());
    column->addLayout(makeButtonRow());

    // Both need finished rows: showNotes writes to the caption, the counter, the editor and Save,
    // and showError to the error line, so they run after everything above has been built.
    showNotes();
    showError();
}

void LinkEditor::addAddressFields(QVBoxLayout& column) {
    m_name = new QLineEdit(m_draft.label, this);
    m_name->setPlaceholderText(QStringLiteral("Name"));
    column.addWidget(m_name);
    m_address = new QLineEdit(m_draft.url, this);
    m_address->setPlaceholderText(QStringLiteral("https://\u2026"));
    column.addWidget(m_address);
    // textEdited fires for the user's typing but not for setText, so text set from code would not
    // reach the draft.
    connect(m_name, &QLineEdit::textEdited, this, [this](const QString& text) { m_draft.label = text; });
    connect(m_address, &QLineEdit::textEdited, this, [this](const QString& text) { m_draft.url = text; });
}

QLayout* LinkEditor::makeNotesBlock() {
    // Made without a parent; the constructor's addLayout takes it over. The widgets in it are
    // children of the dialog from the start.
    auto* notesBlock = new QVBoxLayout;
    notesBlock->setSpacing(scaledPixels(4));
    m_caption = new QLabel(QStringLiteral("What this is, and what an agent may do with it"), this);
    m_caption->setFont(PaneFont::caption());
    notesBlock->addWidget(m_caption);
    m_notes = new QPlainTextEdit(this);
    m_notes->setObjectName(QStringLiteral("linkNotes"));
    // Filled before textChanged is connected below. The other way round, this call would run
    // showNotes while m_counter and m_save are still null.
    m_notes->setPlainText(m_draft.notes);
    m_notes->setFont(PaneFont::body());
    m_notes->setFixedHeight(scaledPixels(notesHeightPoints));
    m_notes->setFrameShape(QFrame::NoFrame);
    // Tab leaves the editor for the next field instead of typing a tab character.
    m_notes->setTabChangesFocus(true);
    notesBlock->addWidget(m_notes);
    m_counter = new QLabel(this);
    m_counter->setObjectName(QStringLiteral("notesCounter"));
    m_counter->setFont(sizedFont(10));
    notesBlock->addWidget(m_counter);
    connect(m_notes, &QPlainTextEdit::textChanged, this, [this] {
        m_draft.notes = m_notes->toPlainText();
        showNotes();
    });
    return notesBlock;
}

QWidget* LinkEditor::makeErrorLine() {
    m_error = new QLabel(this);
    m_error->setObjectName(QStringLiteral("linkError"));
    m_error->setFont(PaneFont::caption());
    m_error->setWordWrap(true);
    // Shows a message that contains markup characters as written instead of rendering it.
    m_error->setTextFormat(Qt::PlainText);
    connect(m_detail.data(), &CardDetailModel::errorMessageChanged, this, &LinkEditor::showError);
    return m_error;
}

QLayout* LinkEditor::makeButtonRow() {
    auto* buttons = new QHBoxLayout;
    // For a new link m_delete stays null, which is why showNotes tests it before colouring it.
    if (m_draft.existing) {
        m_delete = new QPushButton(QStringLiteral("Delete\u2026"), this);
        // Push buttons in a dialog are auto-default, so a focused one would take Return. Switching
        // that off here and on Cancel leaves Return with Save.
        m_delete->setAutoDefault(false);
        buttons->addWidget(m_delete);
        connect(m_delete, &QPushButton::clicked, this, [this] {
            if (m_onDelete && m_draft.existing)
                m_onDelete(*m_draft.existing);
        });
    }
    buttons->addStretch();
    m_cancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_cancel->setAutoDefault(false);
    buttons->addWidget(m_cancel);
    m_save = new QPushButton(QStringLiteral("Save"), this);
    m_save->setDefault(true);
    buttons->addWidget(m_save);
    // Escape rejects the dialog: the same as Cancel.
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Cancel and Escape both end in this signal, so m_dismiss needs only this one connection for
    // them.
    connect(this, &QDialog::rejected, this, [this] {
        if (m_dismiss)
            m_dismiss();
    });
    connect(m_save, &QPushButton::clicked, this, &LinkEditor::save);
    return buttons;
}

void LinkEditor::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    // The colours were resolved to fixed values when they were set, so a new palette reaches them
    // only by resolving them again.
    if (event->type() == QEvent::PaletteChange) {
        showNotes();
        showError();
    }
}

void LinkEditor::showNotes() {
    const QPalette& base = palette();
    const bool over = LinkEditorRules::isOverLimit(m_draft.notes);
    m_counter->setText(LinkEditorRules::counterText(m_draft.notes));
    setTextColour(m_counter, over ? red : PaneColor::secondaryText, base);
    setTextColour(m_caption, PaneColor::secondaryText, base);
    // A square one-point border in a faint foreground colour.
    m_notes->setStyleSheet(
        QStringLiteral("QPlainTextEdit#linkNotes { border: 1px solid %1; }").arg(PaneColor::rule.resolve(base).name()));
    // save() tests the same limit again, so it holds even if save() is reached without this
    // button.
    m_save->setEnabled(!over);
    if (m_delete) {
        // The destructive action's text in red.
        QPalette palette = m_delete->palette();
        palette.setColor(QPalette::ButtonText, red.resolve(base));
        m_delete->setPalette(palette);
    }
}

// A hidden line takes no room in the layout, so the sheet shrinks again when the message goes.
// Without a model the line is treated as having no message.
void LinkEditor::showError() {
    const std::optional<QString> message = m_detail ? m_detail->errorMessage() : std::nullopt;
    m_error->setText(message.value_or(QString()));
    setTextColour(m_error, red, palette());
    m_error->setVisible(message.has_value());
    // The height follows the content; the width stays.
    adjustSize();
}

// Does nothing while a save is under way, since a second click during the wait would add a new
// link twice.
void LinkEditor::save() {
    if (m_saving || !m_detail || LinkEditorRules::isOverLimit(m_draft.notes))
        return;
    m_saving = true;
    // The draft is captured by value, so typing during the wait does not change what is stored.
    // Dialog and model are held by QPointer because either may be gone by the time a step runs.
    postTask(this, [self = QPointer<LinkEditor>(this), detail = m_detail, draft = m_draft]() -> QCoro::Task<> {
        if (!detail)
            co_return;
        bool stored = false;
        if (!draft.existing) {
            auto adding = detail->addLink(draft.label, draft.url, draft.savedNotes());
            stored = co_await std::move(adding);
        } else {
            // Keeps the id of the existing link and takes the other fields from the draft, so the
            // edit lands on that link.
            auto updating = detail->updateLink(Link{draft.existing->id, draft.label, draft.url, draft.savedNotes()});
            stored = co_await std::move(updating);
        }
        // The user may have cancelled during the wait and the dialog been destroyed; its members
        // must not be touched then.
        if (!self)
            co_return;
        // Cleared whatever the result, so Save works again after a refusal.
        self->m_saving = false;
        if (stored && self->m_dismiss)
            self->m_dismiss();
    });
}

} // namespace tolvan
