#pragma once

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>
#include <variant>
#include <vector>

namespace tolvan {

// Whether the source items stay (copy) or go to the Trash once their copies are verified (move).
enum class RelocationMode { copy, move };

// What is known about one source item before anything is touched.
struct SourceFacts {
    QUrl url;
    bool isReadable = false;
    bool isSystemOwned = false;
    bool isSymbolicLink = false;
    bool isAliasFile = false;
    bool isRegularFile = false;
    bool isDirectory = false;
    bool isPackage = false;
    bool isApplication = false;
    bool isImmutable = false;
    bool isDataless = false;
    // A package holding a locked item, or whose contents cannot all be examined.
    bool containsImmutableDescendant = false;
    // A package holding an item not fully downloaded, or whose contents cannot all be examined.
    bool containsDatalessDescendant = false;

    bool operator==(const SourceFacts&) const = default;
};

// Why an item is not relocated; the order is the order of the stored raw values' table.
enum class RelocationRefusal {
    unreadable,
    systemOwned,
    plainFolder,
    application,
    symbolicLink,
    finderAlias,
    alreadyInsideDestination,
    nameCollisionInMoveMode,
    immutableSourceInMoveMode,
    notMaterialised,
    destinationUnreadable,
    containmentUnknown,
    packageContainsImmutableDescendant,
    packageContainsDatalessDescendant,
    unclassified,
    // In copy mode, the name and every numbered name up to 999 are taken (or too long to be made).
    noFreeNameInCopyMode,
};

// The stored raw value of a refusal (its own name), and the refusal a raw value names (none for any other text).
QString rawValue(RelocationRefusal refusal);
std::optional<RelocationRefusal> relocationRefusalFromRawValue(const QString& raw);

// Relocate under a name inside the destination, or refuse for a reason.
class RelocationDecision {
public:
    static RelocationDecision relocate(QString destinationName) {
        return RelocationDecision(std::move(destinationName));
    }
    static RelocationDecision refuse(RelocationRefusal refusal) { return RelocationDecision(refusal); }

    bool isRelocate() const { return std::holds_alternative<QString>(m_value); }
    // The name to relocate under; empty for a refusal.
    QString destinationName() const { return isRelocate() ? std::get<QString>(m_value) : QString(); }
    std::optional<RelocationRefusal> refusal() const {
        if (const auto* r = std::get_if<RelocationRefusal>(&m_value))
            return *r;
        return std::nullopt;
    }
    bool operator==(const RelocationDecision&) const = default;

private:
    explicit RelocationDecision(QString name)
        : m_value(std::move(name)) {}
    explicit RelocationDecision(RelocationRefusal refusal)
        : m_value(refusal) {}
    std::variant<QString, RelocationRefusal> m_value;
};

// The key by which names are compared: canonical composition (NFC), then the Unicode default lower-case mapping,
// independent of the locale. "Résumé.pdf" with a combining accent and "résumé.PDF" precomposed have one key.
// Taken by value: a name handed over is turned into its key in place.
QString relocationNameKey(QString name);

// A set of name keys held in one block of text, so that the thousands of names of a large folder are looked up and
// added without a string of their own each.
class RelocationNameKeys {
public:
    bool contains(QStringView key) const;
    // Adds the key; false when it was there already.
    bool insert(QStringView key);
    // Adds the key of the name (relocationNameKey); false when it was there already.
    bool insertKeyOf(QStringView name);
    qsizetype size() const { return m_count; }
    // The first numbered variant of the name whose key is not in the set, as RelocationPlan::freeName.
    std::optional<QString> freeName(const QString& name) const;

private:
    struct Slot {
        qsizetype offset = -1; // in m_text; -1 for an empty slot
        quint32 length = 0;
        quint32 hash = 0; // the low bits of the key's hash
    };
    // The slot that holds the key, or the empty slot where it belongs.
    std::size_t slotOf(QStringView key, std::size_t hash) const;
    void grow();

    QString m_text;
    std::vector<Slot> m_slots;
    qsizetype m_count = 0;
};

// The plan of one run: one item per source, in the order of the sources.
struct RelocationPlan {
    struct Item {
        QUrl source;
        RelocationDecision decision;
        bool operator==(const Item&) const = default;
    };
    RelocationMode mode = RelocationMode::copy;
    QList<Item> items;

    bool operator==(const RelocationPlan&) const = default;

    // The first numbered variant of the name ("report.final 2.pdf", "README 2", up to 999) whose key is not in the
    // taken set of keys; nothing when all are taken. A variant stays within a file name's 255 bytes (UTF-8): the
    // base is shortened before the number, the extension kept; nothing when even the extension leaves no room.
    static std::optional<QString> freeName(const QString& name, const QSet<QString>& takenKeys);
};

// How the planner sees the destination folder. Both operations may throw; the planner turns a failure into
// refusals.
class RelocationEnvironment {
public:
    virtual ~RelocationEnvironment() = default;
    // The names of every entry of the destination folder, hidden ones included.
    virtual QStringList destinationNames() const = 0;
    // Adds the key of every name of the destination folder; throws as destinationNames does.
    virtual void addDestinationKeys(RelocationNameKeys& keys) const {
        for (const QString& name : destinationNames())
            keys.insertKeyOf(name);
    }
    // Whether the source already lies inside the destination folder.
    virtual bool isInsideDestination(const QUrl& source) const = 0;
};

} // namespace tolvan
