#pragma once

#include <QDialog>
#include <QString>

#include <functional>

class QLabel;
class QLayout;
class QPlainTextEdit;
class QPushButton;

namespace tolvan {

// A roomy plain editor of a piece of markdown, shown as a sheet of 620 by 460 points: the title and subtitle, the
// raw text in the fixed-pitch font with the placeholder beneath it while the draft has no characters at all, and a
// footer with a reminder of the syntax, "Cancel" (Escape) and "Save" (Ctrl+Return; Return stays a line break).
// Save hands the draft exactly as typed to `save`, then calls `dismiss`; every other way out calls `dismiss` only.
// Save is available while the trimmed draft differs from the trimmed starting text.
class MarkdownEditorSheet : public QDialog {
    Q_OBJECT
public:
    struct Texts {
        QString title;
        QString subtitle;
        QString placeholder;
    };

    MarkdownEditorSheet(Texts texts, const QString& startingText, std::function<void(const QString&)> save,
                        std::function<void()> dismiss, QWidget* parent = nullptr);

    QPlainTextEdit* editor() const { return m_editor; }
    QLabel* placeholder() const { return m_placeholder; }
    QPushButton* saveButton() const { return m_save; }
    QPushButton* cancelButton() const { return m_cancel; }
    QString draft() const;
    const QString& originalTrimmed() const { return m_originalTrimmed; }
    // The syntax reminder as rich text: bold, italic and code spans, the rest as typed.
    static QString syntaxHint();

    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QLayout* makeHeading(const Texts& texts);
    QLayout* makeEditorArea(const QString& startingText);
    QLayout* makeFooter();
    void addSaveShortcuts();
    void draftChanged();
    void saveDraft();
    void dismissOnce();

    QPlainTextEdit* m_editor;
    QLabel* m_placeholder;
    QPushButton* m_cancel;
    QPushButton* m_save;
    std::function<void(const QString&)> m_onSave;
    std::function<void()> m_onDismiss;
    QString m_originalTrimmed;
    bool m_shown = false;
    bool m_dismissed = false;
};

} // namespace tolvan
