/*
 * Builds the settings block that switches file tags and badges and shows the companion's state and
 * the last tag failure. Clicks go out to the board, the mirror or the integration, and the change
 * signals coming back redraw the widgets from the current values. Switching tags runs
 * asynchronously: setMirroring raises m_isWorking, posts a coroutine for the board, and the
 * coroutine lowers the flag if the section still exists. Signals report changes only, so the
 * constructors also draw the present state once, after the widgets exist.
 */
#include "settings/ui/FinderSection.h"

#include "base/PostedTask.h"
#include "board/BoardModel.h"
#include "look/ui/SymbolLabel.h"
#include "look/ui/ThemedLabel.h"
#include "platform/SizeScale.h"
#include "services/FinderIntegration.h"
#include "services/FinderTagMirror.h"
#include "settings/SettingsRows.h"
#include "settings/ui/SettingsSectionWidgets.h"

#include <QCheckBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTextEdit>
#include <QVBoxLayout>

namespace tolvan {

namespace {

using namespace SettingsSectionWidgets;

// Selectable plain text in orange that grows with its lines up to a bound and scrolls beyond it: the mirror's
// failure names one folder a line, and there may be thousands.
class BoundedText final : public QTextEdit {
public:
    // The vertical policy is fixed because fit() alone decides the height; the width comes from
    // the layout.
    explicit BoundedText(QWidget* parent)
        : QTextEdit(parent) {
        setReadOnly(true);
        setAcceptRichText(false);
        setFrameShape(QFrame::NoFrame);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // Must follow setReadOnly, which sets interaction flags of its own and would drop
        // selection by keyboard.
        setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        setFont(scaledFont(font(), 12));
        viewport()->setAutoFillBackground(false);
        document()->setDocumentMargin(0);
        colour();
    }

    // Hides QTextEdit::setText, which guesses whether its input is rich text. Here a folder name
    // containing markup characters is shown as written, and the height is fitted to the new text
    // at once.
    void setText(const QString& text) {
        setPlainText(text);
        fit();
    }

protected:
    // A new width wraps the lines differently, so the height is worked out again.
    void resizeEvent(QResizeEvent* event) override {
        QTextEdit::resizeEvent(event);
        fit();
    }
    void changeEvent(QEvent* event) override {
        QTextEdit::changeEvent(event);
        if (event->type() == QEvent::PaletteChange)
            colour();
    }

private:
    // Called again from changeEvent, since setPalette itself raises a PaletteChange. The
    // comparison with the current text colour ends that loop: the second call finds the ink
    // already in place and returns.
    void colour() {
        QPalette colours = palette();
        const QColor ink = orange.resolve(colours);
        if (colours.color(QPalette::Text) == ink)
            return;
        colours.setColor(QPalette::Text, ink);
        colours.setColor(QPalette::Base, Qt::transparent);
        setPalette(colours);
    }
    // As high as the text at this width, at most eight lines.
    void fit() {
        const int bound = fontMetrics().lineSpacing() * 8;
        // The text is laid out in a separate document, so measuring leaves the shown one and its
        // selection alone. Only the first 4096 characters are measured, which bounds the cost for
        // very long failures; the widget still holds the whole text.
        QTextDocument probe;
        probe.setDefaultFont(font());
        probe.setDocumentMargin(0);
        probe.setPlainText(toPlainText().left(4096));
        // The scroll bar's width is taken off even while no bar shows, so the bar's appearance
        // does not change the measured wrapping. The lower bound of 1 keeps the width positive
        // before the first layout.
        probe.setTextWidth(std::max(1, width() - verticalScrollBar()->sizeHint().width()));
        // With a line spacing of 15 the bound is 120: three lines measuring 45 give 47, while
        // twenty lines measuring 300 are cut to 120 and scroll.
        const int height = std::min(bound, int(std::ceil(probe.size().height())) + 2);
        // setFixedHeight leads back here through resizeEvent; the second pass finds the same
        // height and stops.
        if (height != this->height())
            setFixedHeight(height);
    }
};

} // namespace

ExtensionStatusRow::ExtensionStatusRow(FinderIntegration& integration, QWidget* parent)
    : QWidget(parent)
    , m_integration(integration) {
    setObjectName(QStringLiteral("settings.finder.extension"));
    auto* layout = column(this);
    auto* line = new QHBoxLayout;
    line->setSpacing(scaledPixels(6));
    // The sign, note and button start without content; showStatus at the end of the constructor
    // fills them.
    m_sign = SymbolLabel::fitted(QString(), green, scaledPixels(14), this);
    line->addWidget(m_sign, 0, Qt::AlignVCenter);
    m_text = new QLabel(this);
    m_text->setObjectName(QStringLiteral("settings.finder.extension.text"));
    line->addWidget(m_text, 1, Qt::AlignVCenter);
    layout->addLayout(line);
    m_note = note(QString(), this);
    m_note->setObjectName(QStringLiteral("settings.finder.extension.note"));
    layout->addWidget(m_note);
    m_button = smallButton(QString(), QStringLiteral("settings.finder.extension.button"), this);
    layout->addWidget(m_button, 0, Qt::AlignLeft);
    connect(m_button, &QPushButton::clicked, this, [this] { m_integration.turnOnExtension(); });
    connect(&integration, &FinderIntegration::isExtensionEnabledChanged, this, &ExtensionStatusRow::showStatus);
    // Back from the desktop's settings (or the companion started elsewhere): the state is read again.
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive)
            m_integration.refresh();
    });
    showStatus();
}

// Following is tied to visibility: hideEvent turns it off again, so the two overrides must stay a
// pair.
void ExtensionStatusRow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    m_integration.setFollowing(true);
}

void ExtensionStatusRow::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    m_integration.setFollowing(false);
}

// Redraws the whole row from one status value, so sign, text, note and button cannot disagree. The
// note can be selected only while the extension is on; otherwise it takes no text interaction.
void ExtensionStatusRow::showStatus() {
    const SettingsRows::ExtensionStatus status = SettingsRows::extensionStatus(m_integration.isExtensionEnabled());
    m_sign->setSymbol(status.symbol, status.isOn ? green : orange);
    m_text->setText(status.text);
    m_note->setText(status.note);
    m_note->setTextInteractionFlags(status.isOn ? Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard
                                                : Qt::NoTextInteraction);
    m_button->setText(status.button);
}

// Fixed text only: nothing here is connected to a signal or redrawn later.
ServicesRow::ServicesRow(QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("settings.finder.services"));
    auto* layout = column(this);
    auto* title = new QLabel(QStringLiteral("Add to Tolvan Board"), this);
    title->setObjectName(QStringLiteral("settings.finder.services.title"));
    layout->addWidget(title);
    layout->addWidget(
        note(QStringLiteral("Right-click a folder in the file manager and look under Open With or Actions "
                            "(Tolvan installs an Open With entry, a KDE action and a Nemo action). It is "
                            "usually there as soon as Tolvan has been installed — try that before "
                            "changing anything."),
             this));
    layout->addWidget(note(QStringLiteral("If it is missing, your file manager may have it switched off: Nemo lists "
                                          "its actions under Edit, Plugins; Dolphin under Configure Dolphin, Context "
                                          "Menu. A file manager gives no way to read whether it is on, so Tolvan "
                                          "cannot show it here."),
                           this));
}

FinderSection::FinderSection(BoardModel& board, FinderTagMirror& mirror, FinderIntegration* integration,
                             QWidget* parent)
    : QWidget(parent)
    , m_board(&board)
    , m_mirror(&mirror)
    , m_integration(integration) {
    setObjectName(QStringLiteral("settings.finder"));
    // The section takes ownership through the Qt parent, so the caller must not delete the
    // integration. It is dereferenced below and must not be null.
    m_integration->setParent(this);
    auto* layout = column(this);
    layout->addWidget(sectionTitle(QStringLiteral("File Manager"), this));
    m_tags = twoLineSwitch(QStringLiteral("Show card status as a file tag"), SettingsRows::tagSwitchNote(),
                           QStringLiteral("settings.finder.tags"), this, layout);
    // Uses clicked rather than toggled: setChecked in showTagSwitch does not emit clicked, so
    // redrawing the switch cannot start another run.
    connect(m_tags, &QCheckBox::clicked, this, &FinderSection::setMirroring);
    connect(&mirror, &FinderTagMirror::isEnabledChanged, this, &FinderSection::showTagSwitch);

    m_badges =
        twoLineSwitch(QStringLiteral("Badge tracked folders in the file manager"),
                      QStringLiteral("Shows each folder's status on its icon in file manager windows, so a folder "
                                     "carries its column even when you are not looking at the board."),
                      QStringLiteral("settings.finder.badges"), this, layout);
    m_badges->setChecked(mirror.showsBadgesInFinder());
    // Also clicked, for the same reason: the handler below may set the box without writing the
    // value back. The mirror may be gone by the time of a click, hence the check.
    connect(m_badges, &QCheckBox::clicked, this, [this](bool on) {
        if (m_mirror)
            m_mirror->setShowsBadgesInFinder(on);
    });
    connect(&mirror, &FinderTagMirror::showsBadgesInFinderChanged, this,
            [this] { m_badges->setChecked(m_mirror->showsBadgesInFinder()); });

    layout->addSpacing(scaledPixels(4));
    layout->addWidget(new ExtensionStatusRow(*m_integration, this));
    layout->addSpacing(scaledPixels(4));
    layout->addWidget(new ServicesRow(this));

    // Shown and hidden by showTagSwitch as a whole, so the bar and its label share one parent
    // widget.
    m_updating = new QWidget(this);
    m_updating->setObjectName(QStringLiteral("settings.finder.updating"));
    auto* updating = new QHBoxLayout(m_updating);
    updating->setContentsMargins(0, 0, 0, 0);
    updating->setSpacing(scaledPixels(6));
    auto* spinner = new QProgressBar(m_updating);
    spinner->setRange(0, 0); // busy
    spinner->setTextVisible(false);
    spinner->setFixedSize(scaledPixels(48), scaledPixels(6));
    updating->addWidget(spinner, 0, Qt::AlignVCenter);
    updating->addWidget(new ThemedLabel(QStringLiteral("Updating tags…"), secondary, m_updating), 0, Qt::AlignVCenter);
    updating->addStretch(1);
    layout->addWidget(m_updating);

    m_errorRow = new QWidget(this);
    m_errorRow->setObjectName(QStringLiteral("settings.finder.error"));
    auto* error = new QHBoxLayout(m_errorRow);
    error->setContentsMargins(0, 0, 0, 0);
    error->setSpacing(scaledPixels(6));
    error->addWidget(
        SymbolLabel::fitted(QStringLiteral("exclamationmark.triangle"), orange, scaledPixels(14), m_errorRow), 0,
        Qt::AlignTop);
    auto* text = new BoundedText(m_errorRow);
    text->setObjectName(QStringLiteral("settings.finder.errorText"));
    // Stored as the base type, because BoundedText is known only in this source file; showError
    // casts it back.
    m_error = text;
    error->addWidget(text, 1);
    layout->addWidget(m_errorRow);
    connect(&mirror, &FinderTagMirror::lastErrorChanged, this, &FinderSection::showError);

    // Without these two calls the busy row and an empty error row would be visible until the
    // mirror's first signal.
    showTagSwitch();
    showError();
}

void FinderSection::setMirroring(bool on) {
    // Set before the redraw and before the task is posted, so the switch already shows the working
    // state when this method returns.
    m_isWorking = true;
    showTagSwitch();
    // The run belongs to the board: it goes on when the window closes.
    QPointer<FinderSection> self(this);
    // Both objects are held as QPointers because the task runs later, when either may be gone.
    // Without a board nothing is switched, but the flag is still lowered.
    postTask(m_board, [board = m_board, self, on]() -> QCoro::Task<> {
        if (board) {
            auto switching = board->setMirrorsStatusToFinderTags(on);
            co_await std::move(switching);
        }
        // Checked after the co_await, since the section can be destroyed while the run is
        // suspended. The flag drops first because showTagSwitch reads it.
        if (self) {
            self->m_isWorking = false;
            self->showTagSwitch();
        }
    });
}

// Combines the mirror's actual state with m_isWorking, so the box shows what
// SettingsRows::tagSwitch makes of both, not simply what was last clicked. Once the mirror is gone
// the widgets stay as they are.
void FinderSection::showTagSwitch() {
    if (!m_mirror)
        return;
    const SettingsRows::TagSwitch shown = SettingsRows::tagSwitch(m_mirror->isEnabled(), m_isWorking);
    m_tags->setChecked(shown.checked);
    m_tags->setEnabled(shown.enabled);
    m_updating->setVisible(shown.showsUpdating);
}

void FinderSection::showError() {
    if (!m_mirror)
        return;
    const std::optional<QString>& error = m_mirror->lastError();
    m_errorRow->setVisible(error.has_value());
    // The cast holds because the constructor stores nothing but a BoundedText in m_error. It is
    // needed to reach the setText that refits the height, as QTextEdit's own is not virtual.
    // Without an error the hidden row's text is emptied.
    static_cast<BoundedText*>(m_error)->setText(error.value_or(QString()));
}

} // namespace tolvan
