#pragma once

#include <QDialog>
#include <QPointer>

#include <optional>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace tolvan {

class CardDetailModel;

// The "Add Task" sheet of the Tasks pane: a task name with a caption saying which numbered folder it makes (or why
// it cannot), an optional briefing, and Add, which asks the model to make the folder for the card the sheet was
// opened for. It closes once the task was added and shows a refusal in red otherwise, keeping what was typed.
class NewTaskSheet : public QDialog {
    Q_OBJECT
public:
    NewTaskSheet(CardDetailModel& detail, QString cardID, QWidget* parent = nullptr);
    ~NewTaskSheet() override;

    // The caption under the name field for a typed name and the next task number.
    static QString nameCaption(const QString& name, const std::optional<std::int64_t>& nextNumber);

    QLineEdit* nameField() const { return m_name; }
    QPlainTextEdit* briefingEditor() const { return m_text; }
    QLabel* captionLabel() const { return m_caption; }
    QLabel* problemLabel() const { return m_problem; }
    QPushButton* addButton() const { return m_addButton; }
    QPushButton* cancelButton() const { return m_cancel; }

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void showState();
    void showColours();
    void add();

    QPointer<CardDetailModel> m_detail;
    QString m_cardID;
    bool m_didAdd = false;
    bool m_isPressing = false;

    QLineEdit* m_name = nullptr;
    QLabel* m_caption = nullptr;
    QLabel* m_briefingLabel = nullptr;
    QWidget* m_box = nullptr;
    QPlainTextEdit* m_text = nullptr;
    QLabel* m_problem = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_addButton = nullptr;
};

} // namespace tolvan
