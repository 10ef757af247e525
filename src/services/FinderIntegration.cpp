/*
 * Tells whether the companion runs by testing its lock, and starts it through the launcher.
 * refresh() copies the lock's state into the property; the follow loop repeats that on the clock,
 * and turnOnExtension() ends with it once the companion has had time to take the lock. Both are
 * coroutines that test a guard after a wait before they touch the object again. The rest edits the
 * user's autostart entry, picks the companion's program and starts the desktop's settings
 * programs.
 */
#include "services/FinderIntegration.h"

#include "base/Clock.h"
#include "base/Observable.h"
#include "base/PostedTask.h"
#include "base/RequestGuard.h"
#include "platform/Launcher.h"
#include "platform/RuntimeFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

#include <chrono>

namespace tolvan {

namespace {

using namespace std::chrono_literals;

constexpr qint64 largestEntry = 64 * 1024;
// Thirty checks 100 ms apart give a companion just started about 3 seconds to take its lock.
constexpr int lockChecks = 30;
constexpr auto lockCheckInterval = 100ms;

struct SettingsPrograms {
    QString shortcuts;
    QStringList shortcutsArguments;
    QString fallback;
};

// The keyboard-shortcut settings of the first desktop of the list that has them.
std::optional<SettingsPrograms> settingsPrograms(const QString& desktops) {
    // The order of the list decides: "ubuntu:GNOME" passes over the first name and gives the GNOME
    // programs. Names are compared whole, case aside.
    for (const QString& name : desktops.split(u':', Qt::SkipEmptyParts)) {
        const QString desktop = name.trimmed().toUpper();
        if (desktop == QLatin1String("GNOME") || desktop == QLatin1String("UNITY"))
            return SettingsPrograms{QStringLiteral("gnome-control-center"),
                                    {QStringLiteral("keyboard")},
                                    QStringLiteral("gnome-control-center")};
        if (desktop == QLatin1String("KDE"))
            return SettingsPrograms{
                QStringLiteral("systemsettings"), {QStringLiteral("kcm_keys")}, QStringLiteral("systemsettings")};
        if (desktop == QLatin1String("XFCE"))
            return SettingsPrograms{
                QStringLiteral("xfce4-keyboard-settings"), {}, QStringLiteral("xfce4-settings-manager")};
    }
    return std::nullopt;
}

// A key line of a desktop entry's main group, as "Key=value" without blanks around "=".
bool isKeyLine(const QByteArray& line, const QByteArray& key) {
    const QByteArray trimmed = line.trimmed();
    if (!trimmed.startsWith(key))
        return false;
    return trimmed.mid(key.size()).trimmed().startsWith('=');
}

} // namespace

FinderIntegration::FinderIntegration(Launcher& launcher, Clock& clock, QString desktop, QString companion,
                                     QObject* parent)
    : QObject(parent)
    , m_launcher(launcher)
    , m_clock(clock)
    , m_desktop(std::move(desktop))
    , m_companion(std::move(companion))
    , m_isExtensionEnabled(FinderSyncLock::isHeld()) {}

FinderIntegration::FinderIntegration(Launcher& launcher, Clock& clock, QObject* parent)
    : FinderIntegration(launcher, clock, qEnvironmentVariable("XDG_CURRENT_DESKTOP"), defaultCompanion(), parent) {}

void FinderIntegration::setIsExtensionEnabled(bool enabled) {
    updateProperty(this, m_isExtensionEnabled, enabled, &FinderIntegration::isExtensionEnabledChanged);
}

void FinderIntegration::refresh() {
    setIsExtensionEnabled(FinderSyncLock::isHeld());
}

void FinderIntegration::setFollowing(bool following) {
    if (following == m_following)
        return;
    m_following = following;
    // Supersedes the loop of an earlier call, so that switching off and on again within one
    // interval does not leave the old one reading too.
    m_follows.supersede();
    if (!following)
        return;
    refresh();
    postTask(this, [this]() -> QCoro::Task<> {
        if (!m_following)
            co_return;
        const RequestGuard guard(this, m_follows);
        while (true) {
            auto waiting = m_clock.sleep(followInterval, *this);
            co_await std::move(waiting);
            // The wait can outlast the following or the object, so the guard is tested before
            // refresh() is called.
            if (!guard)
                co_return;
            refresh();
        }
    });
}

QCoro::Task<> FinderIntegration::turnOnExtension() {
    const RequestGuard guard(this);
    // Comes first and its answer is not used: the entry matters for the next login even when the
    // companion already runs, and a failure here does not keep the companion from being started
    // now.
    unhideUserAutostartEntry();
    if (FinderSyncLock::isHeld()) {
        refresh();
        co_return;
    }
    if (!m_launcher.start(m_companion, {})) {
        refresh();
        co_return;
    }
    // A companion just started takes its lock as its first step.
    for (int check = 0; check < lockChecks; ++check) {
        // Tested before the first wait, so a quick companion costs no delay; after the last wait
        // refresh() reads the lock once more.
        if (FinderSyncLock::isHeld())
            break;
        auto waiting = m_clock.sleep(lockCheckInterval, *this);
        co_await std::move(waiting);
        if (!guard)
            co_return;
    }
    refresh();
}

void FinderIntegration::openServicesSettings() {
    const std::optional<SettingsPrograms> programs = settingsPrograms(m_desktop);
    if (!programs)
        return;
    // The fallback is started only when the launcher answers false here; on a desktop without
    // known programs nothing is started.
    if (m_launcher.start(programs->shortcuts, programs->shortcutsArguments))
        return;
    m_launcher.start(programs->fallback, {}); // its answer is not used
}

QString FinderIntegration::userAutostartPath() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/autostart/") +
           autostartEntryName();
}

bool FinderIntegration::unhideUserAutostartEntry() {
    const QString path = userAutostartPath();
    const QFileInfo info(path);
    // exists() follows links and is false for a dangling one, which must not pass for a missing
    // entry.
    if (!info.exists() && !info.isSymLink())
        return true; // the system entry holds
    if (!info.isFile() || info.isSymLink() || info.size() > largestEntry)
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QList<QByteArray> lines = file.readAll().split('\n');
    file.close();

    QList<QByteArray> rewritten;
    bool inMainGroup = false;
    bool changed = false;
    for (const QByteArray& line : lines) {
        const QByteArray trimmed = line.trimmed();
        if (trimmed.startsWith('['))
            inMainGroup = trimmed == "[Desktop Entry]";
        // Only keys of the main group count, and a missing key is not added. "Hidden=true" becomes
        // "Hidden=false", and so does "Hidden = false", because the test wants the form without
        // blanks.
        if (inMainGroup && isKeyLine(line, "Hidden") && !trimmed.endsWith("=false")) {
            rewritten.append("Hidden=false");
            changed = true;
        } else if (inMainGroup && isKeyLine(line, "X-GNOME-Autostart-enabled") && !trimmed.endsWith("=true")) {
            rewritten.append("X-GNOME-Autostart-enabled=true");
            changed = true;
        } else {
            rewritten.append(line);
        }
    }
    if (!changed)
        return true;
    QSaveFile save(path);
    if (!save.open(QIODevice::WriteOnly))
        return false;
    save.write(rewritten.join('\n'));
    // The new text takes the entry's place only here, and commit() also reports a write that
    // failed before; on failure the old entry stays whole.
    return save.commit();
}

// The program's folder is known only with an application object; without one the bare name is
// returned.
QString FinderIntegration::defaultCompanion() {
    if (QCoreApplication::instance()) {
        const QString beside = QDir(QCoreApplication::applicationDirPath()).filePath(companionName());
        if (QFileInfo(beside).isExecutable())
            return beside;
    }
    return companionName();
}

} // namespace tolvan
