#pragma once

#include "base/CancelToken.h"
#include "base/RequestGuard.h"
#include "folders/NewCardFolder.h"
#include "folders/NewCardLocationSettings.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>

#include <optional>

namespace tolvan {

// The model behind the new-card sheet: the name the user types, the folder name it will become, the root folder's
// name and the problem that stopped the last attempt, with every sentence the sheet shows about it. Lives on the
// main thread from the start of a new card until the sheet closes.
class NewCardModel final : public QObject {
    Q_OBJECT

public:
    // What the typed name would become.
    class FolderPlan {
    public:
        enum class Kind { folder, packageExtension, unusable };
        static FolderPlan folder(QString name) { return FolderPlan(Kind::folder, std::move(name)); }
        static FolderPlan packageExtension(QString extension) {
            return FolderPlan(Kind::packageExtension, std::move(extension));
        }
        static FolderPlan unusable() { return FolderPlan(Kind::unusable, QString()); }

        Kind kind() const { return m_kind; }
        // The folder name of a folder plan, the extension (without the dot) of a packageExtension plan.
        const QString& value() const { return m_value; }
        // The folder name, for a folder plan only.
        std::optional<QString> folderName() const {
            return m_kind == Kind::folder ? std::optional<QString>(m_value) : std::nullopt;
        }
        bool operator==(const FolderPlan&) const = default;

    private:
        FolderPlan(Kind kind, QString value)
            : m_kind(kind)
            , m_value(std::move(value)) {}
        Kind m_kind;
        QString m_value;
    };

    // A new model: nothing typed, no problem, and the root's name read from the location settings.
    explicit NewCardModel(NewCardLocationSettings* location, QObject* parent = nullptr);

    NewCardLocationSettings* location() const { return m_location; }

    const QString& typedName() const { return m_typedName; }
    // A changed name clears a problem about the name; a problem about the root stays.
    void setTypedName(const QString& name);

    const std::optional<NewCardFolder::Failure>& problem() const { return m_problem; }
    void setProblem(std::optional<NewCardFolder::Failure> problem);

    const std::optional<QString>& rootName() const { return m_rootName; }
    void setRootName(std::optional<QString> name);

    // The name of a picked folder that was refused as root; used in place of rootName in problem texts.
    const std::optional<QString>& pickedRootName() const { return m_pickedRootName; }
    void setPickedRootName(std::optional<QString> name);

    // The folder name a creation would try first, or why there is none; the same steps as the start of
    // NewCardFolder::create.
    FolderPlan plannedFolderName() const;
    static FolderPlan plannedFolderName(const QString& typedName);

    // The sheet's text for a failure: the planned folder name, the picked or current root name, no Settings
    // pointer.
    QString problemText(const NewCardFolder::Failure& failure) const;

    // Checks the root and updates the model; a check that was cancelled, or that a newer check replaced, changes
    // nothing. The sheet runs it when it is shown and whenever the root bookmark changes.
    QCoro::Task<> validateRoot(CancelToken cancel = CancelToken());

    // Lets the user pick another root and updates the model.
    QCoro::Task<> chooseAnotherLocation();

    // The caption under the name field.
    static QString previewText(const std::optional<QString>& plannedName, const std::optional<QString>& rootName);
    // The text of a name that cannot be used; nothing for a usable one.
    static std::optional<QString> nameProblemText(const FolderPlan& plan);

signals:
    void typedNameChanged();
    void problemChanged();
    void rootNameChanged();
    void pickedRootNameChanged();

private:
    QPointer<NewCardLocationSettings> m_location;
    QString m_typedName;
    std::optional<NewCardFolder::Failure> m_problem;
    std::optional<QString> m_rootName;
    std::optional<QString> m_pickedRootName;
    RequestGeneration m_validations;
};

} // namespace tolvan
