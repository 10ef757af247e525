#pragma once

#include "switcher/WorkspaceShortcut.h"

#include <QPushButton>
#include <QWidget>

#include <functional>
#include <optional>

class QKeyEvent;

namespace tolvan {

class KeyboardLayout;

// A button that records one key combination: a click starts a recording ("Press keys…"), which takes every key
// press of the app (its own shortcuts too, so Ctrl+Q is recorded, not run) until a combination with Command or
// Control that is not reserved comes, Escape is pressed, the button is clicked again or its window loses
// activation. A refused combination beeps and the recording goes on.
class RecorderButton : public QPushButton {
    Q_OBJECT
public:
    explicit RecorderButton(QWidget* parent = nullptr);
    ~RecorderButton() override;

    std::function<void(WorkspaceShortcut)> onRecord;
    std::function<bool(WorkspaceShortcut)> isReserved = [](WorkspaceShortcut) { return false; };
    std::optional<WorkspaceShortcut> shortcut;
    // The keyboard that key presses are read through (the app's current one unless set), and the beep.
    const KeyboardLayout* layout = nullptr;
    std::function<void()> beep;

    bool isRecording() const { return m_isRecording; }
    // "Press keys…" while recording, else the shortcut's text, else "Set…".
    void updateTitle();

    void beginRecording();
    void stopRecording();

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void handleKeyDown(const QKeyEvent& event);

    bool m_isRecording = false;
};

// The recorder as the settings show it: the button with the combination to show, the test of refused
// combinations and what receives an accepted one.
class ShortcutRecorderView : public QWidget {
    Q_OBJECT
public:
    explicit ShortcutRecorderView(QWidget* parent = nullptr);

    // Sets the shortcut, the title, then the two functions, as every update of the view does.
    void update(WorkspaceShortcut shortcut, std::function<bool(WorkspaceShortcut)> isReserved,
                std::function<void(WorkspaceShortcut)> onRecord);
    RecorderButton* button() const { return m_button; }

private:
    RecorderButton* m_button;
};

} // namespace tolvan
