/*
 * Records a key combination by filtering the whole application's events while a recording runs. A
 * click toggles the recording; eventFilter() swallows key events and passes presses other than
 * bare modifiers to handleKeyDown(), which cancels, beeps and keeps waiting, or ends the recording
 * and reports the combination through onRecord. Recording does not change the stored shortcut: the
 * title shows a new one only after the shortcut member is set and updateTitle() runs, as
 * ShortcutRecorderView::update() does.
 */
#include "switcher/ui/ShortcutRecorderView.h"

#include "switcher/KeyPositions.h"
#include "switcher/KeyboardLayout.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>

namespace tolvan {

namespace {

// Keys that only modify others: Qt reports them as presses of their own, which a recording does not look at.
bool isModifierOnly(int key) {
    switch (key) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Meta:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_Hyper_L:
    case Qt::Key_Hyper_R:
    case Qt::Key_CapsLock:
    case Qt::Key_NumLock:
    case Qt::Key_ScrollLock:
    case Qt::Key_Mode_switch:
        return true;
    default:
        return false;
    }
}

// Translates Qt's modifiers into shortcut bits: Ctrl+Shift becomes command | shift. Others, such
// as the keypad flag, are dropped, so they do not make two equal combinations differ.
std::uint32_t shortcutModifiers(Qt::KeyboardModifiers modifiers) {
    std::uint32_t mask = 0;
    if (modifiers & Qt::ControlModifier)
        mask |= WorkspaceShortcut::command;
    if (modifiers & Qt::MetaModifier)
        mask |= WorkspaceShortcut::control;
    if (modifiers & Qt::AltModifier)
        mask |= WorkspaceShortcut::option;
    if (modifiers & Qt::ShiftModifier)
        mask |= WorkspaceShortcut::shift;
    return mask;
}

} // namespace

RecorderButton::RecorderButton(QWidget* parent)
    : QPushButton(parent) {
    setObjectName(QStringLiteral("shortcutRecorder"));
    // Inside a dialog a push button is otherwise auto-default, and Enter could press it.
    setAutoDefault(false);
    connect(this, &QPushButton::clicked, this, &RecorderButton::beginRecording);
    updateTitle();
}

RecorderButton::~RecorderButton() {
    if (m_isRecording)
        qApp->removeEventFilter(this);
}

void RecorderButton::updateTitle() {
    if (m_isRecording)
        setText(QStringLiteral("Press keys\u2026"));
    else if (shortcut)
        setText(shortcut->displayText(layout ? layout : KeyboardLayout::current()));
    else
        setText(QStringLiteral("Set\u2026"));
}

// A call during a recording ends it instead of starting another, which lets a click be connected
// here directly.
void RecorderButton::beginRecording() {
    if (m_isRecording) {
        stopRecording();
        return;
    }
    m_isRecording = true;
    updateTitle();
    qApp->installEventFilter(this);
}

void RecorderButton::stopRecording() {
    if (m_isRecording)
        qApp->removeEventFilter(this);
    m_isRecording = false;
    updateTitle();
}

// Sees the events of every object in the application's main thread, as the filter sits on qApp.
// Returning true keeps an event from its receiver; false lets it go on.
bool RecorderButton::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::ShortcutOverride:
        // Claimed, so no shortcut of the app runs; the press that follows is recorded.
        event->accept();
        return true;
    case QEvent::KeyPress: {
        const auto& key = static_cast<const QKeyEvent&>(*event);
        if (!isModifierOnly(key.key()))
            handleKeyDown(key);
        return true;
    }
    // The receiver was not given the press, so it does not get the release either while the
    // recording runs.
    case QEvent::KeyRelease:
        return true;
    case QEvent::WindowDeactivate:
        // Events of other windows pass through here too, and only the button's own window ends the
        // recording. The event is still delivered afterwards.
        if (watched == window())
            stopRecording();
        return false;
    default:
        return false;
    }
}

void RecorderButton::handleKeyDown(const QKeyEvent& event) {
    const KeyboardLayout* keyboard = layout ? layout : KeyboardLayout::current();
    std::optional<std::uint32_t> code;
    // Goes from the native scan code through the layout's key name to a key position, so what is
    // recorded does not depend on the character typed. Events without a scan code report 0 and
    // leave the code empty, which is refused below.
    if (keyboard && event.nativeScanCode() != 0)
        code = KeyPositions::keyCode(keyboard->keyName(event.nativeScanCode()));
    // Escape counts by meaning or by position, so it cancels even without a scan code. It is
    // tested before the modifiers, so Ctrl+Escape cancels as well.
    if (event.key() == Qt::Key_Escape || code == KeyPositions::escape) {
        stopRecording();
        return;
    }
    const auto ring = [this] {
        if (beep)
            beep();
        else
            QApplication::beep();
    };
    const std::uint32_t modifiers = shortcutModifiers(event.modifiers());
    // Alt+Shift+K gives option | shift and is refused; Ctrl+K gives command and goes on, provided
    // its position is known.
    if ((modifiers & (WorkspaceShortcut::command | WorkspaceShortcut::control)) == 0 || !code) {
        ring();
        return;
    }
    const WorkspaceShortcut combination{*code, modifiers};
    if (isReserved && isReserved(combination)) {
        ring();
        return;
    }
    // The callback may call update(), which replaces onRecord, or even destroy the button. The
    // copy keeps the running function alive, and the recording is ended first so that no member is
    // used after the call.
    const std::function<void(WorkspaceShortcut)> record = onRecord;
    stopRecording();
    if (record)
        record(combination);
}

ShortcutRecorderView::ShortcutRecorderView(QWidget* parent)
    : QWidget(parent)
    , m_button(new RecorderButton(this)) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_button);
}

// A recording in progress goes on: its prompt stays in the title, and the new functions apply from
// the next key press.
void ShortcutRecorderView::update(WorkspaceShortcut shortcut, std::function<bool(WorkspaceShortcut)> isReserved,
                                  std::function<void(WorkspaceShortcut)> onRecord) {
    m_button->shortcut = shortcut;
    m_button->updateTitle();
    m_button->onRecord = std::move(onRecord);
    m_button->isReserved = std::move(isReserved);
}

} // namespace tolvan
