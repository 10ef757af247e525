#pragma once

#include "board/FinderTagMirroring.h"
#include "folders/CardResolution.h"
#include "store/Card.h"
#include "store/CardStatus.h"
#include "store/TolvanServices.h"
#include "store/TolvanSettings.h"

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <memory>
#include <optional>

namespace tolvan {

class AsyncGate;

// Mirrors each card's status into its folder's file tags as one tag "Tolvan: <status>", and removes it again when
// mirroring is switched off or the card leaves the board. Also holds the switch that tells the badge companion
// whether to badge folders. Main thread only; created once by start-up and given to the board.
//
// The folders' tags live in the freedesktop attribute "user.xdg.tags": UTF-8 names separated by commas. Each run
// reads every folder's own tags and leaves exactly the card's one tag of the mirror's own form beside the user's
// tags, whatever the card's record says; a tag of any other form is the user's and never touched. The column
// finder_tag of a card records the tag now in its folder. Reconciles and writeTag take turns through one
// first-in-first-out gate, so a switch made while a run is suspended at its bookkeeping takes effect after it, on the
// tags as that run stored them.
class FinderTagMirror : public QObject, public FinderTagMirroring {
    Q_OBJECT
public:
    static QString enabledKey() { return QStringLiteral("mirrorStatusToFinderTags"); }
    static QString badgesKey() { return QStringLiteral("showBadgesInFinder"); }
    // The attribute that holds a folder's tags.
    static const char* attributeName() { return "user.xdg.tags"; }

    // Reads the two switches from the App Group suite of the services' container (mirroring off and badges on
    // when there is no suite).
    explicit FinderTagMirror(TolvanServices services, QObject* parent = nullptr);
    ~FinderTagMirror() override;

    const std::optional<TolvanSettings>& settings() const { return m_settings; }

    bool isEnabled() const { return m_isEnabled; }
    // Plain setter: observers told only on change; nothing else happens.
    void setIsEnabled(bool enabled);

    bool showsBadgesInFinder() const { return m_showsBadgesInFinder; }
    // Observers told only on change; the setting is stored and published on every assignment.
    void setShowsBadgesInFinder(bool shows);
    // Stores the badge switch and posts the change notice, so the badge companion applies it at once.
    void publishBadgeSetting();

    const std::optional<QString>& lastError() const { return m_lastError; }
    void setLastError(std::optional<QString> error);

    // The mirrored tag of a status: "Tolvan: " and "Not Started", "In Progress", "Waiting" or "Complete".
    static QString tagFor(CardStatus status);

    QCoro::Task<bool> reconcile(QList<Card> cards, CardResolution::Map resolutions, bool force) override;
    QCoro::Task<> setEnabled(bool enabled, QList<Card> cards, CardResolution::Map resolutions) override;
    // replaceTag in turn with the runs; throws what replaceTag throws.
    QCoro::Task<> writeTag(std::optional<QString> wanted, std::optional<QString> previous, QUrl folder) override;

    // ---- The tag operations, synchronous; each throws FinderTagError.
    // Leaves the tag wanted (or, when absent, no tag) as the folder's only tag of the mirror's own form and returns
    // wanted; previous, the card's record, decides nothing: whatever the mirror wrote is found by its form. Writes
    // only when the names change. The caller holds access to the folder.
    static std::optional<QString> replaceTag(const std::optional<QString>& wanted,
                                             const std::optional<QString>& previous, const QUrl& folder);
    // The entries of the folder's attribute (none when it is absent or empty).
    static QStringList readTags(const QString& path);
    // The names without any tag of the mirror's own form but the first one equal to wanted, which is appended when
    // missing. The user's names keep their order and their repeats.
    static QStringList editNames(QStringList names, const std::optional<QString>& wanted);
    // Whether the name is one the mirror writes: "Tolvan: " and one of the four status words, exactly.
    static bool isMirrorTag(const QString& name);
    // Each name as the first entry of that name not yet taken (keeping what follows its line feed), else bare.
    static QStringList entriesForNames(const QStringList& names, const QStringList& entries);
    // Writes the entries joined by commas; an empty list is stored as an empty value.
    static void storeTags(const QStringList& entries, const QUrl& folder);
    // The name of an entry: the text before its last line feed, or the whole entry.
    static QString nameOf(const QString& entry);

signals:
    void isEnabledChanged();
    void showsBadgesInFinderChanged();
    void lastErrorChanged();

private:
    QCoro::Task<bool> run(QList<Card> cards, CardResolution::Map resolutions, bool force);

    TolvanServices m_services;
    std::optional<TolvanSettings> m_settings;
    bool m_isEnabled = false;
    bool m_showsBadgesInFinder = true;
    std::optional<QString> m_lastError;
    // Shared with the runs under way, which may outlive the mirror.
    std::shared_ptr<AsyncGate> m_gate;
};

} // namespace tolvan
