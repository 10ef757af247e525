#pragma once

#include <QList>
#include <QUrl>

#include <cstdint>
#include <functional>
#include <optional>

namespace tolvan {

class Trash;

// What tells that a source is still the very file, unchanged, that was copied: its device and inode, and its size
// and modification and change times, read from its open descriptor.
struct SourceIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t size = 0;
    std::int64_t modifiedSeconds = 0;
    std::int64_t modifiedNanoseconds = 0;
    std::int64_t changedSeconds = 0;
    std::int64_t changedNanoseconds = 0;
    bool operator==(const SourceIdentity&) const = default;
};

// Every piece of file work the relocation runner does, so that tests can record and fail it. Each operation throws
// its error (a RelocationError, or another DescribedError of a layer underneath).
class RelocationFileOperations {
public:
    using Action = std::function<void(const QUrl& coordinated)>;

    virtual ~RelocationFileOperations() = default;

    // Brings a cloud item up to date; fails when it is not current in time.
    virtual void downloadIfNeeded(const QUrl& item) = 0;
    // The size in bytes: a file's own, a package's regular files added up (links not followed).
    virtual std::int64_t byteSize(const QUrl& item) = 0;
    // Runs the action with the item's URL while others that coordinate are kept from writing (reading) or from
    // using it at all (deletion); rethrows the action's error.
    virtual void coordinatedRead(const QUrl& item, const Action& action) = 0;
    virtual void coordinatedDeletion(const QUrl& item, const Action& action) = 0;
    // Copies a file or a package to a new item; fails when anything is at the target, and with SourceChanged when
    // the source (or a file inside the package) was not the same unchanged file before and after its bytes were
    // read. Answers the identity of the source as it was copied.
    virtual SourceIdentity copyItem(const QUrl& from, const QUrl& to) = 0;
    // Renames; fails, replacing nothing, when anything is at the target.
    virtual void moveItem(const QUrl& from, const QUrl& to) = 0;
    // Puts the item in the Trash when it is still the one copied (else fails with SourceReplaced and leaves it);
    // its URL there when the system reports one.
    virtual std::optional<QUrl> trashItem(const QUrl& item, const SourceIdentity& copied) = 0;
    // Removes a staging entry with everything in it; refuses a name that is not a staging entry's. An entry (or a
    // folder) that is not there is no failure: nothing is left.
    virtual void removeStagingEntry(const QUrl& item) = 0;
    // The staging entries directly inside the folder that are more than two minutes old: only names of the exact
    // form this runner makes (the prefix and an upper-case UUID).
    virtual QList<QUrl> staleStagingEntries(const QUrl& folder) = 0;
};

// The file work on this system: plain system calls that never follow a link they did not plan for. Coordination
// runs the action directly (nothing coordinates file access here); there are no cloud items. From any thread.
class SystemRelocationFileOperations final : public RelocationFileOperations {
public:
    SystemRelocationFileOperations();
    // With the trash to use instead of the system's.
    explicit SystemRelocationFileOperations(Trash& trash);

    void downloadIfNeeded(const QUrl& item) override;
    std::int64_t byteSize(const QUrl& item) override;
    void coordinatedRead(const QUrl& item, const Action& action) override;
    void coordinatedDeletion(const QUrl& item, const Action& action) override;
    SourceIdentity copyItem(const QUrl& from, const QUrl& to) override;
    void moveItem(const QUrl& from, const QUrl& to) override;
    std::optional<QUrl> trashItem(const QUrl& item, const SourceIdentity& copied) override;
    void removeStagingEntry(const QUrl& item) override;
    QList<QUrl> staleStagingEntries(const QUrl& folder) override;

private:
    Trash& m_trash;
};

// The prefix of every staging entry's name; a UUID in its upper-case text form follows it.
inline constexpr char16_t relocationStagingPrefix[] = u".tolvan-staging-";

// Whether the name is a staging entry's: the prefix followed by exactly an upper-case UUID (8-4-4-4-12 digits).
bool isRelocationStagingName(QStringView name);

} // namespace tolvan
