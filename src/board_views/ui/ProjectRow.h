#pragma once

#include "store/Project.h"

#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;

namespace tolvan {

class ColorChoice;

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

} // namespace tolvan
