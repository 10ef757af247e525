/*
 * Shows the install-location gate as a real widget and checks its texts, its minimum size and what
 * its two buttons do. The view is wired to a recording workspace and a quit counter, so a reveal
 * or a quit leaves a trace to check and the test program keeps running.
 */
#include "folders/ui/InstallLocationGateView.h"
#include "support/RecordingWorkspace.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>

namespace tolvan {
namespace {

class InstallLocationGateViewTest : public testing::Test {
protected:
    // The fixture keeps ownership: the returned pointer holds until the next makeView or the end
    // of the test.
    InstallLocationGateView* makeView(InstallLocation::Verdict verdict) {
        m_view = std::make_unique<InstallLocationGateView>(InstallLocationGate{verdict}, &m_workspace,
                                                           QStringLiteral("/media/me/Tolvan 1.0/bin"),
                                                           [this] { ++m_quits; });
        m_view->show();
        return m_view.get();
    }
    template <typename T> T* part(const char* name) { return m_view->findChild<T*>(QLatin1String(name)); }

    test::RecordingWorkspace m_workspace;
    int m_quits = 0;
    // Declared last so that it is destroyed first, while the workspace and the counter it refers
    // to still exist.
    std::unique_ptr<InstallLocationGateView> m_view;
};

TEST_F(InstallLocationGateViewTest, showsTheVerdictsTextsAndButtonsInAtLeastItsFrame) {
    makeView(InstallLocation::Verdict::readOnlyVolume);
    ASSERT_TRUE(part<QLabel>(InstallLocationGateView::titleName));
    EXPECT_EQ(part<QLabel>(InstallLocationGateView::titleName)->text(),
              QStringLiteral("Tolvan is running from a read-only mount"));
    // Compared with the gate's own description, so this checks that the view passes the text on,
    // not its wording.
    EXPECT_EQ(part<QLabel>(InstallLocationGateView::descriptionName)->text(),
              InstallLocationGate{InstallLocation::Verdict::readOnlyVolume}.description());
    EXPECT_EQ(part<QPushButton>(InstallLocationGateView::revealName)->text(), QStringLiteral("Show in File Manager"));
    EXPECT_EQ(part<QPushButton>(InstallLocationGateView::quitName)->text(), QStringLiteral("Quit Tolvan"));
    EXPECT_GE(m_view->minimumWidth(), 900);
    EXPECT_GE(m_view->minimumHeight(), 460);
    m_view->grab().save(test::screenshotDirectory() + QStringLiteral("/install-location-gate.png"));
}

TEST_F(InstallLocationGateViewTest, returnQuitsAndRevealShowsTheBundleSelected) {
    makeView(InstallLocation::Verdict::translocated);
    auto* reveal = part<QPushButton>(InstallLocationGateView::revealName);
    // Focus goes to the other button on purpose: Return has to quit even from there.
    reveal->setFocus();
    QTest::keyClick(reveal, Qt::Key_Return);
    EXPECT_EQ(m_quits, 1);
    EXPECT_TRUE(m_workspace.reveals.isEmpty()) << "Return belongs to Quit, not to the focused button";

    reveal->click();
    // The reveal may arrive after click() has returned, so it is waited for.
    ASSERT_TRUE(test::waitUntil([&] { return !m_workspace.reveals.isEmpty(); }));
    // One reveal of one URL. The path has a blank in it, which must survive the trip through the
    // URL.
    EXPECT_EQ(m_workspace.reveals, (QList<QList<QUrl>>{{QUrl::fromLocalFile(u"/media/me/Tolvan 1.0/bin"_qs)}}));
    EXPECT_EQ(m_quits, 1);

    part<QPushButton>(InstallLocationGateView::quitName)->click();
    // One quit from Return and one from this click; the reveal between them added none.
    EXPECT_EQ(m_quits, 2);
}

} // namespace
} // namespace tolvan
