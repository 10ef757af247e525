/*
 * Presents a window-modal dialog for naming a new card, with the draft model holding the data and
 * the widgets only showing it. Typing goes to the draft, whose signals call refresh; refresh
 * derives one NewCardSheetState from the draft and the progress rule and spreads it over the
 * widgets. Create and Cancel run callbacks passed to the constructor, and setCreating tells the
 * sheet when the work starts and ends. Checks of the root run as posted tasks under a cancel
 * token, which a newer check or the destructor cancels.
 */
#include "board_views/ui/NewCardSheet.h"

#include "base/PostedTask.h"
#include "board/BoardModel.h"
#include "board_views/NewCardSheetProgress.h"
#include "folders/NewCardModel.h"
#include "look/ThemeColor.h"
#include "platform/SizeScale.h"
#include "platform/symbols/SymbolImage.h"

#include <QAccessible>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace tolvan {
namespace {

// Labels wrap by default, which lets the sheet grow in height instead of width; callers that need
// a single line turn wrapping off afterwards.
QLabel* sizedLabel(const QString& text, int pixelSize, QWidget* parent,
                   QPalette::ColorRole role = QPalette::WindowText) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText); // names typed or found on disk are never markup
    QFont font = label->font();
    font = scaledFont(font, pixelSize);
    label->setFont(font);
    label->setForegroundRole(role);
    label->setWordWrap(true);
    return label;
}

// A small turning arc: the progress line's indeterminate indicator.
class BusyIndicator : public QWidget {
public:
    explicit BusyIndicator(QWidget* parent)
        : QWidget(parent)
        , m_timer(new QTimer(this)) {
        setFixedSize(16, 16);
        m_timer->setInterval(80);
        connect(m_timer, &QTimer::timeout, this, [this] {
            // Each tick turns the arc by 30 degrees, so 12 ticks of 80 ms make a full turn in just
            // under a second.
            m_angle = (m_angle + 30) % 360;
            update();
        });
    }

protected:
    // The timer runs only while the indicator is visible, so a hidden progress line causes no
    // repaints.
    void showEvent(QShowEvent*) override { m_timer->start(); }
    void hideEvent(QHideEvent*) override { m_timer->stop(); }
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor color = palette().color(QPalette::WindowText);
        color.setAlphaF(0.2f);
        painter.setPen(QPen(color, 2));
        const QRectF ring = QRectF(rect()).adjusted(2, 2, -2, -2);
        painter.drawEllipse(ring);
        color.setAlphaF(0.8f);
        painter.setPen(QPen(color, 2, Qt::SolidLine, Qt::RoundCap));
        // drawArc counts in sixteenths of a degree, anticlockwise, so the negative start makes the
        // arc turn clockwise. An angle of 90 starts at -1440, and the span of 1600 is 100 degrees.
        painter.drawArc(ring, -m_angle * 16, 100 * 16);
    }

private:
    QTimer* m_timer;
    int m_angle = 0;
};

} // namespace

// ---- ProblemLabel.

ProblemLabel::ProblemLabel(QWidget* parent)
    : QWidget(parent)
    , m_symbol(new QLabel(this))
    , m_text(sizedLabel(QString(), 12, this)) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    row->addWidget(m_symbol, 0, Qt::AlignTop);
    row->addWidget(m_text, 1);
    m_text->setTextInteractionFlags(Qt::TextSelectableByMouse);
}

void ProblemLabel::setText(const QString& text) {
    m_text->setText(text);
    // The symbol is drawn again with each text, so it takes the palette and pixel ratio in force
    // at that moment.
    m_symbol->setPixmap(symbolPixmap(QStringLiteral("exclamationmark.triangle.fill"), 13,
                                     ThemeColor::warningText.resolve(palette()), devicePixelRatioF()));
}

QString ProblemLabel::text() const {
    return m_text->text();
}

// ---- NewCardSheet.

NewCardSheet::NewCardSheet(NewCardModel* draft, std::function<void()> create, std::function<void()> cancel,
                           Clock& clock, QWidget* parent)
    : QDialog(parent)
    , m_draft(draft)
    , m_createAction(std::move(create))
    , m_cancelAction(std::move(cancel))
    , m_progressRule(new NewCardSheetProgress(clock, this))
    , m_name(new QLineEdit(this))
    , m_preview(new QWidget(this))
    , m_previewText(sizedLabel(QString(), 12, m_preview, QPalette::PlaceholderText))
    , m_previewProblem(new ProblemLabel(m_preview))
    , m_numberCaption(sizedLabel(NewCardSheetTexts::numberCaption, 11, this, QPalette::PlaceholderText))
    , m_problem(new QWidget(this))
    , m_problemText(new ProblemLabel(m_problem))
    , m_chooseAnother(new QPushButton(NewCardSheetTexts::chooseAnotherLocation, m_problem))
    , m_progress(new QWidget(this))
    , m_progressTitle(sizedLabel(QString(), 12, m_progress))
    , m_cancel(new QPushButton(QStringLiteral("Cancel"), this))
    , m_create(new QPushButton(NewCardSheetTexts::create, this)) {
    setObjectName(QStringLiteral("newCardSheet"));
    setWindowTitle(NewCardSheetTexts::title);
    setWindowModality(Qt::WindowModal);
    setFixedWidth(420);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(12);
    layout->addWidget(makeTitle());
    layout->addLayout(makeNameRow());
    layout->addLayout(makeButtonRow());
    // The layout must be complete before this point, because refresh activates it and measures the
    // height. followDraft puts the typed name in the field first; with a null draft, refresh
    // returns without touching anything.
    followControls();
    followDraft();
    refresh();
}

QWidget* NewCardSheet::makeTitle() {
    QLabel* title = sizedLabel(NewCardSheetTexts::title, 13, this);
    QFont titleFont = title->font();
    titleFont.setBold(true);
    title->setFont(titleFont);
    title->setAccessibleName(NewCardSheetTexts::title);
    return title;
}

// The label beside the name field, with the preview, the number caption and the problem under the field.
QLayout* NewCardSheet::makeNameRow() {
    auto* nameRow = new QHBoxLayout;
    nameRow->setSpacing(8);
    QLabel* nameLabel = sizedLabel(NewCardSheetTexts::nameLabel, 13, this);
    nameLabel->setWordWrap(false);
    nameRow->addWidget(nameLabel, 0, Qt::AlignTop);
    auto* column = new QVBoxLayout;
    column->setSpacing(6);
    m_name->setObjectName(QStringLiteral("newCard.name"));
    m_name->setAccessibleName(QStringLiteral("Name"));
    column->addWidget(m_name);
    m_preview->setObjectName(QStringLiteral("newCard.preview"));
    auto* previewLayout = new QVBoxLayout(m_preview);
    previewLayout->setContentsMargins(0, 0, 0, 0);
    previewLayout->addWidget(m_previewText);
    previewLayout->addWidget(m_previewProblem);
    column->addWidget(m_preview);
    column->addWidget(m_numberCaption);
    auto* problemLayout = new QVBoxLayout(m_problem);
    problemLayout->setContentsMargins(0, 0, 0, 0);
    problemLayout->setSpacing(6);
    m_problemText->setObjectName(QStringLiteral("newCard.problem"));
    problemLayout->addWidget(m_problemText);
    m_chooseAnother->setObjectName(QStringLiteral("newCard.chooseAnotherLocation"));
    // Push buttons in a QDialog are auto-default, and a focused one would take the Return key over
    // from Create. This one and Cancel opt out.
    m_chooseAnother->setAutoDefault(false);
    problemLayout->addWidget(m_chooseAnother, 0, Qt::AlignLeft);
    column->addWidget(m_problem);
    nameRow->addLayout(column, 1);
    return nameRow;
}

// The progress line, then Cancel and Create.
QLayout* NewCardSheet::makeButtonRow() {
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    m_progress->setObjectName(QStringLiteral("newCard.progress"));
    auto* progressRow = new QHBoxLayout(m_progress);
    progressRow->setContentsMargins(0, 0, 0, 0);
    progressRow->setSpacing(6);
    progressRow->addWidget(new BusyIndicator(m_progress), 0, Qt::AlignTop);
    auto* progressTexts = new QVBoxLayout;
    progressTexts->setSpacing(2);
    m_progressTitle->setWordWrap(false);
    progressTexts->addWidget(m_progressTitle);
    QLabel* detail = sizedLabel(NewCardSheetTexts::progressDetail, 11, m_progress, QPalette::PlaceholderText);
    progressTexts->addWidget(detail);
    progressRow->addLayout(progressTexts, 1);
    m_progress->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    buttons->addWidget(m_progress, 1);
    // While the progress line is hidden, this stretch takes up the free room and keeps the buttons
    // at the right.
    buttons->addStretch(0);
    m_cancel->setObjectName(QStringLiteral("newCard.cancel"));
    m_cancel->setAutoDefault(false);
    m_create->setObjectName(QStringLiteral("newCard.create"));
    m_create->setDefault(true);
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_create);
    return buttons;
}

// The name field edits the draft; the buttons call create and cancel or choose another location.
void NewCardSheet::followControls() {
    // textEdited reports only the user's own edits, so the setText calls in refresh do not come
    // back to the draft as typing.
    connect(m_name, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (m_draft)
            m_draft->setTypedName(text);
    });
    // The button goes through reject, the same path QDialog takes for the Escape key.
    connect(m_cancel, &QPushButton::clicked, this, &NewCardSheet::reject);
    connect(m_create, &QPushButton::clicked, this, [this] {
        // m_state is what the last refresh worked out, so a click counts only if creation was
        // allowed then.
        if (m_state.createEnabled && m_createAction)
            m_createAction();
    });
    connect(m_chooseAnother, &QPushButton::clicked, this, [this] {
        if (!m_draft)
            return;
        // The sheet or the draft may be destroyed while the user is choosing, so the task holds
        // both weakly and tests them again after the wait.
        QPointer<NewCardSheet> self(this);
        QPointer<NewCardModel> draft(m_draft);
        postTask(this, [self, draft]() -> QCoro::Task<> {
            if (!draft)
                co_return;
            co_await draft->chooseAnotherLocation();
            // Focus goes back to the name only when the choice left no problem on the draft.
            if (self && draft && !draft->problem())
                self->m_name->setFocus();
        });
    });
}

// The sheet shows the draft as it changes, and the progress line when the rule says so.
void NewCardSheet::followDraft() {
    // This connection is made even without a draft; refresh does its own check.
    connect(m_progressRule, &NewCardSheetProgress::showsProgressChanged, this, &NewCardSheet::refresh);
    if (!m_draft)
        return;
    for (auto signal : {&NewCardModel::typedNameChanged, &NewCardModel::problemChanged, &NewCardModel::rootNameChanged,
                        &NewCardModel::pickedRootNameChanged}) {
        connect(m_draft, signal, this, &NewCardSheet::refresh);
    }
    // A changed bookmark makes the earlier check of the root out of date, so a new one is started.
    if (NewCardLocationSettings* location = m_draft->location())
        connect(location, &NewCardLocationSettings::rootBookmarkChanged, this, &NewCardSheet::validateRoot);
    m_name->setText(m_draft->typedName());
}

NewCardSheet::~NewCardSheet() {
    // The posted task holds a copy of this token, which is how it learns that the sheet no longer
    // wants its result.
    m_rootCheck.cancel();
}

void NewCardSheet::setCreating(bool creating) {
    // The end of creating has to be noticed before the rule takes the new value; afterwards both
    // would read the same.
    const bool ended = m_progressRule->isCreating() && !creating;
    m_progressRule->setCreating(creating);
    // The refresh comes before the focus change because it decides whether the name field is
    // enabled, and a disabled field cannot take focus. After a failed creation the user can then
    // correct the name at once.
    refresh();
    if (ended && m_draft && m_draft->problem())
        m_name->setFocus();
}

bool NewCardSheet::isCreating() const {
    return m_progressRule->isCreating();
}

// QDialog::reject is deliberately not called from here, so cancelling runs the callback and the
// sheet does not close itself. Without a callback nothing happens.
void NewCardSheet::reject() {
    if (m_cancelAction)
        m_cancelAction();
}

void NewCardSheet::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    m_name->setFocus();
    // The root is checked on each showing, since it may have changed on disk while the sheet was
    // hidden.
    validateRoot();
}

void NewCardSheet::validateRoot() {
    if (!m_draft)
        return;
    // A newer check replaces the running one.
    m_rootCheck.cancel();
    // A cancelled token cannot serve the next check, so a fresh one replaces it and the task below
    // takes its own copy.
    m_rootCheck = CancelToken();
    QPointer<NewCardModel> draft(m_draft);
    const CancelToken token = m_rootCheck;
    postTask(this, [draft, token]() -> QCoro::Task<> {
        // By the time the task runs, a later call may have cancelled its token or the draft may be
        // gone; it then ends without checking.
        if (draft && !token.isCancelled())
            co_await draft->validateRoot(token);
    });
}

// Brings all that is shown in line with the draft in one pass, so it can be called after any
// change and in any order of signals.
void NewCardSheet::refresh() {
    if (!m_draft)
        return;
    m_state = NewCardSheetState::of(*m_draft, m_progressRule->isCreating(), m_progressRule->showsProgress());
    m_name->setEnabled(m_state.nameEnabled);
    // Setting equal text would still move the cursor to the end and drop the undo history, which
    // would disturb someone typing in the middle of a name.
    if (m_name->text() != m_draft->typedName())
        m_name->setText(m_draft->typedName());
    // The plain preview and its problem form share one place, and just one of them is visible at a
    // time.
    m_previewText->setVisible(!m_state.previewIsProblem);
    m_previewProblem->setVisible(m_state.previewIsProblem);
    if (m_state.previewIsProblem)
        m_previewProblem->setText(m_state.previewText);
    else
        m_previewText->setText(m_state.previewText);
    m_numberCaption->setVisible(m_state.showsNumberCaption);
    m_problem->setVisible(m_state.problemText.has_value());
    m_problemText->setText(m_state.problemText.value_or(QString()));
    m_chooseAnother->setVisible(m_state.showsChooseAnotherLocation);
    m_chooseAnother->setEnabled(m_state.chooseAnotherLocationEnabled);
    m_progress->setVisible(m_state.showsProgress);
    m_progressTitle->setText(m_state.progressTitle);
    m_progress->setAccessibleName(m_state.progressTitle + u' ' + NewCardSheetTexts::progressDetail);
    m_cancel->setText(m_state.cancelTitle);
    m_create->setEnabled(m_state.createEnabled);
    // The width is fixed; the height follows what is shown.
    layout()->activate();
    // Activating the layout first makes it count the widgets just shown or hidden. The height is
    // then asked for at the fixed width, since wrapped labels grow taller with longer text.
    setFixedHeight(layout()->totalHeightForWidth(width()));
    // A preview that is no problem is passed as no text, which clears the remembered one, so the
    // same problem is announced again if it comes back.
    announce(m_state.previewIsProblem ? std::optional(m_state.previewText) : std::nullopt, m_announcedNameProblem,
             m_preview);
    announce(m_state.problemText, m_announcedProblem, m_problem);
}

// Raises an accessibility alert only when the text differs from the last one. Refreshes with the
// problems A, A, none, A therefore announce A twice while the sheet is visible, not three times.
void NewCardSheet::announce(const std::optional<QString>& text, std::optional<QString>& last, QWidget* source) {
    if (text == last)
        return;
    // The text is remembered even when the sheet is hidden or there is none, so the next
    // comparison is against what was last shown, not last spoken.
    last = text;
    if (text && isVisible()) {
        QAccessibleEvent event(source, QAccessible::Alert);
        QAccessible::updateAccessibility(&event);
    }
}

} // namespace tolvan
