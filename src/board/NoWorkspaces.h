#pragma once

#include "board/WorkspaceProviding.h"

namespace tolvan {

// The desktops as the board sees them where no desktops model is given: none can be read, no card has
// one, and every command answers that.
class NoWorkspaces final : public WorkspaceProviding {
public:
    const ChangeSignal& changes() const override { return m_changes; }
    std::optional<QString> currentSpaceUUID() const override { return std::nullopt; }
    QStringList allSpaceUUIDs() const override { return {}; }
    WorkspaceState workspaceState(const QString&) const override { return WorkspaceState::unavailable; }
    QHash<QString, QString> boundSpaceByCard() const override { return {}; }
    bool isCurrentOnOtherDisplay(const QString&) const override { return false; }
    DesktopAssignment assignToCurrentDesktop(const QString&, const QSet<QString>&) override { return {}; }
    QCoro::Task<bool> goToDesktop(QString cardID) override;
    void unbind(const QString&) override {}
    void unbindCards(const QSet<QString>&) override {}
    void reloadBindings() override {}

private:
    ChangeSignal m_changes;
};

} // namespace tolvan
