/*
 * Holds the state of the new-card sheet and turns it into sentences. Typed text runs through the
 * name rules of NewCardFolder and becomes a plan: a folder name, a package extension or unusable.
 * The two coroutines ask the location settings to check or choose the root and copy the answer
 * into the model. Each setter emits its signal only when the value differs, so a repeated outcome
 * stays silent.
 */
#include "folders/NewCardModel.h"

#include "base/Text.h"
#include "folders/PackageExtensions.h"

namespace tolvan {

NewCardModel::NewCardModel(NewCardLocationSettings* location, QObject* parent)
    : QObject(parent)
    , m_location(location) {
    if (m_location)
        m_rootName = m_location->rootName();
}

void NewCardModel::setTypedName(const QString& name) {
    if (name == m_typedName)
        return;
    m_typedName = name;
    emit typedNameChanged();
    // Done after the new name is stored, so whoever reacts to the cleared problem already sees
    // that name.
    if (m_problem && m_problem->isNameProblem())
        setProblem(std::nullopt);
}

void NewCardModel::setProblem(std::optional<NewCardFolder::Failure> problem) {
    if (problem == m_problem)
        return;
    m_problem = std::move(problem);
    emit problemChanged();
}

void NewCardModel::setRootName(std::optional<QString> name) {
    if (name == m_rootName)
        return;
    m_rootName = std::move(name);
    emit rootNameChanged();
}

void NewCardModel::setPickedRootName(std::optional<QString> name) {
    if (name == m_pickedRootName)
        return;
    m_pickedRootName = std::move(name);
    emit pickedRootNameChanged();
}

NewCardModel::FolderPlan NewCardModel::plannedFolderName() const {
    return plannedFolderName(m_typedName);
}

// Cleaning comes before trimming because a dropped character can uncover a blank: "/ Report" first
// loses the slash, then the blank. Names already taken are not looked at here, so the folder made
// may still get a number.
NewCardModel::FolderPlan NewCardModel::plannedFolderName(const QString& typedName) {
    const std::optional<QString> base = NewCardFolder::trimmedName(NewCardFolder::sanitizedName(typedName));
    if (!base || !NewCardFolder::isUsableName(*base))
        return FolderPlan::unusable();
    const std::optional<QString> candidate = NewCardFolder::candidateName(*base, 1);
    if (!candidate)
        return FolderPlan::unusable();
    // Tested on the candidate rather than the base, since shortening may have changed the end of
    // the name.
    if (const std::optional<QString> extension = NewCardFolder::packageExtension(*candidate))
        return FolderPlan::packageExtension(*extension);
    return FolderPlan::folder(*candidate);
}

QString NewCardModel::problemText(const NewCardFolder::Failure& failure) const {
    return failure.message(plannedFolderName().folderName(), m_pickedRootName ? m_pickedRootName : m_rootName, false);
}

QCoro::Task<> NewCardModel::validateRoot(CancelToken cancel) {
    if (!m_location)
        co_return;
    // The first guard fails when the model is gone or a newer check has begun, the second when the
    // settings are gone; both objects are used again after the await.
    const RequestGuard guard(this, m_validations);
    const RequestGuard location(m_location.data());
    auto validation = m_location->validateRoot();
    const std::optional<NewCardFolder::Failure> failure = co_await std::move(validation);
    if (!guard || !location || cancel.isCancelled())
        co_return;
    if (failure) {
        setProblem(failure);
        // The failure is about the stored root, so its text must no longer name a folder picked
        // earlier.
        setPickedRootName(std::nullopt);
        co_return;
    }
    setRootName(location->rootName());
    // A sound root says nothing about the typed name, so a name problem stays.
    if (m_problem && m_problem->isRootProblem()) {
        setProblem(std::nullopt);
        setPickedRootName(std::nullopt);
    }
}

QCoro::Task<> NewCardModel::chooseAnotherLocation() {
    if (!m_location)
        co_return;
    const RequestGuard guard(this);
    auto choosing = m_location->chooseRoot(std::nullopt);
    const NewCardLocationSettings::RootChoice choice = co_await std::move(choosing);
    if (!guard)
        co_return;
    switch (choice.kind()) {
    case NewCardLocationSettings::RootChoice::Kind::failed:
        setProblem(choice.failure());
        setPickedRootName(choice.pickedName());
        break;
    // Cancelling leaves an earlier problem and the picked name as they were.
    case NewCardLocationSettings::RootChoice::Kind::cancelled:
        break;
    // The root's name is not set here; validateRoot does that, and the sheet runs it when the
    // bookmark changes.
    case NewCardLocationSettings::RootChoice::Kind::chosen:
        setProblem(std::nullopt);
        setPickedRootName(std::nullopt);
        break;
    }
}

QString NewCardModel::previewText(const std::optional<QString>& plannedName, const std::optional<QString>& rootName) {
    const QString root = rootName ? text::quotedName(*rootName) : QStringLiteral("that folder");
    if (plannedName)
        return QStringLiteral("Creates the folder ") + text::quotedName(*plannedName) + QStringLiteral(" in ") + root +
               u'.';
    return QStringLiteral("Creates a new folder in ") + root + u'.';
}

std::optional<QString> NewCardModel::nameProblemText(const FolderPlan& plan) {
    switch (plan.kind()) {
    case FolderPlan::Kind::folder:
        return std::nullopt;
    case FolderPlan::Kind::packageExtension:
        return PackageExtensions::warning(plan.value());
    case FolderPlan::Kind::unusable:
        return NewCardFolder::unusableNameText();
    }
    return std::nullopt;
}

} // namespace tolvan
