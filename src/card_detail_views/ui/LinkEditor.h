#pragma once

#include "card_detail_views/LinkDraft.h"

#include <QDialog>
#include <QPointer>

#include <functional>

class QLabel;
class QLayout;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;

namespace tolvan {

class CardDetailModel;

// The sheet in which the user makes a link for the shown card or edits an existing one (for every card that uses
// it): the name, the address, the notes with their counter, the model's refusal, and Delete…, Cancel and Save. It
// edits its own copy of the draft; only Save reaches the model, and the sheet closes once the model took it.
class LinkEditor : public QDialog {
    Q_OBJECT
public:
    static constexpr int widthPoints = 380;
    static constexpr qreal notesHeightPoints = 90;

    // onDelete gets the draft's existing link; dismiss closes the sheet (the presenter's).
    LinkEditor(LinkDraft draft, CardDetailModel& detail, std::function<void(Link)> onDelete,
               std::function<void()> dismiss, QWidget* parent = nullptr);

    const LinkDraft& draft() const { return m_draft; }
    QLabel* titleLabel() const { return m_title; }
    QLineEdit* nameField() const { return m_name; }
    QLineEdit* addressField() const { return m_address; }
    QPlainTextEdit* notesEditor() const { return m_notes; }
    QLabel* counter() const { return m_counter; }
    // The refusal line, hidden while the model has no message.
    QLabel* errorLine() const { return m_error; }
    // Null for a new link.
    QPushButton* deleteButton() const { return m_delete; }
    QPushButton* cancelButton() const { return m_cancel; }
    QPushButton* saveButton() const { return m_save; }

    // Whether a save is awaiting the model.
    bool isSaving() const { return m_saving; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void addAddressFields(QVBoxLayout& column);
    QLayout* makeNotesBlock();
    QWidget* makeErrorLine();
    QLayout* makeButtonRow();
    void showNotes();
    void showError();
    void save();

    LinkDraft m_draft;
    QPointer<CardDetailModel> m_detail;
    std::function<void(Link)> m_onDelete;
    std::function<void()> m_dismiss;
    bool m_saving = false;

    QLabel* m_title = nullptr;
    QLineEdit* m_name = nullptr;
    QLineEdit* m_address = nullptr;
    QLabel* m_caption = nullptr;
    QPlainTextEdit* m_notes = nullptr;
    QLabel* m_counter = nullptr;
    QLabel* m_error = nullptr;
    QPushButton* m_delete = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_save = nullptr;
};

} // namespace tolvan
