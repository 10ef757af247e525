/*
 * Shows the board's projects and tags as two lists of rows and sends the user's changes back to
 * the board. Data goes round in one direction: a row's signal or the new-project row posts a task
 * to the board, the board's change signals call refresh(), and refresh() brings the rows in line
 * with the board. Rows are kept by id between refreshes, so an edit in progress is not lost.
 * Posted tasks hold the board through a guarded pointer and do nothing once it is gone.
 */
#include "board_views/ui/ProjectsAndTagsSheet.h"

#include "base/PostedTask.h"
#include "board/BoardModel.h"
#include "board_views/TaxonomySheetRules.h"
#include "board_views/ui/ColorChoice.h"
#include "board_views/ui/ProjectsAndTagsSheetParts.h"
#include "look/ui/ConfirmationDialog.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace tolvan {

ProjectsAndTagsSheet::ProjectsAndTagsSheet(BoardModel* board, std::function<void()> dismiss, QWidget* parent)
    : QDialog(parent)
    , m_board(board)
    , m_dismiss(std::move(dismiss))
    , m_done(new QPushButton(QStringLiteral("Done"), this))
    , m_newColor(new ColorChoice(TaxonomyTexts::firstNewProjectColor, this))
    , m_newName(new TaxonomyNameField(this))
    , m_add(new QPushButton(QStringLiteral("Add"), this))
    , m_projectList(new QVBoxLayout)
    , m_noProjects(nullptr)
    , m_tagList(new QVBoxLayout)
    , m_noTags(nullptr)
    , m_unused(nullptr) {
    // The order matters: the sections create the note and count labels that the members above
    // leave null, and refresh() uses those labels, so it comes last. Without a board the sheet is
    // still built, but both lists stay empty.
    setObjectName(QStringLiteral("projectsAndTagsSheet"));
    setWindowTitle(TaxonomyTexts::title);
    setWindowModality(Qt::WindowModal);
    setFixedSize(460, 520);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addLayout(makeHeader());
    outer->addWidget(new TaxonomyDivider(this));

    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Projects and tags scroll together in this one widget, while the header stays in place above.
    // The final stretch keeps short lists at the top.
    auto* content = new QWidget(scroll);
    auto* sections = new QVBoxLayout(content);
    sections->setContentsMargins(14, 14, 14, 14);
    sections->setSpacing(20);
    sections->addLayout(makeProjectsSection(content));
    sections->addWidget(new TaxonomyDivider(content));
    sections->addLayout(makeTagsSection(content));
    sections->addStretch(1);
    scroll->setWidget(content);
    outer->addWidget(scroll, 1);

    followNewProject();
    if (board) {
        // One change on the board may emit several of these signals. Running refresh() repeatedly
        // is harmless, because it works from the board's current state and reuses the rows.
        for (auto signal : {&BoardModel::projectsChanged, &BoardModel::tagsChanged, &BoardModel::cardsChanged,
                            &BoardModel::tagIDsByCardChanged}) {
            connect(board, signal, this, &ProjectsAndTagsSheet::refresh);
        }
    }
    refresh();
}

// The title and "Done".
QLayout* ProjectsAndTagsSheet::makeHeader() {
    auto* header = new QHBoxLayout;
    header->setContentsMargins(14, 14, 14, 14);
    header->addWidget(taxonomyLabel(TaxonomyTexts::title, 13, QPalette::WindowText, this, QFont::Bold));
    header->addStretch(1);
    m_done->setObjectName(QStringLiteral("done"));
    m_done->setDefault(true);
    connect(m_done, &QPushButton::clicked, this, [this] {
        if (m_dismiss)
            m_dismiss();
    });
    header->addWidget(m_done);
    return header;
}

// The title, the new project's row, the note shown while there are none and the project rows.
QLayout* ProjectsAndTagsSheet::makeProjectsSection(QWidget* content) {
    auto* projects = new QVBoxLayout;
    projects->setSpacing(10);
    projects->addWidget(taxonomyLabel(TaxonomyTexts::projects, 12, QPalette::WindowText, content, QFont::DemiBold));
    auto* newRow = new QHBoxLayout;
    newRow->setSpacing(8);
    m_newColor->setParent(content);
    m_newColor->setObjectName(QStringLiteral("newProjectColor"));
    newRow->addWidget(m_newColor);
    m_newName->setParent(content);
    m_newName->setObjectName(QStringLiteral("newProjectName"));
    m_newName->setPlaceholderText(TaxonomyTexts::newProjectPlaceholder);
    newRow->addWidget(m_newName, 1);
    m_add->setParent(content);
    m_add->setObjectName(QStringLiteral("addProject"));
    // Buttons in a dialog are auto-default unless told otherwise, and would become the default on
    // focus. Turning this off leaves that role with Done.
    m_add->setAutoDefault(false);
    newRow->addWidget(m_add);
    projects->addLayout(newRow);
    m_noProjects = taxonomyLabel(TaxonomyTexts::noProjects, 12, QPalette::PlaceholderText, content);
    m_noProjects->setObjectName(QStringLiteral("noProjects"));
    m_noProjects->setWordWrap(true);
    projects->addWidget(m_noProjects);
    m_projectList->setSpacing(0);
    projects->addLayout(m_projectList);
    return projects;
}

// The title with the count of unused tags, the explanation, the note shown while there are none and the tag rows.
QLayout* ProjectsAndTagsSheet::makeTagsSection(QWidget* content) {
    auto* tags = new QVBoxLayout;
    tags->setSpacing(10);
    auto* tagHeader = new QHBoxLayout;
    tagHeader->addWidget(taxonomyLabel(TaxonomyTexts::tags, 12, QPalette::WindowText, content, QFont::DemiBold));
    tagHeader->addStretch(1);
    m_unused = taxonomyCaption(QString(), content);
    m_unused->setObjectName(QStringLiteral("unusedTags"));
    tagHeader->addWidget(m_unused);
    tags->addLayout(tagHeader);
    QLabel* explanation = taxonomyCaption(TaxonomyTexts::tagsExplanation, content);
    explanation->setWordWrap(true);
    tags->addWidget(explanation);
    m_noTags = taxonomyLabel(TaxonomyTexts::noTags, 12, QPalette::PlaceholderText, content);
    m_noTags->setObjectName(QStringLiteral("noTags"));
    tags->addWidget(m_noTags);
    m_tagList->setSpacing(0);
    tags->addLayout(m_tagList);
    return tags;
}

// "Add" is enabled for a name that can be added, and adds it as Return in the field does.
void ProjectsAndTagsSheet::followNewProject() {
    connect(m_newName, &QLineEdit::textChanged, this,
            [this](const QString& text) { m_add->setEnabled(canAddProject(text)); });
    connect(m_newName, &QLineEdit::returnPressed, this, &ProjectsAndTagsSheet::addProject);
    connect(m_add, &QPushButton::clicked, this, &ProjectsAndTagsSheet::addProject);
    // The picker's own choice is fed back to it as the selection. A project row instead waits for
    // the board, but a project not yet created has no board record to come back from.
    connect(m_newColor, &ColorChoice::chosen, m_newColor, &ColorChoice::setSelection);
    // textChanged reports changes only, so the state for the empty field at the start has to be
    // set by hand.
    m_add->setEnabled(false);
}

// Only asks the owner to dismiss the sheet, as Done does. QDialog::reject() is not called, so the
// dialog does not hide itself.
void ProjectsAndTagsSheet::reject() {
    if (m_dismiss)
        m_dismiss();
}

// Return reaches this whether or not Add is enabled, so the name is judged again here. With no
// usable name, or no board, the field keeps its text.
void ProjectsAndTagsSheet::addProject() {
    const std::optional<ProjectAddition> addition = projectAddition(m_newName->text(), m_newColor->selection());
    if (!addition || !m_board)
        return;
    // The addition already holds its own name and colour, so the row can be made ready for the
    // next project before the board has created this one. The list gets its new row through
    // refresh(), not from here.
    m_newName->clear();
    m_newColor->setSelection(addition->nextColor);
    QPointer<BoardModel> board(m_board);
    postTask(m_board, [board, addition = *addition]() -> QCoro::Task<> {
        if (board)
            co_await board->createProject(addition.name, addition.color);
    });
}

// One confirmation at a time, shared with tag deletion: while m_confirmation is set, further
// requests are ignored.
void ProjectsAndTagsSheet::requestProjectDeletion(const Project& project) {
    if (m_confirmation)
        return;
    m_projectPendingDeletion = project;
    QPointer<BoardModel> board(m_board);
    // The id is copied because the reference points into the row, which a refresh may change or
    // delete while the question is open.
    const QString id = project.id;
    m_confirmation = makeConfirmation(
        this, projectDeletionConfirmation(project), true,
        [this, board, id] {
            postTask(board, [board, id]() -> QCoro::Task<> {
                if (board)
                    co_await board->deleteProject(id);
            });
        },
        [self = QPointer(this)] {
            // The guarded pointer lets this callback arrive after the sheet has been destroyed.
            if (self)
                self->m_projectPendingDeletion.reset();
        });
    // open() returns at once, so the board can go on changing and refreshing the lists behind the
    // question.
    m_confirmation->open();
}

// Works as project deletion does, with a pending value of its own but the same m_confirmation
// guard.
void ProjectsAndTagsSheet::requestTagDeletion(const Tag& tag) {
    if (m_confirmation)
        return;
    m_tagPendingDeletion = tag;
    QPointer<BoardModel> board(m_board);
    const QString id = tag.id;
    m_confirmation = makeConfirmation(
        this, tagDeletionConfirmation(tag), true,
        [board, id] {
            postTask(board, [board, id]() -> QCoro::Task<> {
                if (board)
                    co_await board->deleteTag(id);
            });
        },
        [self = QPointer(this)] {
            if (self)
                self->m_tagPendingDeletion.reset();
        });
    m_confirmation->open();
}

void ProjectsAndTagsSheet::refresh() {
    refreshProjects();
    refreshTags();
}

// Rebuilds the layout in the board's order while reusing row widgets. With rows A, B, C and a
// board that now holds C, A, D, the rows C and A are taken over, D is created and B is left behind
// and deleted. Ids must be unique, since each row can be taken only once.
void ProjectsAndTagsSheet::refreshProjects() {
    if (!m_board)
        return;
    const QHash<QString, qint64> counts = projectCardCounts(m_board->cards());
    QHash<QString, ProjectRow*> kept;
    QList<ProjectRow*> order;
    // Rows of projects still there keep their state; the rest go.
    while (QLayoutItem* item = m_projectList->takeAt(0)) {
        if (item->widget() && !qobject_cast<ProjectRow*>(item->widget()))
            item->widget()->deleteLater(); // a divider
        // Deleting a layout item does not delete its widget, so the rows live on outside the
        // layout until they are added again.
        delete item;
    }
    for (const Project& project : m_board->projects()) {
        // take() also removes the row from the old map, so after the loop that map holds just the
        // rows whose project has gone.
        ProjectRow* row = m_projectRows.take(project.id);
        if (!row) {
            row = new ProjectRow(project, counts.value(project.id), m_noProjects->parentWidget());
            QPointer<BoardModel> board(m_board);
            // Serves both renaming and recolouring, since either signal carries the whole changed
            // project. The project is captured by value, because the signal's reference does not
            // last until the task runs.
            auto update = [board](const Project& changed) {
                postTask(board, [board, changed]() -> QCoro::Task<> {
                    if (board)
                        (void)co_await board->updateProject(changed);
                });
            };
            connect(row, &ProjectRow::renamed, this, update);
            connect(row, &ProjectRow::recolored, this, update);
            connect(row, &ProjectRow::deleteRequested, this, &ProjectsAndTagsSheet::requestProjectDeletion);
        } else {
            // The signals were connected when the row was created; connecting them again here
            // would send each change twice. A project missing from the counts gets 0.
            row->setProject(project, counts.value(project.id));
        }
        kept.insert(project.id, row);
        order.append(row);
        m_projectList->addWidget(row);
        m_projectList->addWidget(new TaxonomyDivider(m_noProjects->parentWidget()));
    }
    // These rows are destroyed at once, not through deleteLater(), so a refresh must not run
    // inside a signal of a row that it removes.
    qDeleteAll(m_projectRows);
    m_projectRows = kept;
    m_projectOrder = order;
    m_noProjects->setVisible(order.isEmpty());
}

// Follows the same steps as refreshProjects(), with the unused count updated first from the same
// card counts that the rows show.
void ProjectsAndTagsSheet::refreshTags() {
    if (!m_board)
        return;
    const QHash<QString, qint64> counts = tagCardCounts(m_board->tagIDsByCard());
    const qint64 unused = unusedTagCount(m_board->tags(), counts);
    m_unused->setText(unusedTagsText(unused));
    m_unused->setVisible(unused > 0);
    QHash<QString, TagRow*> kept;
    QList<TagRow*> order;
    // Only the dividers are thrown away here; the tag rows are still owned by m_tagRows and their
    // parent widget.
    while (QLayoutItem* item = m_tagList->takeAt(0)) {
        if (item->widget() && !qobject_cast<TagRow*>(item->widget()))
            item->widget()->deleteLater();
        delete item;
    }
    for (const Tag& tag : m_board->tags()) {
        TagRow* row = m_tagRows.take(tag.id);
        if (!row) {
            row = new TagRow(tag, counts.value(tag.id), m_noTags->parentWidget());
            QPointer<BoardModel> board(m_board);
            // The board takes a tag's colour by id, so the task carries just those two values
            // instead of a whole tag.
            connect(row, &TagRow::recolored, this, [board](const Tag& changed, const QString& color) {
                const QString id = changed.id;
                postTask(board, [board, color, id]() -> QCoro::Task<> {
                    if (board)
                        co_await board->setTagColor(color, id);
                });
            });
            connect(row, &TagRow::deleteRequested, this, &ProjectsAndTagsSheet::requestTagDeletion);
        } else {
            row->setTag(tag, counts.value(tag.id));
        }
        kept.insert(tag.id, row);
        order.append(row);
        m_tagList->addWidget(row);
        m_tagList->addWidget(new TaxonomyDivider(m_noTags->parentWidget()));
    }
    // What is left in m_tagRows are tags the board no longer has. The map is replaced only after
    // they are deleted, or their pointers would be lost.
    qDeleteAll(m_tagRows);
    m_tagRows = kept;
    m_tagOrder = order;
    m_noTags->setVisible(order.isEmpty());
}

} // namespace tolvan
