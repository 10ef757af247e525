#pragma once

#include "base/CancelToken.h"
#include "board_views/NewCardSheetState.h"

#include <QDialog>
#include <QPointer>

#include <functional>

class QLabel;
class QLayout;
class QLineEdit;
class QPushButton;

namespace tolvan {

class BoardModel;
class Clock;
class NewCardModel;
class NewCardSheetProgress;

// The warning line of the new-card sheet: the triangle in the warning colour beside a text that wraps.
class ProblemLabel : public QWidget {
    Q_OBJECT
public:
    explicit ProblemLabel(QWidget* parent = nullptr);
    void setText(const QString& text);
    QString text() const;

private:
    QLabel* m_symbol;
    QLabel* m_text;
};

// The small sheet in which the user names a new card: the name, what folder it becomes and where, why the name or
// the new-card folder cannot be used with a way to choose another, and, once making the folder takes longer than
// 400 ms, a progress line that says closing does not stop it. It edits the draft and calls create and cancel; it
// makes nothing itself.
class NewCardSheet : public QDialog {
    Q_OBJECT
public:
    // The draft and the clock must outlive the sheet's waits; create and cancel are the presenter's.
    NewCardSheet(NewCardModel* draft, std::function<void()> create, std::function<void()> cancel, Clock& clock,
                 QWidget* parent = nullptr);
    ~NewCardSheet() override;

    NewCardModel* draft() const { return m_draft; }
    // Whether the board is making the folder now.
    void setCreating(bool creating);
    bool isCreating() const;
    const NewCardSheetState& state() const { return m_state; }

    QLineEdit* nameField() const { return m_name; }
    QWidget* preview() const { return m_preview; }
    QWidget* problem() const { return m_problem; }
    QPushButton* chooseAnotherLocationButton() const { return m_chooseAnother; }
    QWidget* progressLine() const { return m_progress; }
    QPushButton* cancelButton() const { return m_cancel; }
    QPushButton* createButton() const { return m_create; }

public slots:
    // Escape: the same as Cancel or Close.
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    // The sections, top to bottom, and what they follow.
    QWidget* makeTitle();
    QLayout* makeNameRow();
    QLayout* makeButtonRow();
    void followControls();
    void followDraft();

    void refresh();
    void validateRoot();
    void announce(const std::optional<QString>& text, std::optional<QString>& last, QWidget* source);

    QPointer<NewCardModel> m_draft;
    std::function<void()> m_createAction;
    std::function<void()> m_cancelAction;
    NewCardSheetProgress* m_progressRule;
    NewCardSheetState m_state;
    CancelToken m_rootCheck;
    std::optional<QString> m_announcedNameProblem;
    std::optional<QString> m_announcedProblem;

    QLineEdit* m_name;
    QWidget* m_preview;
    QLabel* m_previewText;
    ProblemLabel* m_previewProblem;
    QLabel* m_numberCaption;
    QWidget* m_problem;
    ProblemLabel* m_problemText;
    QPushButton* m_chooseAnother;
    QWidget* m_progress;
    QLabel* m_progressTitle;
    QPushButton* m_cancel;
    QPushButton* m_create;
};

} // namespace tolvan
