/*
 * Builds a modal-sized form around one plain text editor and reports its outcome through two
 * callbacks. The constructor assembles heading, editor area and footer, then wires the signals,
 * and draftChanged is run on each edit to refresh the placeholder and the Save button. The first
 * showEvent fixes the text that edits are compared with, so Save stays off until then. Saving and
 * rejecting both pass through dismissOnce, whose flag keeps the dismiss callback from running
 * twice.
 */
#include "card_detail_views/ui/MarkdownEditorSheet.h"

#include "card_detail_views/GoalEditing.h"
#include "card_detail_views/ui/SheetTextStyles.h"
#include "look/LookPalette.h"
#include "platform/SizeScale.h"

#include <QFontDatabase>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

namespace tolvan {
namespace {

// A plain QFrame line is drawn in WindowText, so the faded colour goes into that role. The height
// is one pixel whatever the size scale.
QFrame* divider(QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    line->setFixedHeight(1);
    QPalette palette = line->palette();
    palette.setColor(QPalette::WindowText, fadedText(parent->palette(), TextFade::tenth));
    line->setPalette(palette);
    return line;
}

// Labels draw with WindowText and text editors with Text; setting both lets the helper serve
// either kind of widget.
void setTextColour(QWidget* widget, const QColor& colour) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, colour);
    palette.setColor(QPalette::Text, colour);
    widget->setPalette(palette);
}

// Takes family and pitch from the system's fixed font, but size and weight from the given one.
// That font must be sized in points, because pointSizeF() gives -1 for one sized in pixels.
QFont fixedPitch(const QFont& sized) {
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPointSizeF(sized.pointSizeF());
    font.setWeight(sized.weight());
    return font;
}

} // namespace

MarkdownEditorSheet::MarkdownEditorSheet(Texts texts, const QString& startingText,
                                         std::function<void(const QString&)> save, std::function<void()> dismiss,
                                         QWidget* parent)
    : QDialog(parent)
    , m_editor(new QPlainTextEdit(this))
    , m_placeholder(new QLabel(texts.placeholder, this))
    , m_cancel(new QPushButton(QStringLiteral("Cancel"), this))
    , m_save(new QPushButton(QStringLiteral("Save"), this))
    , m_onSave(std::move(save))
    , m_onDismiss(std::move(dismiss)) {
    setObjectName(QStringLiteral("markdownEditorSheet"));
    setWindowTitle(texts.title);
    setFixedSize(scaledPixels(620), scaledPixels(460));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    column->addLayout(makeHeading(texts));
    column->addWidget(divider(this));
    // The stretch of 1 gives the editor the height left over by the heading, the footer and the
    // two dividers.
    column->addLayout(makeEditorArea(startingText), 1);
    column->addWidget(divider(this));
    column->addLayout(makeFooter());

    addSaveShortcuts();
    connect(m_cancel, &QPushButton::clicked, this, &MarkdownEditorSheet::reject);
    connect(m_save, &QPushButton::clicked, this, &MarkdownEditorSheet::saveDraft);
    // Connected after makeEditorArea has filled in the starting text, so that filling does not
    // reach draftChanged; the call below sets the first state instead.
    connect(m_editor, &QPlainTextEdit::textChanged, this, &MarkdownEditorSheet::draftChanged);
    draftChanged();
}

QLayout* MarkdownEditorSheet::makeHeading(const Texts& texts) {
    auto* heading = new QVBoxLayout;
    heading->setContentsMargins(scaledPixels(16), scaledPixels(16), scaledPixels(16), scaledPixels(10));
    heading->setSpacing(scaledPixels(2));
    auto* title = new QLabel(texts.title, this);
    title->setObjectName(QStringLiteral("markdownEditorTitle"));
    // Plain text format keeps QLabel from reading markup in the caller's strings: a title such as
    // "<b>" shows those three characters.
    title->setTextFormat(Qt::PlainText);
    title->setFont(SheetText::headline());
    auto* subtitle = new QLabel(texts.subtitle, this);
    subtitle->setObjectName(QStringLiteral("markdownEditorSubtitle"));
    subtitle->setTextFormat(Qt::PlainText);
    subtitle->setWordWrap(true);
    subtitle->setFont(SheetText::caption());
    setTextColour(subtitle, fadedText(palette(), TextFade::half));
    heading->addWidget(title);
    heading->addWidget(subtitle);
    return heading;
}

QLayout* MarkdownEditorSheet::makeEditorArea(const QString& startingText) {
    // The editor and, beneath it, the placeholder share one place; the placeholder sits 4 points further in.
    auto* area = new QGridLayout;
    area->setContentsMargins(scaledPixels(16), scaledPixels(12), scaledPixels(16), scaledPixels(12));
    m_editor->setObjectName(QStringLiteral("markdownEditor"));
    m_editor->setFont(fixedPitch(SheetText::body()));
    m_editor->setFrameShape(QFrame::NoFrame);
    m_editor->setMinimumHeight(scaledPixels(320));
    // Tab types a tab character here instead of moving the focus, since indentation can matter in
    // markdown.
    m_editor->setTabChangesFocus(false);
    m_editor->viewport()->setAutoFillBackground(false);
    m_editor->setAutoFillBackground(false);
    // The placeholder lies behind the editor in the same grid cell, so the editor, its viewport
    // and its style must leave the background unpainted for it to show through.
    m_editor->setStyleSheet(QStringLiteral("QPlainTextEdit { background: transparent; }"));
    // Without this the document would keep its own default margin and shift the text relative to
    // the placeholder.
    m_editor->document()->setDocumentMargin(0);
    m_editor->setPlainText(startingText);
    m_placeholder->setObjectName(QStringLiteral("markdownEditorPlaceholder"));
    m_placeholder->setTextFormat(Qt::PlainText);
    m_placeholder->setAlignment(Qt::AlignLeading | Qt::AlignTop);
    m_placeholder->setContentsMargins(scaledPixels(4), scaledPixels(4), scaledPixels(4), scaledPixels(4));
    m_placeholder->setAttribute(Qt::WA_TransparentForMouseEvents);
    setTextColour(m_placeholder, fadedText(palette(), TextFade::quarter));
    area->addWidget(m_placeholder, 0, 0);
    area->addWidget(m_editor, 0, 0);
    // Siblings created later are stacked higher, and the placeholder is made after the editor;
    // lowering it puts the typed text and cursor on top.
    m_placeholder->lower();
    return area;
}

QLayout* MarkdownEditorSheet::makeFooter() {
    auto* footer = new QHBoxLayout;
    footer->setContentsMargins(scaledPixels(16), scaledPixels(12), scaledPixels(16), scaledPixels(12));
    footer->setSpacing(scaledPixels(10));
    auto* hint = new QLabel(syntaxHint(), this);
    hint->setObjectName(QStringLiteral("markdownSyntaxHint"));
    // The hint is a fixed string with tags in it, so it is the one label here read as rich text.
    hint->setTextFormat(Qt::RichText);
    hint->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    hint->setFont(fixedPitch(SheetText::caption()));
    setTextColour(hint, fadedText(palette(), TextFade::quarter));
    footer->addWidget(hint);
    footer->addStretch(1);
    m_cancel->setObjectName(QStringLiteral("markdownEditorCancel"));
    m_save->setObjectName(QStringLiteral("markdownEditorSave"));
    // Return belongs to the editor: neither button is the dialog's default.
    for (QPushButton* button : {m_cancel, m_save}) {
        button->setAutoDefault(false);
        button->setDefault(false);
        footer->addWidget(button);
    }
    QPalette accent = m_save->palette();
    // Filled with the accent while it can be pressed; disabled it looks like any disabled button.
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        // The colours are copied from the dialog's palette for the two enabled groups; the
        // Disabled group is left as it was.
        accent.setColor(group, QPalette::Button, palette().color(group, QPalette::Highlight));
        accent.setColor(group, QPalette::ButtonText, palette().color(group, QPalette::HighlightedText));
    }
    m_save->setPalette(accent);
    return footer;
}

void MarkdownEditorSheet::addSaveShortcuts() {
    // Key_Return is the main key and Key_Enter the one on the keypad; they are different keys to
    // Qt, so each gets its own shortcut.
    for (const QKeySequence& keys : {QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter)}) {
        auto* shortcut = new QShortcut(keys, this);
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, this, [this] {
            // A shortcut does not go through the button, so the enabled state has to be asked for
            // here; saveDraft itself does not check it.
            if (m_save->isEnabled())
                saveDraft();
        });
    }
}

QString MarkdownEditorSheet::draft() const {
    return m_editor->toPlainText();
}

QString MarkdownEditorSheet::syntaxHint() {
    return QStringLiteral("<b>bold</b>&nbsp;&nbsp;<i>italic</i>&nbsp;&nbsp;<code>code</code>&nbsp;&nbsp;- "
                          "list&nbsp;&nbsp;## heading");
}

void MarkdownEditorSheet::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // A later show after a hide must not move the baseline to the edited text, so the rest runs
    // once.
    if (m_shown)
        return;
    m_shown = true;
    // Read back from the editor and not from the constructor's argument: both sides of the
    // comparison then have the editor's line breaks, and text put in before the first show counts
    // as the starting text. m_shown is already set, as draftChanged needs it to enable Save.
    m_originalTrimmed = draft().trimmed();
    draftChanged();
    m_editor->setFocus(Qt::OtherFocusReason);
}

void MarkdownEditorSheet::draftChanged() {
    const QString text = draft();
    // Tests the untrimmed text: a single space has length 1 and already hides the placeholder.
    m_placeholder->setVisible(text.isEmpty());
    // Before the sheet is shown there is nothing to compare with: Save waits.
    m_save->setEnabled(m_shown && markdownSaveEnabled(text, m_originalTrimmed));
}

// The draft is handed over before the dismissal, so the receiver has the text when the presenter
// is told to close. Both callbacks must leave this object alive, since members and
// QDialog::accept() are used after them; deleteLater() is fine.
void MarkdownEditorSheet::saveDraft() {
    if (m_dismissed)
        return;
    if (m_onSave)
        m_onSave(draft());
    dismissOnce();
    QDialog::accept();
}

// Cancel, Escape and closing the window arrive here, because QDialog turns the latter two into
// reject().
void MarkdownEditorSheet::reject() {
    dismissOnce();
    QDialog::reject();
}

void MarkdownEditorSheet::dismissOnce() {
    if (m_dismissed)
        return;
    // Set before the callback: if the callback closes the sheet and so calls reject(), the nested
    // dismissOnce returns at once.
    m_dismissed = true;
    if (m_onDismiss)
        m_onDismiss();
}

} // namespace tolvan
