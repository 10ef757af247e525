#pragma once

#include "board_views/DialogTexts.h"
#include "store/Card.h"
#include "store/Project.h"
#include "store/Tag.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <optional>

namespace tolvan {

// The rules of the projects-and-tags sheet, apart from its widgets. Counts are read from the board each time the
// sheet is drawn; archived cards count.

// Cards per project id, from every card's project.
QHash<QString, qint64> projectCardCounts(const QList<Card>& cards);
// Cards per tag id, from every card's tag set.
QHash<QString, qint64> tagCardCounts(const QHash<QString, QSet<QString>>& tagIDsByCard);
// The tags no card carries.
qint64 unusedTagCount(const QList<Tag>& tags, const QHash<QString, qint64>& tagCounts);

// "Add" is enabled while the name holds more than blanks (spaces and tabs; line breaks count as text here).
bool canAddProject(const QString& typedName);

// The add action: the name trimmed of white space and line breaks (none left: nothing happens), the colour the
// project gets, and the colour the new-project control shows next.
struct ProjectAddition {
    QString name;
    QString color;
    QString nextColor;
    bool operator==(const ProjectAddition&) const = default;
};
std::optional<ProjectAddition> projectAddition(const QString& typedName, const QString& color);

// Committing a rename: the draft trimmed of white space and line breaks; none (keep the name) when nothing is left.
// A name equal to the current one is still saved.
std::optional<QString> committedRename(const QString& draftName);

// One item of a colour menu: a palette slot by name, marked when its light colour is exactly the selection (case
// included).
struct ColorChoiceItem {
    QString name;
    QString light;
    QString symbol; // "largecircle.fill.circle" when marked, else "circle.fill"
    bool isMarked = false;
    bool operator==(const ColorChoiceItem&) const = default;
};
QList<ColorChoiceItem> colorChoiceItems(const QString& selection);

// "3 card(s)", also for 1 and 0.
QString cardCountHelp(qint64 count);
// "2 unused".
QString unusedTagsText(qint64 count);

ConfirmationTexts projectDeletionConfirmation(const Project& project);
ConfirmationTexts tagDeletionConfirmation(const Tag& tag);

namespace TaxonomyTexts {
inline const QString title = QStringLiteral("Projects & Tags");
inline const QString projects = QStringLiteral("Projects");
inline const QString tags = QStringLiteral("Tags");
inline const QString newProjectPlaceholder = QStringLiteral("New project name");
inline const QString noProjects = QStringLiteral(
    "No projects yet. A card can belong to one project, which is what groups the swimlanes and the analytics chart.");
inline const QString tagsExplanation = QStringLiteral(
    "Tags are made on a card: select one, then use “Add a tag” in the panel on the right. This is where they are "
    "recolored, counted and deleted — click the swatch to change a color, or right-click the tag on a card.");
inline const QString noTags = QStringLiteral("No tags yet.");
inline const QString unused = QStringLiteral("unused");
inline const QString changeColor = QStringLiteral("Change color");
inline const QString firstNewProjectColor = QStringLiteral("#2A78D6");
} // namespace TaxonomyTexts

} // namespace tolvan
