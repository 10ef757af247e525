/*
 * Runs the dialog that edits a session's start, end and, if asked for, mood. The pickers feed
 * pickStart() and pickEnd(), which update m_start and m_end and call showState(); that checks the
 * times and sets the footer, the warning and the Save button. The dialog never closes itself here:
 * save() and reject() only call the callbacks they were given. The values handed to the save
 * callback come from the members, not from the fields.
 */
#include "card_detail_views/ui/SessionEditor.h"

#include "base/Clock.h"
#include "base/DateTexts.h"
#include "base/DurationText.h"
#include "card_detail_views/ui/SheetTextStyles.h"
#include "look/LookPalette.h"
#include "look/ThemeColor.h"
#include "platform/SizeScale.h"
#include "platform/symbols/SymbolImage.h"
#include "timing/MoodPresentation.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

namespace tolvan {

namespace {

constexpr DynamicColor systemOrange{u"#FF9F0A", u"#C46A00"};

// The date and the hour and minute as the app writes them elsewhere (the time list beside the editor): the medium
// date and the short time of the same locale; the seconds are never shown.
QDateTimeEdit* makePicker(const QDateTime& value, const QString& name, QWidget* parent) {
    const DateTexts texts = DateTexts::current();
    auto* picker = new QDateTimeEdit(parent);
    picker->setTimeSpec(Qt::LocalTime);
    picker->setCalendarPopup(true);
    picker->setLocale(QLocale(texts.localeID()));
    // The format has no seconds, so what the user picks says nothing about them; keepingSeconds()
    // puts them back.
    picker->setDisplayFormat(DateTexts::qtFormat(texts.mediumDateAndTimePattern()));
    // As far back and ahead as the picker goes.
    picker->setMinimumDateTime(QDateTime(QDate(100, 1, 1), QTime(0, 0)));
    picker->setMaximumDateTime(QDateTime(QDate(9999, 12, 31), QTime(23, 59, 59)));
    picker->setDateTime(value.toLocalTime());
    picker->setAccessibleName(name);
    return picker;
}

// The picked value with the seconds (and milliseconds) the picker does not show kept from the value before.
QDateTime keepingSeconds(const QDateTime& picked, const QDateTime& before) {
    const QTime shown = picked.time();
    QDateTime value = picked;
    value.setTime(
        QTime(shown.hour(), shown.minute(), before.toLocalTime().time().second(), before.toLocalTime().time().msec()));
    return value;
}

void setTextColour(QWidget* widget, const QColor& colour) {
    // Works on a copy of the palette and replaces one role, so the widget's other colours stay as
    // they are.
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, colour);
    widget->setPalette(palette);
}

} // namespace

SessionEditor::SessionEditor(QString title, bool asksForMood, const QDateTime& start, const QDateTime& end,
                             std::optional<Mood> mood, Save save, std::function<void()> cancel, const Clock& clock,
                             QWidget* parent)
    : QDialog(parent)
    , m_start(start)
    , m_end(end)
    , m_mood(mood)
    , m_save(std::move(save))
    , m_cancel(std::move(cancel))
    , m_clock(clock) {
    setObjectName(QStringLiteral("sessionEditor"));
    setWindowTitle(title);
    setWindowModality(Qt::WindowModal);
    setFixedWidth(scaledPixels(400));
    auto* column = new QVBoxLayout(this);
    const int padding = scaledPixels(18);
    column->setContentsMargins(padding, padding, padding, padding);
    column->setSpacing(scaledPixels(14));

    auto* heading = new QLabel(title, this);
    heading->setObjectName(QStringLiteral("sessionEditor.title"));
    heading->setFont(SheetText::headline());
    heading->setTextFormat(Qt::PlainText);
    column->addWidget(heading);

    // The fields and footer must exist before the connections and showState(), which use their
    // widgets. Connecting after the pickers have their values also keeps the initial setDateTime()
    // from arriving as an edit.
    column->addLayout(makeFields(asksForMood));
    column->addLayout(makeFooter());

    connect(m_startField, &QDateTimeEdit::dateTimeChanged, this, &SessionEditor::pickStart);
    connect(m_endField, &QDateTimeEdit::dateTimeChanged, this, &SessionEditor::pickEnd);
    connect(m_cancelButton, &QPushButton::clicked, this, &SessionEditor::reject);
    connect(m_saveButton, &QPushButton::clicked, this, &SessionEditor::save);
    showState();
}

QLayout* SessionEditor::makeFields(bool asksForMood) {
    auto* fields = new QFormLayout;
    fields->setContentsMargins(0, 0, 0, 0);
    fields->setVerticalSpacing(scaledPixels(14));
    fields->setFormAlignment(Qt::AlignLeft | Qt::AlignTop);
    fields->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);
    m_startField = makePicker(m_start, QStringLiteral("Started"), this);
    m_startField->setObjectName(QStringLiteral("sessionEditor.start"));
    fields->addRow(QStringLiteral("Started"), m_startField);
    m_endField = makePicker(m_end, QStringLiteral("Ended"), this);
    m_endField->setObjectName(QStringLiteral("sessionEditor.end"));
    fields->addRow(QStringLiteral("Ended"), m_endField);
    // Without this row m_mood keeps the value given to the constructor, and save() hands it on
    // unchanged.
    if (asksForMood)
        fields->addRow(QStringLiteral("How was it"), makeMoodField());
    return fields;
}

QComboBox* SessionEditor::makeMoodField() {
    m_moodField = new QComboBox(this);
    m_moodField->setObjectName(QStringLiteral("sessionEditor.mood"));
    m_moodField->setAccessibleName(QStringLiteral("How was it"));
    m_moodField->addItem(QStringLiteral("Not rated"));
    // The separator takes index 1, so the moods start at index 2. The first entry carries no data,
    // which is how the handler below tells "Not rated" from a mood.
    m_moodField->insertSeparator(1);
    for (const Mood each : allMoods())
        m_moodField->addItem(moodEmoji(each) + QStringLiteral("  ") + moodTitle(each), int(each));
    const int shown = m_mood ? m_moodField->findData(int(*m_mood)) : 0;
    // findData() gives -1 for a mood that is not listed; the limit shows "Not rated" then. The
    // signal is connected only afterwards, so this selection does not alter m_mood.
    m_moodField->setCurrentIndex(std::max(0, shown));
    connect(m_moodField, &QComboBox::currentIndexChanged, this, [this](int index) {
        const QVariant value = m_moodField->itemData(index);
        m_mood = value.isValid() ? std::optional(static_cast<Mood>(value.toInt())) : std::nullopt;
    });
    return m_moodField;
}

QLayout* SessionEditor::makeFooter() {
    auto* footer = new QHBoxLayout;
    m_warning = new QLabel(this);
    m_warning->setObjectName(QStringLiteral("sessionEditor.warning"));
    footer->addWidget(m_warning);
    m_footer = new QLabel(this);
    m_footer->setObjectName(QStringLiteral("sessionEditor.footer"));
    m_footer->setTextFormat(Qt::PlainText);
    m_footer->setFont(SheetText::callout());
    // A problem longer than the room beside the buttons wraps; the label takes the flexible space.
    m_footer->setWordWrap(true);
    footer->addWidget(m_footer, 1);
    m_cancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    m_cancelButton->setObjectName(QStringLiteral("sessionEditor.cancel"));
    // Buttons in a dialog are auto-default unless told otherwise, and a focused Cancel would then
    // take the Return key from Save.
    m_cancelButton->setAutoDefault(false);
    footer->addWidget(m_cancelButton);
    m_saveButton = new QPushButton(QStringLiteral("Save"), this);
    m_saveButton->setObjectName(QStringLiteral("sessionEditor.save"));
    m_saveButton->setDefault(true);
    footer->addWidget(m_saveButton);
    return footer;
}

SessionEditor::~SessionEditor() = default;

// Works on its arguments alone and reports the first rule broken. An end equal to the start is
// refused, while an end equal to now is allowed: with now at 10:00, a session from 9:00 to 10:00
// passes and one to 10:01 does not.
std::optional<QString> SessionEditor::problem(const QDateTime& start, const QDateTime& end, const QDateTime& now) {
    if (end <= start)
        return QStringLiteral("A session has to end after it starts.");
    if (end > now)
        return QStringLiteral("A session cannot end later than now.");
    return std::nullopt;
}

// Overrides what Cancel and the Escape key lead to. QDialog::reject() is not called, so the dialog
// stays open until the callback's owner closes it.
void SessionEditor::reject() {
    if (m_cancel)
        m_cancel();
}

void SessionEditor::closeEvent(QCloseEvent* event) {
    // Closing the window asks as Cancel does; the presenter dismisses the sheet.
    event->ignore();
    reject();
}

void SessionEditor::pickStart(const QDateTime& picked) {
    m_start = keepingSeconds(picked, m_start);
    showState();
}

void SessionEditor::pickEnd(const QDateTime& picked) {
    m_end = keepingSeconds(picked, m_end);
    showState();
}

// Brings everything that depends on the times up to date, so it has to follow each change to
// m_start or m_end. m_problem is set first because the text, the button and showColours() go by
// it.
void SessionEditor::showState() {
    m_problem = problem(m_start, m_end, m_clock.now());
    if (m_problem)
        m_footer->setText(*m_problem);
    else
        m_footer->setText(durationText(double(m_start.msecsTo(m_end)) / 1000.0));
    m_warning->setVisible(m_problem.has_value());
    m_saveButton->setEnabled(!m_problem);
    showColours();
    // The height follows the footer's lines; the width stays.
    adjustSize();
}

// The symbol is a pixmap with its colour drawn in, so unlike text it has to be made again whenever
// the palette changes. Its side is the font's ascent, which matches it to the footer's letters.
void SessionEditor::showColours() {
    const QColor orange = systemOrange.resolve(palette());
    setTextColour(m_footer, m_problem ? orange : fadedText(palette(), TextFade::half));
    const int side = QFontMetrics(m_footer->font()).ascent();
    m_warning->setPixmap(symbolPixmap(QStringLiteral("exclamationmark.triangle"), side, orange, devicePixelRatioF()));
}

void SessionEditor::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    // showColours() sets the footer's palette, not the dialog's, so it does not set off this event
    // again.
    if (event->type() == QEvent::PaletteChange)
        showColours();
}

void SessionEditor::save() {
    // The fields may have changed since the footer was drawn: the same checks once more, at this moment.
    showState();
    // The clock is read again by showState(), so the verdict used here is that of the click.
    if (m_problem || !m_save)
        return;
    m_save(m_start, m_end, m_mood);
}

} // namespace tolvan
