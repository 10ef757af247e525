/*
 * Lets the user record or reset the shortcut that opens the switcher, and shows why it may not
 * work. The row is never edited in place: record and reset change the stored shortcut, call the
 * reinstall callback, count up the revision and have makeRow build a new row from what m_shortcuts
 * then says. Reinstalling has to come before the new row, because warningText reads the results of
 * the last installation. Only the colour of the warning is updated in place, when the palette
 * changes.
 */
#include "switcher/ui/WorkspaceShortcutsSection.h"

#include "look/ThemeColor.h"
#include "platform/SizeScale.h"
#include "platform/symbols/SymbolImage.h"
#include "switcher/WorkspaceShortcuts.h"
#include "switcher/ui/ShortcutRecorderView.h"

#include <QEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace tolvan {

namespace {
using Action = WorkspaceShortcuts::Action;
} // namespace

WorkspaceShortcutsSection::WorkspaceShortcutsSection(WorkspaceShortcuts& shortcuts, std::function<void()> reinstall,
                                                     QWidget* parent)
    : QWidget(parent)
    , m_shortcuts(shortcuts)
    , m_reinstall(std::move(reinstall)) {
    setObjectName(QStringLiteral("workspaceShortcutsSection"));
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(scaledPixels(6));
    auto* heading = new QLabel(QStringLiteral("Workspace shortcuts"), this);
    heading->setObjectName(QStringLiteral("sectionHeading"));
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    m_layout->addWidget(heading);
    // Comes last because makeRow adds to m_layout, below the heading.
    makeRow();
}

QString WorkspaceShortcutsSection::warningText() const {
    // The reserved case is tested first, so a shortcut in both sets is reported as used by the
    // desktop.
    if (m_shortcuts.reservedBySystem().contains(Action::openSwitcher))
        return reservedWarning();
    if (m_shortcuts.failedToRegister().contains(Action::openSwitcher))
        return inUseWarning();
    return {};
}

void WorkspaceShortcutsSection::makeRow() {
    // The old row may be the one whose button is recording right now: it goes on a later turn.
    if (m_row) {
        // deleteLater waits for the event loop, so the old row is hidden now; otherwise both rows
        // would take up space until then.
        m_row->hide();
        m_row->deleteLater();
    }
    auto* row = new QWidget(this);
    row->setObjectName(QStringLiteral("openSwitcherRow"));
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(scaledPixels(8));
    auto* title = new QLabel(QStringLiteral("Open workspace switcher"), row);
    line->addWidget(title, 0, Qt::AlignVCenter);
    line->addStretch(1);

    // These labels go with the old row. They are cleared before the warning is looked up, as
    // colourWarning takes null to mean that there is none.
    m_warningSymbol = nullptr;
    m_warningText = nullptr;
    const QString warning = warningText();
    if (!warning.isEmpty()) {
        auto* holder = new QWidget(row);
        holder->setObjectName(QStringLiteral("shortcutWarning"));
        auto* parts = new QHBoxLayout(holder);
        parts->setContentsMargins(0, 0, 0, 0);
        parts->setSpacing(scaledPixels(4));
        m_warningSymbol = new QLabel(holder);
        m_warningText = new QLabel(warning, holder);
        m_warningText->setObjectName(QStringLiteral("shortcutWarningText"));
        m_warningText->setFont(scaledFont(m_warningText->font(), 11));
        parts->addWidget(m_warningSymbol);
        parts->addWidget(m_warningText);
        holder->setAccessibleName(warning);
        line->addWidget(holder, 0, Qt::AlignVCenter);
    }

    m_recorder = new ShortcutRecorderView(row);
    // Wide enough for the longest keys it can show: every modifier held with Space.
    const WorkspaceShortcut longest{WorkspaceShortcut::space, WorkspaceShortcut::command | WorkspaceShortcut::shift |
                                                                  WorkspaceShortcut::option |
                                                                  WorkspaceShortcut::control};
    // The button is 110 wide or as wide as the longest text plus 16, whichever is more. At scale 1
    // a text of 120 gives 136, while one of 80 gives 96 and so stays at 110.
    const int textWidth =
        QFontMetrics(m_recorder->button()->font()).horizontalAdvance(longest.displayText(nullptr)) + scaledPixels(16);
    m_recorder->button()->setFixedSize(std::max(scaledPixels(110), textWidth), scaledPixels(22));
    const SystemShortcuts system = m_shortcuts.system();
    // The check works on its own captured copy of the system shortcuts. The other callback uses
    // `this`, which is fine because the recorder is a descendant of the section and is destroyed
    // with it at the latest.
    m_recorder->update(
        m_shortcuts.shortcut(Action::openSwitcher),
        [system](WorkspaceShortcut shortcut) { return system.contains(shortcut); },
        [this](WorkspaceShortcut shortcut) { record(shortcut); });
    line->addWidget(m_recorder, 0, Qt::AlignVCenter);

    auto* reset = new QPushButton(QStringLiteral("Reset"), row);
    reset->setObjectName(QStringLiteral("resetShortcut"));
    // In a dialog, an auto-default button can be pressed by Return, which would reset the shortcut
    // by accident.
    reset->setAutoDefault(false);
    connect(reset, &QPushButton::clicked, this, &WorkspaceShortcutsSection::reset);
    line->addWidget(reset, 0, Qt::AlignVCenter);

    m_layout->addWidget(row);
    m_row = row;
    // The warning's symbol has no picture until this call, so it has to follow the creation of the
    // labels.
    colourWarning();
}

// Runs as a callback of the recorder in the row that makeRow is about to replace, which is why
// that row may not be deleted on the spot.
void WorkspaceShortcutsSection::record(WorkspaceShortcut shortcut) {
    m_shortcuts.setShortcut(shortcut, Action::openSwitcher);
    if (m_reinstall)
        m_reinstall();
    ++m_revision;
    makeRow();
}

void WorkspaceShortcutsSection::reset() {
    // The stored entry is removed, not overwritten with a value, and the new row shows what the
    // shortcut is without one.
    m_shortcuts.defaults().remove(WorkspaceShortcuts::defaultsKey(Action::openSwitcher));
    if (m_reinstall)
        m_reinstall();
    ++m_revision;
    makeRow();
}

void WorkspaceShortcutsSection::colourWarning() {
    // Both labels are created and cleared together, so testing one is enough.
    if (!m_warningText)
        return;
    const QColor colour = ThemeColor::secondaryText.resolve(palette());
    // A pixmap has its colour baked in, so it is made again for each palette.
    m_warningSymbol->setPixmap(
        symbolPixmap(QStringLiteral("exclamationmark.triangle"), scaledPixels(11), colour, devicePixelRatioF()));
    QPalette text = m_warningText->palette();
    text.setColor(QPalette::WindowText, colour);
    m_warningText->setPalette(text);
}

void WorkspaceShortcutsSection::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // colourWarning sets the palette of a child label only, so it does not bring the section back
    // here.
    if (event->type() == QEvent::PaletteChange)
        colourWarning();
}

} // namespace tolvan
