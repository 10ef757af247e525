/*
 * Builds the "Desktops" part of the settings window and keeps it in step with two objects it only
 * refers to, the label controller and the migration. A click on the switch goes to the controller,
 * and the settings' change signal brings the resulting state back through showSwitch. The row
 * about older desktop names is built once and then only shown or hidden by showLegacy, whenever
 * the migration reports a change.
 */
#include "settings/ui/DesktopLabelSection.h"

#include "desktops/DesktopIdentityMigration.h"
#include "desktops/DesktopLabelController.h"
#include "desktops/DesktopLabelSettings.h"
#include "platform/SizeScale.h"
#include "settings/SettingsRows.h"
#include "settings/ui/SettingsSectionWidgets.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace tolvan {

using namespace SettingsSectionWidgets;

DesktopLabelSection::DesktopLabelSection(DesktopLabelController& labels, DesktopIdentityMigration& migration,
                                         std::function<void(const QString&)> openWindow, QWidget* parent)
    : QWidget(parent)
    , m_labels(labels)
    , m_migration(migration)
    , m_openWindow(std::move(openWindow)) {
    setObjectName(QStringLiteral("settings.desktops"));
    auto* layout = column(this);
    layout->addWidget(sectionTitle(QStringLiteral("Desktops"), this));
    m_switch = twoLineSwitch(
        QStringLiteral("Show desktop names in the desktop overview"),
        QStringLiteral(
            "Tolvan draws a small labelled window on each desktop you have named or assigned a card to, "
            "so the desktop overview shows which is which. It is click-through and stays behind your windows. "
            "Turning this off closes them; desktop names still appear in the switcher and on Tolvan's tray icon or "
            "strip."),
        QStringLiteral("settings.desktops.labels"), this, layout);
    // Listens to clicked, which setChecked does not emit, so the update in showSwitch cannot come
    // back here as if the user had asked for it.
    connect(m_switch, &QCheckBox::clicked, this, [this](bool on) { m_labels.setEnabled(on); });
    connect(&labels.settings(), &DesktopLabelSettings::isEnabledChanged, this, &DesktopLabelSection::showSwitch);

    m_legacyRow = new QWidget(this);
    m_legacyRow->setObjectName(QStringLiteral("settings.desktops.legacy"));
    auto* row = new QHBoxLayout(m_legacyRow);
    row->setContentsMargins(0, scaledPixels(4), 0, 0);
    auto* label = new QVBoxLayout;
    label->setSpacing(scaledPixels(3));
    label->addWidget(new QLabel(QStringLiteral("Desktop names from earlier versions"), m_legacyRow));
    label->addWidget(note(QStringLiteral("Still stored on this computer. Export or delete them."), m_legacyRow));
    row->addLayout(label, 1);
    auto* review = new QPushButton(QStringLiteral("Review…"), m_legacyRow);
    review->setObjectName(QStringLiteral("settings.desktops.review"));
    // Keeps the Return key in a dialog from pressing this button just because it has the focus or
    // comes first.
    review->setAutoDefault(false);
    row->addWidget(review, 0, Qt::AlignVCenter);
    connect(review, &QPushButton::clicked, this, [this] {
        // An empty function may be passed as openWindow, and calling one would throw; the button
        // then does nothing.
        if (m_openWindow)
            m_openWindow(QStringLiteral("desktopNames"));
    });
    layout->addWidget(m_legacyRow);
    connect(&migration, &DesktopIdentityMigration::legacyChanged, this, &DesktopLabelSection::showLegacy);
    // The signals report later changes only, so both parts are drawn once from the present state.
    // This has to stay after the widgets are made, as both methods use them unchecked.
    showSwitch();
    showLegacy();
}

void DesktopLabelSection::showSwitch() {
    m_switch->setChecked(m_labels.settings().isEnabled());
}

// Hands over only the numbers of stored labels, colours and chosen colours; SettingsRows decides
// from them whether the row is worth showing.
void DesktopLabelSection::showLegacy() {
    const DesktopIdentityMigration::Legacy& legacy = m_migration.legacy();
    m_legacyRow->setVisible(
        SettingsRows::showsLegacyDesktopNames(legacy.labels.size(), legacy.colors.size(), legacy.chosenColors.size()));
}

} // namespace tolvan
