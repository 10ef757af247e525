#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>

class QCheckBox;
class QLabel;
class QTextEdit;
class QPushButton;

namespace tolvan {

class BoardModel;
class FinderIntegration;
class FinderTagMirror;
class SymbolLabel;

// Whether the badge companion runs, with the button that switches it on ("Turn On…") or makes sure it is on
// ("Manage…"). Read again each time the application becomes active.
class ExtensionStatusRow final : public QWidget {
    Q_OBJECT
public:
    // The integration must outlive the row.
    explicit ExtensionStatusRow(FinderIntegration& integration, QWidget* parent = nullptr);

protected:
    // While the row is shown it follows the companion starting and stopping.
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void showStatus();

    FinderIntegration& m_integration;
    SymbolLabel* m_sign;
    QLabel* m_text;
    QLabel* m_note;
    QPushButton* m_button;
};

// The file-manager entry "Add to Tolvan Board" and where to find it.
class ServicesRow final : public QWidget {
    Q_OBJECT
public:
    explicit ServicesRow(QWidget* parent = nullptr);
};

// "File Manager": the status tag switch of the board's mirror, the badge switch, the badge companion's state, the
// file-manager entry, and while there is one the mirror's last failure.
class FinderSection final : public QWidget {
    Q_OBJECT
public:
    // The board and its mirror must outlive the section. The integration is made with the section and kept by it.
    FinderSection(BoardModel& board, FinderTagMirror& mirror, FinderIntegration* integration,
                  QWidget* parent = nullptr);

    bool isWorking() const { return m_isWorking; }
    FinderIntegration& integration() const { return *m_integration; }
    // What the tag switch does: switches the board's mirroring, the switch disabled until the board has reloaded.
    void setMirroring(bool on);

private:
    void showTagSwitch();
    void showError();

    QPointer<BoardModel> m_board;
    // Gone with the graph; a run that ends after it shows nothing.
    QPointer<FinderTagMirror> m_mirror;
    FinderIntegration* m_integration;
    bool m_isWorking = false;
    QCheckBox* m_tags;
    QCheckBox* m_badges;
    QWidget* m_updating;
    QWidget* m_errorRow;
    QTextEdit* m_error;
};

} // namespace tolvan
