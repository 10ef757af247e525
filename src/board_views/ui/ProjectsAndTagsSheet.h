#pragma once

#include "store/Project.h"
#include "store/Tag.h"

#include <QDialog>
#include <QMessageBox>
#include <QHash>
#include <QPointer>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QMessageBox;
class QPushButton;
class QVBoxLayout;

namespace tolvan {

class BoardModel;
class ColorChoice;
class ProjectRow;
class TagRow;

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

// One project of the sheet: its colour, its name (a double click edits it; Return saves), its card count and a trash
// button. Identified by the project's id, so an edit in progress survives the board's reloads.
class ProjectRow : public QWidget {
    Q_OBJECT
public:
    ProjectRow(const Project& project, qint64 cardCount, QWidget* parent = nullptr);

    const Project& project() const { return m_project; }
    void setProject(const Project& project, qint64 cardCount);
    bool isEditing() const { return m_isEditing; }
    QLineEdit* nameField() const { return m_field; }
    QLabel* nameLabel() const { return m_name; }
    QLabel* countLabel() const { return m_count; }
    ColorChoice* colorChoice() const { return m_color; }
    QPushButton* trashButton() const { return m_trash; }
    // A double click on the name: the field holds the current name.
    void startEditing();
    // Return in the field.
    void commit();

signals:
    void renamed(const Project& project);
    void recolored(const Project& project);
    void deleteRequested(const Project& project);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Project m_project;
    bool m_isEditing = false;
    ColorChoice* m_color;
    QLabel* m_name;
    QLineEdit* m_field;
    QLabel* m_count;
    QPushButton* m_trash;
};

// One tag of the sheet: its colour, its name, "unused" when no card carries it, its card count and a trash button.
class TagRow : public QWidget {
    Q_OBJECT
public:
    TagRow(const Tag& tag, qint64 cardCount, QWidget* parent = nullptr);

    const Tag& tag() const { return m_tag; }
    void setTag(const Tag& tag, qint64 cardCount);
    QLabel* unusedLabel() const { return m_unused; }
    QLabel* countLabel() const { return m_count; }
    ColorChoice* colorChoice() const { return m_color; }
    QPushButton* trashButton() const { return m_trash; }

signals:
    void recolored(const Tag& tag, const QString& color);
    void deleteRequested(const Tag& tag);

private:
    Tag m_tag;
    ColorChoice* m_color;
    QLabel* m_name;
    QLabel* m_unused;
    QLabel* m_count;
    QPushButton* m_trash;
};

} // namespace tolvan
