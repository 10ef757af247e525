#pragma once

#include "folders/FolderIdentity.h"
#include "services/RelocationPlan.h"

#include <QHash>

namespace tolvan {

// The relocation environment of one card's folder: it lists the folder, tells whether a source already lies inside
// it and gathers the facts of each source. Made for one run (it remembers the destination's resolved path and
// identity, and those of the sources' folders, for the length of that run); plain synchronous file-system reads,
// from any one thread at a time.
class BoardRelocationEnvironment final : public RelocationEnvironment {
public:
    explicit BoardRelocationEnvironment(QUrl destination);

    const QUrl& destination() const { return m_destination; }

    // What is known about the source; never fails (whatever cannot be read counts as its safe default).
    SourceFacts facts(const QUrl& source) const;

    // Throws FileSystemError when the folder cannot be listed.
    QStringList destinationNames() const override;
    void addDestinationKeys(RelocationNameKeys& keys) const override;
    // Never throws: an identity that cannot be read sends it to the path test.
    bool isInsideDestination(const QUrl& source) const override;

    // The plan for the facts of every source, in the user's order.
    static RelocationPlan plan(const QList<SourceFacts>& facts, RelocationMode mode,
                               const RelocationEnvironment& environment);
    // The decision for one source; extends the taken set of name keys when it relocates.
    static RelocationDecision decide(const SourceFacts& facts, RelocationMode mode,
                                     const RelocationEnvironment& environment, RelocationNameKeys& takenKeys);

    // Entries below a package that the scan examines at most; one more counts as holding both kinds of item.
    static constexpr int packageScanLimit = 5000;

private:
    struct Folder {
        QString comparisonPath;
        std::optional<FolderIdentity> identity;
    };
    const Folder& sourceFolder(const QString& parentPath) const;
    // Whether the comparison path starts with the destination's prefix, case aside.
    bool hasDestinationPrefix(const QString& comparison) const;

    // The folder of the last source asked about (its path as given, cleaned) and whether its items lie inside.
    struct LastSourceFolder {
        QString path;
        bool holdsDestination = false;
    };

    QUrl m_destination;
    mutable std::optional<Folder> m_destinationFolder;
    mutable QString m_destinationPrefix; // its comparison path lower-cased, ending in "/"
    mutable QHash<QString, Folder> m_sourceFolders;
    mutable std::optional<LastSourceFolder> m_lastSourceFolder;
};

} // namespace tolvan
