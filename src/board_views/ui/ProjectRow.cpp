/*
 * Shows one project and turns the user's edits into signals that carry a changed copy of it. The
 * row does not change its own project: the new name or colour is stored only when the owner calls
 * setProject() with it. The name label and the edit field share one place in the layout, and one
 * of them is hidden at a time.
 */
#include "board_views/ui/ProjectRow.h"

#include "board_views/TaxonomySheetRules.h"
#include "board_views/ui/ColorChoice.h"
#include "board_views/ui/ProjectsAndTagsSheetParts.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>

namespace tolvan {

ProjectRow::ProjectRow(const Project& project, qint64 cardCount, QWidget* parent)
    : QWidget(parent)
    , m_project(project)
    , m_color(new ColorChoice(project.color, this))
    , m_name(new QLabel(this))
    , m_field(new TaxonomyNameField(this))
    , m_count(taxonomyCaption(QString(), this))
    , m_trash(new TrashButton(this)) {
    setObjectName(QStringLiteral("projectRow"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 3, 0, 3);
    row->setSpacing(8);
    row->addWidget(m_color);
    row->addWidget(m_name, 1);
    row->addWidget(m_field, 1);
    row->addWidget(m_count);
    row->addWidget(m_trash);
    m_name->setTextFormat(Qt::PlainText);
    m_field->setPlaceholderText(QStringLiteral("Name"));
    m_field->setObjectName(QStringLiteral("projectName"));
    m_field->hide();
    m_name->installEventFilter(this);
    m_name->setToolTip(QString());
    connect(m_field, &QLineEdit::returnPressed, this, &ProjectRow::commit);
    // Only the colour of the copy differs. The local variable hides the signal of the same name,
    // hence the this-> in the emit.
    connect(m_color, &ColorChoice::chosen, this, [this](const QString& color) {
        Project recolored = m_project;
        recolored.color = color;
        emit this->recolored(recolored);
    });
    connect(m_trash, &QPushButton::clicked, this, [this] { emit deleteRequested(m_project); });
    setProject(project, cardCount);
}

// Leaves the edit field alone, so a reload in the middle of an edit updates the label behind it
// but not what the user has typed.
void ProjectRow::setProject(const Project& project, qint64 cardCount) {
    m_project = project;
    m_name->setText(project.name);
    m_color->setSelection(project.color);
    m_count->setText(QString::number(cardCount));
    m_count->setToolTip(cardCountHelp(cardCount));
}

void ProjectRow::startEditing() {
    m_field->setText(m_project.name);
    m_isEditing = true;
    m_name->hide();
    m_field->show();
}

// Editing ends even when committedRename() yields no name; the label then returns with the old
// one.
void ProjectRow::commit() {
    if (!m_isEditing)
        return;
    if (const std::optional<QString> name = committedRename(m_field->text())) {
        // The copy is taken now, not when editing began, so a colour that arrived meanwhile is
        // kept.
        Project renamed = m_project;
        renamed.name = *name;
        // The row is still used after this emit, so a connected handler must not delete it
        // directly.
        emit this->renamed(renamed);
    }
    m_isEditing = false;
    m_field->hide();
    m_name->show();
}

// QLabel has no double-click signal, so the row watches the label's events. The double click is
// consumed here and other events go on as usual.
bool ProjectRow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_name && event->type() == QEvent::MouseButtonDblClick) {
        startEditing();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace tolvan
