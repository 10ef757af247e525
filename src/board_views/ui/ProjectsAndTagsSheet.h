#pragma once

#include "board_views/ui/ProjectRow.h"
#include "board_views/ui/TagRow.h"
#include "store/Project.h"
#include "store/Tag.h"

#include <QDialog>
#include <QHash>
#include <QMessageBox>
#include <QPointer>

#include <functional>
#include <optional>

class QLabel;
class QLayout;
class QLineEdit;
class QMessageBox;
class QPushButton;
class QVBoxLayout;

namespace tolvan {

class BoardModel;
class ColorChoice;

// The sheet in which projects are made, renamed, recoloured and deleted and tags recoloured and deleted, with how
// many cards each has. It keeps no copy of the data: it shows the board's projects, tags and counts as the board
// now holds them, and every change is a board operation started and left to run. "Done" (the default button) calls
// dismiss; Return in a name field does the field's own action and never closes the sheet.
class ProjectsAndTagsSheet : public QDialog {
    Q_OBJECT
public:
    ProjectsAndTagsSheet(BoardModel* board, std::function<void()> dismiss, QWidget* parent = nullptr);

    QLineEdit* newProjectField() const { return m_newName; }
    QPushButton* addButton() const { return m_add; }
    ColorChoice* newProjectColorChoice() const { return m_newColor; }
    QPushButton* doneButton() const { return m_done; }
    // The project rows and tag rows now shown, in order.
    QList<ProjectRow*> projectRows() const { return m_projectOrder; }
    QList<TagRow*> tagRows() const { return m_tagOrder; }
    QLabel* unusedLabel() const { return m_unused; }
    const std::optional<Project>& projectPendingDeletion() const { return m_projectPendingDeletion; }
    const std::optional<Tag>& tagPendingDeletion() const { return m_tagPendingDeletion; }
    // The confirmation now open, if any.
    QMessageBox* confirmation() const { return m_confirmation; }

    // The add action of the "Add" button and of Return in the new-project field.
    void addProject();
    // A trash button: asks for confirmation of the deletion.
    void requestProjectDeletion(const Project& project);
    void requestTagDeletion(const Tag& tag);

public slots:
    // Escape goes the way "Done" does, so the board's flag and the sheet never disagree.
    void reject() override;

private:
    // The sections, top to bottom.
    QLayout* makeHeader();
    QLayout* makeProjectsSection(QWidget* content);
    QLayout* makeTagsSection(QWidget* content);
    void followNewProject();

    void refresh();
    void refreshProjects();
    void refreshTags();

    QPointer<BoardModel> m_board;
    std::function<void()> m_dismiss;
    QPushButton* m_done;
    ColorChoice* m_newColor;
    QLineEdit* m_newName;
    QPushButton* m_add;
    QVBoxLayout* m_projectList;
    QLabel* m_noProjects;
    QVBoxLayout* m_tagList;
    QLabel* m_noTags;
    QLabel* m_unused;
    QHash<QString, ProjectRow*> m_projectRows;
    QList<ProjectRow*> m_projectOrder;
    QHash<QString, TagRow*> m_tagRows;
    QList<TagRow*> m_tagOrder;
    std::optional<Project> m_projectPendingDeletion;
    std::optional<Tag> m_tagPendingDeletion;
    QPointer<QMessageBox> m_confirmation;
};

} // namespace tolvan
