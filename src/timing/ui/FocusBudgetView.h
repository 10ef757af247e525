#pragma once

#include <QWidget>

#include <functional>
#include <optional>

class QPushButton;

namespace tolvan {

// The focus-length question: "What is your time budget for this focus?", the twelve lengths in a grid of four
// columns with the default one highlighted, and "Cancel". Every button answers: a length, or none.
class FocusBudgetView final : public QWidget {
    Q_OBJECT

public:
    using Answer = std::function<void(std::optional<qint64>)>;

    FocusBudgetView(qint64 defaultPick, Answer answer, QWidget* parent = nullptr);

    qint64 defaultPick() const { return m_defaultPick; }
    // The button of a length; null for a length not offered.
    QPushButton* buttonFor(qint64 seconds) const;
    QPushButton* cancelButton() const { return m_cancel; }

    // Return picks the default length, Escape cancels.
    void answerDefault() { m_answer(m_defaultPick); }
    void cancel() { m_answer(std::nullopt); }

private:
    qint64 m_defaultPick;
    Answer m_answer;
    QList<QPushButton*> m_buttons;
    QPushButton* m_cancel;
};

} // namespace tolvan
