#include "board_views/ui/ProjectsAndTagsSheet.h"

#include "base/PostedTask.h"
#include "board/BoardModel.h"
#include "board_views/TaxonomySheetRules.h"
#include "board_views/ui/ColorChoice.h"
#include "look/ui/ConfirmationDialog.h"
#include "look/ui/ThemedLabel.h"
#include "platform/SizeScale.h"
#include "platform/symbols/SymbolImage.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace tolvan {
namespace {

// A name field whose Return does the field's own action and stops there: the sheet's default button never sees it.
class NameField : public QLineEdit {
public:
    using QLineEdit::QLineEdit;

protected:
    void keyPressEvent(QKeyEvent* event) override {
        QLineEdit::keyPressEvent(event);
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
            event->accept();
    }
};

// A hairline between rows and sections, in the text colour faded for the current look.
class Divider : public QWidget {
public:
    explicit Divider(QWidget* parent)
        : QWidget(parent) {
        setFixedHeight(1);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        QColor line = palette().color(QPalette::WindowText);
        line.setAlphaF(0.12f);
        painter.fillRect(rect(), line);
    }
};

QWidget* divider(QWidget* parent) {
    return new Divider(parent);
}

QLabel* styledLabel(const QString& text, int pixelSize, QPalette::ColorRole role, QWidget* parent,
                    QFont::Weight weight = QFont::Normal) {
    auto* label = new QLabel(text, parent);
    QFont font = label->font();
    font = scaledFont(font, pixelSize);
    font.setWeight(weight);
    label->setFont(font);
    label->setForegroundRole(role);
    return label;
}

// The caption texts in the secondary and tertiary styles, recoloured with the look.
QLabel* caption(const QString& text, QWidget* parent, DynamicColor color = ThemeColor::secondaryText) {
    auto* label = new ThemedLabel(text, color, parent);
    QFont font = label->font();
    font = scaledFont(font, 11);
    label->setFont(font);
    return label;
}

// A button without chrome showing the "trash" symbol in the text colour of the current look.
class TrashButton : public QPushButton {
public:
    explicit TrashButton(QWidget* parent)
        : QPushButton(parent) {
        setObjectName(QStringLiteral("trash"));
        setAccessibleName(QStringLiteral("Delete"));
        setAutoDefault(false);
        setFlat(true);
        setCursor(Qt::PointingHandCursor);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }
    QSize sizeHint() const override { return QSize(18, 18); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        QColor color = palette().color(QPalette::PlaceholderText);
        if (isDown())
            color = palette().color(QPalette::WindowText);
        painter.drawPixmap(QPoint((width() - 13) / 2, (height() - 13) / 2),
                           symbolPixmap(QStringLiteral("trash"), 13, color, devicePixelRatioF()));
    }
};

void setCount(QLabel* label, qint64 count) {
    label->setText(QString::number(count));
}

} // namespace

// ---- Project row.

ProjectRow::ProjectRow(const Project& project, qint64 cardCount, QWidget* parent)
    : QWidget(parent)
    , m_project(project)
    , m_color(new ColorChoice(project.color, this))
    , m_name(new QLabel(this))
    , m_field(new NameField(this))
    , m_count(caption(QString(), this))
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
    connect(m_color, &ColorChoice::chosen, this, [this](const QString& color) {
        Project recolored = m_project;
        recolored.color = color;
        emit this->recolored(recolored);
    });
    connect(m_trash, &QPushButton::clicked, this, [this] { emit deleteRequested(m_project); });
    setProject(project, cardCount);
}

void ProjectRow::setProject(const Project& project, qint64 cardCount) {
    m_project = project;
    m_name->setText(project.name);
    m_color->setSelection(project.color);
    setCount(m_count, cardCount);
    m_count->setToolTip(cardCountHelp(cardCount));
}

void ProjectRow::startEditing() {
    m_field->setText(m_project.name);
    m_isEditing = true;
    m_name->hide();
    m_field->show();
}

void ProjectRow::commit() {
    if (!m_isEditing)
        return;
    if (const std::optional<QString> name = committedRename(m_field->text())) {
        Project renamed = m_project;
        renamed.name = *name;
        emit this->renamed(renamed);
    }
    m_isEditing = false;
    m_field->hide();
    m_name->show();
}

bool ProjectRow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_name && event->type() == QEvent::MouseButtonDblClick) {
        startEditing();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// ---- Tag row.

TagRow::TagRow(const Tag& tag, qint64 cardCount, QWidget* parent)
    : QWidget(parent)
    , m_tag(tag)
    , m_color(new ColorChoice(tag.color, this))
    , m_name(new QLabel(this))
    , m_unused(caption(TaxonomyTexts::unused, this, ThemeColor::faintText))
    , m_count(caption(QString(), this))
    , m_trash(new TrashButton(this)) {
    setObjectName(QStringLiteral("tagRow"));
    m_name->setTextFormat(Qt::PlainText);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 3, 0, 3);
    row->addWidget(m_color);
    row->addWidget(m_name);
    row->addWidget(m_unused);
    row->addStretch(1);
    row->addWidget(m_count);
    row->addWidget(m_trash);
    connect(m_color, &ColorChoice::chosen, this, [this](const QString& color) { emit recolored(m_tag, color); });
    connect(m_trash, &QPushButton::clicked, this, [this] { emit deleteRequested(m_tag); });
    setTag(tag, cardCount);
}

void TagRow::setTag(const Tag& tag, qint64 cardCount) {
    m_tag = tag;
    m_name->setText(tag.name);
    m_color->setSelection(tag.color);
    m_unused->setVisible(cardCount == 0);
    setCount(m_count, cardCount);
}

// ---- The sheet.

ProjectsAndTagsSheet::ProjectsAndTagsSheet(BoardModel* board, std::function<void()> dismiss, QWidget* parent)
    : QDialog(parent)
    , m_board(board)
    , m_dismiss(std::move(dismiss))
    , m_done(new QPushButton(QStringLiteral("Done"), this))
    , m_newColor(new ColorChoice(TaxonomyTexts::firstNewProjectColor, this))
    , m_newName(new NameField(this))
    , m_add(new QPushButton(QStringLiteral("Add"), this))
    , m_projectList(new QVBoxLayout)
    , m_noProjects(nullptr)
    , m_tagList(new QVBoxLayout)
    , m_noTags(nullptr)
    , m_unused(nullptr) {
    setObjectName(QStringLiteral("projectsAndTagsSheet"));
    setWindowTitle(TaxonomyTexts::title);
    setWindowModality(Qt::WindowModal);
    setFixedSize(460, 520);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    auto* header = new QHBoxLayout;
    header->setContentsMargins(14, 14, 14, 14);
    header->addWidget(styledLabel(TaxonomyTexts::title, 13, QPalette::WindowText, this, QFont::Bold));
    header->addStretch(1);
    m_done->setObjectName(QStringLiteral("done"));
    m_done->setDefault(true);
    connect(m_done, &QPushButton::clicked, this, [this] {
        if (m_dismiss)
            m_dismiss();
    });
    header->addWidget(m_done);
    outer->addLayout(header);
    outer->addWidget(divider(this));

    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    auto* content = new QWidget(scroll);
    auto* sections = new QVBoxLayout(content);
    sections->setContentsMargins(14, 14, 14, 14);
    sections->setSpacing(20);

    // Projects.
    auto* projects = new QVBoxLayout;
    projects->setSpacing(10);
    projects->addWidget(styledLabel(TaxonomyTexts::projects, 12, QPalette::WindowText, content, QFont::DemiBold));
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
    m_add->setAutoDefault(false);
    newRow->addWidget(m_add);
    projects->addLayout(newRow);
    m_noProjects = styledLabel(TaxonomyTexts::noProjects, 12, QPalette::PlaceholderText, content);
    m_noProjects->setObjectName(QStringLiteral("noProjects"));
    m_noProjects->setWordWrap(true);
    projects->addWidget(m_noProjects);
    m_projectList->setSpacing(0);
    projects->addLayout(m_projectList);
    sections->addLayout(projects);
    sections->addWidget(divider(content));

    // Tags.
    auto* tags = new QVBoxLayout;
    tags->setSpacing(10);
    auto* tagHeader = new QHBoxLayout;
    tagHeader->addWidget(styledLabel(TaxonomyTexts::tags, 12, QPalette::WindowText, content, QFont::DemiBold));
    tagHeader->addStretch(1);
    m_unused = caption(QString(), content);
    m_unused->setObjectName(QStringLiteral("unusedTags"));
    tagHeader->addWidget(m_unused);
    tags->addLayout(tagHeader);
    QLabel* explanation = caption(TaxonomyTexts::tagsExplanation, content);
    explanation->setWordWrap(true);
    tags->addWidget(explanation);
    m_noTags = styledLabel(TaxonomyTexts::noTags, 12, QPalette::PlaceholderText, content);
    m_noTags->setObjectName(QStringLiteral("noTags"));
    tags->addWidget(m_noTags);
    m_tagList->setSpacing(0);
    tags->addLayout(m_tagList);
    sections->addLayout(tags);
    sections->addStretch(1);
    scroll->setWidget(content);
    outer->addWidget(scroll, 1);

    connect(m_newName, &QLineEdit::textChanged, this,
            [this](const QString& text) { m_add->setEnabled(canAddProject(text)); });
    connect(m_newName, &QLineEdit::returnPressed, this, &ProjectsAndTagsSheet::addProject);
    connect(m_add, &QPushButton::clicked, this, &ProjectsAndTagsSheet::addProject);
    connect(m_newColor, &ColorChoice::chosen, m_newColor, &ColorChoice::setSelection);
    m_add->setEnabled(false);
    if (board) {
        for (auto signal : {&BoardModel::projectsChanged, &BoardModel::tagsChanged, &BoardModel::cardsChanged,
                            &BoardModel::tagIDsByCardChanged}) {
            connect(board, signal, this, &ProjectsAndTagsSheet::refresh);
        }
    }
    refresh();
}

void ProjectsAndTagsSheet::reject() {
    if (m_dismiss)
        m_dismiss();
}

void ProjectsAndTagsSheet::addProject() {
    const std::optional<ProjectAddition> addition = projectAddition(m_newName->text(), m_newColor->selection());
    if (!addition || !m_board)
        return;
    m_newName->clear();
    m_newColor->setSelection(addition->nextColor);
    QPointer<BoardModel> board(m_board);
    postTask(m_board, [board, addition = *addition]() -> QCoro::Task<> {
        if (board)
            co_await board->createProject(addition.name, addition.color);
    });
}

void ProjectsAndTagsSheet::requestProjectDeletion(const Project& project) {
    if (m_confirmation)
        return;
    m_projectPendingDeletion = project;
    QPointer<BoardModel> board(m_board);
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
            if (self)
                self->m_projectPendingDeletion.reset();
        });
    m_confirmation->open();
}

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
        delete item;
    }
    for (const Project& project : m_board->projects()) {
        ProjectRow* row = m_projectRows.take(project.id);
        if (!row) {
            row = new ProjectRow(project, counts.value(project.id), m_noProjects->parentWidget());
            QPointer<BoardModel> board(m_board);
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
            row->setProject(project, counts.value(project.id));
        }
        kept.insert(project.id, row);
        order.append(row);
        m_projectList->addWidget(row);
        m_projectList->addWidget(divider(m_noProjects->parentWidget()));
    }
    qDeleteAll(m_projectRows);
    m_projectRows = kept;
    m_projectOrder = order;
    m_noProjects->setVisible(order.isEmpty());
}

void ProjectsAndTagsSheet::refreshTags() {
    if (!m_board)
        return;
    const QHash<QString, qint64> counts = tagCardCounts(m_board->tagIDsByCard());
    const qint64 unused = unusedTagCount(m_board->tags(), counts);
    m_unused->setText(unusedTagsText(unused));
    m_unused->setVisible(unused > 0);
    QHash<QString, TagRow*> kept;
    QList<TagRow*> order;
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
        m_tagList->addWidget(divider(m_noTags->parentWidget()));
    }
    qDeleteAll(m_tagRows);
    m_tagRows = kept;
    m_tagOrder = order;
    m_noTags->setVisible(order.isEmpty());
}

} // namespace tolvan
