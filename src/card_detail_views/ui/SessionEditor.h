#pragma once

#include "store/Mood.h"

#include <QDateTime>
#include <QDialog>
#include <QString>

#include <functional>
#include <optional>

class QComboBox;
class QDateTimeEdit;
class QLabel;
class QLayout;
class QPushButton;

namespace tolvan {

class Clock;

// The sheet that records a session by hand or corrects the start, the end and the mood of a past session or visit:
// "Started" and "Ended" with their hour and minute, "How was it" when asked, and a footer with the session's
// length or the reason it cannot be saved. It writes nothing and never closes itself: Save hands the values back
// exactly as picked (the seconds the pickers do not show stay as they were), Cancel and Escape call cancel, and
// the presenter dismisses the sheet.
class SessionEditor : public QDialog {
    Q_OBJECT
public:
    using Save = std::function<void(const QDateTime& start, const QDateTime& end, std::optional<Mood> mood)>;

    // The clock gives the present moment each time the fields change (a session cannot end later than now).
    SessionEditor(QString title, bool asksForMood, const QDateTime& start, const QDateTime& end,
                  std::optional<Mood> mood, Save save, std::function<void()> cancel, const Clock& clock,
                  QWidget* parent = nullptr);
    ~SessionEditor() override;

    // Why the times cannot be saved: an end not after the start, or an end later than now; none when they can.
    static std::optional<QString> problem(const QDateTime& start, const QDateTime& end, const QDateTime& now);

    // The values as they stand.
    const QDateTime& start() const { return m_start; }
    const QDateTime& end() const { return m_end; }
    const std::optional<Mood>& mood() const { return m_mood; }

    QDateTimeEdit* startField() const { return m_startField; }
    QDateTimeEdit* endField() const { return m_endField; }
    // Null when the sheet does not ask for a mood.
    QComboBox* moodField() const { return m_moodField; }
    // The footer's text: the problem, or the length the session will have.
    QLabel* footerLabel() const { return m_footer; }
    QLabel* warningSymbol() const { return m_warning; }
    QPushButton* saveButton() const { return m_saveButton; }
    QPushButton* cancelButton() const { return m_cancelButton; }

    // Escape: the same as Cancel, without closing.
    void reject() override;

protected:
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    QLayout* makeFields(bool asksForMood);
    QComboBox* makeMoodField();
    QLayout* makeFooter();
    void pickStart(const QDateTime& picked);
    void pickEnd(const QDateTime& picked);
    void showState();
    void showColours();
    void save();

    QDateTime m_start;
    QDateTime m_end;
    std::optional<Mood> m_mood;
    Save m_save;
    std::function<void()> m_cancel;
    const Clock& m_clock;
    std::optional<QString> m_problem;

    QDateTimeEdit* m_startField = nullptr;
    QDateTimeEdit* m_endField = nullptr;
    QComboBox* m_moodField = nullptr;
    QLabel* m_warning = nullptr;
    QLabel* m_footer = nullptr;
    QPushButton* m_cancelButton = nullptr;
    QPushButton* m_saveButton = nullptr;
};

} // namespace tolvan
