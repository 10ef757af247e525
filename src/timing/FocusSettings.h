#pragma once

#include "platform/Defaults.h"

#include <QList>
#include <QObject>

namespace tolvan {

// The two user settings of focus timing, kept in the standard defaults: how long a Focus session is meant to last
// and whether card names are shown on screen (focus panel, menu bar, switcher, desktop labels). One instance lives
// for the whole process; everything that shows or uses these settings reads the live properties.
class FocusSettings final : public QObject {
    Q_OBJECT

public:
    static constexpr qint64 minimumTargetSeconds = 60;
    static constexpr qint64 maximumTargetSeconds = 14400;
    static constexpr qint64 defaultTargetSeconds = 1500;

    static inline const QString targetSecondsKey = QStringLiteral("focusTargetSeconds");
    static inline const QString showsCardNameKey = QStringLiteral("showsCardNameInFocusPanel");

    // Reads both settings; writes nothing.
    explicit FocusSettings(Defaults defaults, QObject* parent = nullptr);

    const Defaults& defaults() const { return m_defaults; }

    qint64 targetSeconds() const { return m_targetSeconds; }
    // Keeps the value within 60 to 14400, tells observers when that changed the target, and stores it in every
    // case (also when it is the value already held).
    void setTargetSeconds(qint64 seconds);

    bool showsCardNameInFocusPanel() const { return m_showsCardNameInFocusPanel; }
    // The same flag, for callers asking whether names may be shown anywhere on screen.
    bool showsCardNames() const { return m_showsCardNameInFocusPanel; }
    // The only way the flag changes: tells observers when it changed, then stores it in every case.
    void persistShowsCardNames(bool shows);

    // The standard session lengths: 5 to 60 minutes in steps of 5, in seconds.
    static const QList<qint64>& standardLengths();
    // The lengths the settings offer: the standard ones, with the current target added in order when it is not one.
    QList<qint64> lengthChoices() const;

    static qint64 clampedTarget(qint64 seconds);

signals:
    void targetSecondsChanged();
    void showsCardNameInFocusPanelChanged();

private:
    Defaults m_defaults;
    qint64 m_targetSeconds = defaultTargetSeconds;
    bool m_showsCardNameInFocusPanel = true;
};

} // namespace tolvan
