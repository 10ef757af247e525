/*
 * Turns task values into the strings, menu actions and copy mark of the task cards, keeping no
 * state between calls. A folder name is walked by whole characters: the helpers in the unnamed
 * namespace measure and classify each one, so taskTitle moves by character rather than by UTF-16
 * unit. Results that may have nothing to show are empty optionals, and summary builds on stepCount
 * so that both word the steps alike.
 */
#include "card_detail/TaskCardText.h"

#include "base/Text.h"
#include "folders/TaskFolderNumber.h"

#include <unicode/uchar.h>

#include <algorithm>

namespace tolvan {

namespace {

// The i + 1 bound keeps a high surrogate at the very end from reading past the string; an unpaired
// surrogate comes back as its own value. Needs i < s.size().
char32_t scalarAt(const QString& s, qsizetype i) {
    const char16_t unit = s[i].unicode();
    if (QChar::isHighSurrogate(unit) && i + 1 < s.size() && QChar::isLowSurrogate(s[i + 1].unicode()))
        return QChar::surrogateToUcs4(unit, s[i + 1].unicode());
    return unit;
}

// The length in UTF-16 units of the whole character that starts at i.
qsizetype characterLength(const QString& s, qsizetype i) {
    return text::characterEnd(s, i) - i;
}

// A separator skipped after the number: "-", "_", "." standing alone, or any white space (line breaks included).
bool isSeparator(const QString& s, qsizetype i, qsizetype length) {
    const char32_t c = scalarAt(s, i);
    if (u_isUWhiteSpace(static_cast<UChar32>(c)))
        return true;
    // A hyphen with a combining mark is a longer character and stays in the title; scalarAt alone
    // would see just the hyphen.
    return length == 1 && (c == u'-' || c == u'_' || c == u'.');
}

} // namespace

QString TaskCardText::title(const Action& action) {
    switch (action.kind) {
    case Action::Kind::setStatus:
        // The qualified name is needed: inside the class, title(const Action&) hides the namespace
        // function for statuses.
        return QStringLiteral("Mark as ") + tolvan::title(action.status);
    case Action::Kind::copyBriefing:
        return QStringLiteral("Copy Briefing");
    case Action::Kind::openFolder:
        return QStringLiteral("Open Folder");
    case Action::Kind::openBriefing:
        return QStringLiteral("Open Briefing");
    case Action::Kind::revealInFinder:
        return QStringLiteral("Show in File Manager");
    }
    return {};
}

QString TaskCardText::taskTitle(const QString& folderName) {
    // For "03-write-report" start goes from 2 to 3, past the hyphen; the second loop then copies
    // the rest with its inner hyphen as a blank.
    qsizetype start = TaskFolderNumber::leadingDigitLength(folderName);
    while (start < folderName.size()) {
        const qsizetype length = characterLength(folderName, start);
        if (!isSeparator(folderName, start, length))
            break;
        start += length;
    }
    QString rest;
    rest.reserve(folderName.size() - start);
    for (qsizetype i = start; i < folderName.size();) {
        const qsizetype length = characterLength(folderName, i);
        if (length == 1 && folderName[i] == u'-')
            rest.append(u' ');
        else
            rest.append(QStringView(folderName).mid(i, length));
        i += length;
    }
    // Trimming follows the replacement, since a closing hyphen has become a blank by now. A name
    // such as "03-" leaves nothing and is shown whole.
    const QString trimmed = text::trimmedHorizontal(rest);
    return trimmed.isEmpty() ? folderName : trimmed;
}

QString TaskCardText::widestNumber(const QList<CardTask>& tasks) {
    // Starting at 2 sets the minimum: no tasks, or only task 7, give "00", while a task 120 gives
    // "000".
    qsizetype widest = 2;
    for (const CardTask& task : tasks)
        widest = std::max(widest, QString::number(task.number).size());
    return QString(widest, u'0');
}

std::optional<QString> TaskCardText::stepCount(const std::optional<CardTask::Steps>& steps) {
    if (!steps || steps->total < 1)
        return std::nullopt;
    return QString::number(steps->done) + QStringLiteral(" of ") + QString::number(steps->total) +
           (steps->total == 1 ? QStringLiteral(" step") : QStringLiteral(" steps"));
}

std::optional<QString> TaskCardText::completionSummary(const QList<CardTask>& tasks) {
    if (tasks.isEmpty())
        return std::nullopt;
    const auto complete = std::count_if(tasks.begin(), tasks.end(),
                                        [](const CardTask& task) { return task.status == CardStatus::complete; });
    if (complete == 0)
        return QString::number(tasks.size());
    return QString::number(tasks.size()) + QStringLiteral(" \u00B7 ") + QString::number(complete) +
           QStringLiteral(" complete");
}

QString TaskCardText::summary(const CardTask& task) {
    const QString status = tolvan::title(task.status);
    if (const std::optional<QString> steps = stepCount(task.steps))
        return status + QStringLiteral(", ") + *steps;
    return status;
}

QList<TaskCardText::Action> TaskCardText::actions(bool isEditable) {
    QList<Action> result;
    if (isEditable) {
        for (CardStatus status : allCardStatuses())
            result.append(Action::setStatus(status));
    }
    result << Action::copyBriefing() << Action::openFolder() << Action::openBriefing() << Action::revealInFinder();
    return result;
}

bool TaskCardText::showsCopiedMark(const std::optional<TaskBriefingCopied>& copied, const QUrl& taskURL,
                                   const QString& cardID) {
    // copiedAt is not looked at, so the mark lasts until the caller passes no copy or another one.
    // The task is compared by local path, the form taskID holds.
    return copied && copied->cardID == cardID && copied->taskID == taskURL.toLocalFile();
}

} // namespace tolvan
