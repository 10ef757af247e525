#include "settings/ui/SettingsView.h"
#include "base/ChangeSignal.h"
#include "board_views/ui/ThemedLabel.h"
#include "folders/NewCardLocationSettings.h"
#include "platform/SizeScale.h"
#include "settings/AppearanceSetting.h"
#include "support/LocalHttpsServer.h"
#include "support/TestEnvironment.h"
#include "timing/FocusSettings.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLayout>
#include <QPushButton>

#include <gtest/gtest.h>

namespace tolvan::test {
namespace {

using Response = LocalHttpsServer::Response;

class SettingsViewTest : public testing::Test {
protected:
    void SetUp() override {
        HttpsFetch::setExtraTrustedCertificateForTesting(LocalHttpsServer::certificate());
        server.answer(u"/appcast.xml"_qs,
                      Response{200, R"(<rss><channel><item><enclosure sparkle:version="1"/></item></channel></rss>)"});
    }
    void TearDown() override {
        HttpsFetch::setExtraTrustedCertificateForTesting(std::nullopt);
        QApplication::setPalette(QPalette());
    }
    UpdateChecker checker() {
        UpdateChecker made = UpdateChecker::standard();
        made.defaults = defaults;
        made.transport = [port = server.port()](QUrl url) {
            url.setPort(port);
            return UpdateChecker::fetchFeed(url);
        };
        return made;
    }
    std::unique_ptr<SettingsView> makeView(UpdateChecker updates) {
        auto view = std::make_unique<SettingsView>(
            SettingsView::Models{appearance, focus, newCards, [this] { return started; }, &startup, std::move(updates),
                                 [this](const QUrl& url) { opened.append(url); }});
        view->show();
        return view;
    }
    std::unique_ptr<SettingsView> makeView() { return makeView(checker()); }
    static QString text(QWidget& view, const QString& name) {
        auto* label = view.findChild<QLabel*>(name);
        return label ? label->text() : u"(missing)"_qs;
    }
    void save(QWidget& view, const QString& state) {
        for (Appearance look : {Appearance::light, Appearance::dark}) {
            QApplication::setPalette(boardPalette(look));
            waitUntil([] { return false; }, 50);
            const QString path = screenshotDirectory() + u"/settings-"_qs + state + u"-"_qs +
                                 (look == Appearance::dark ? u"dark"_qs : u"light"_qs) + u".png"_qs;
            EXPECT_TRUE(view.grab().save(path));
        }
        QApplication::setPalette(QPalette());
    }

    QString defaultsPath = QDir(makeTempDirectory(u"settings"_qs)).filePath(u"defaults.json"_qs);
    Defaults defaults{defaultsPath};
    AppearanceSetting appearance{defaults};
    FocusSettings focus{defaults};
    QList<std::optional<QUrl>> picks; // what the folder chooser answers, in turn
    NewCardLocationSettings newCards{defaults, [this](std::optional<QUrl>) -> QCoro::Task<std::optional<QUrl>> {
                                         std::optional<QUrl> answer =
                                             picks.isEmpty() ? std::nullopt : picks.takeFirst();
                                         co_return answer;
                                     }};
    bool started = false;
    ChangeSignal startup;
    QList<QUrl> opened;
    LocalHttpsServer server;
};

TEST_F(SettingsViewTest, beforeStartUpThePlaceholderRowStandsBetweenNewCardsAndUpdatesUntilTheBoardExists) {
    auto view = makeView();
    const QStringList order{u"settings.appearance"_qs, u"settings.focus"_qs, u"settings.newCards"_qs,
                            u"settings.startingUp"_qs, u"settings.updates"_qs};
    auto* layout = view->layout();
    QStringList seen;
    for (int i = 0; i < layout->count(); ++i) {
        if (QWidget* widget = layout->itemAt(i)->widget())
            seen.append(widget->objectName());
    }
    EXPECT_EQ(seen, order);
    EXPECT_EQ(text(*view, u"settings.startingUp"_qs), u"Tolvan is still starting up."_qs);
    EXPECT_TRUE(view->findChild<QLabel*>(u"settings.startingUp"_qs)->isVisible());
    EXPECT_EQ(view->width(), scaledPixels(480));
    ASSERT_TRUE(waitUntil([&] { return view->updates()->verdict().has_value(); }));
    save(*view, u"before-startup"_qs);
    // A failed start-up leaves the row; a board ends it in place.
    emit startup.changed();
    EXPECT_TRUE(view->findChild<QLabel*>(u"settings.startingUp"_qs)->isVisible());
    started = true;
    emit startup.changed();
    EXPECT_FALSE(view->findChild<QLabel*>(u"settings.startingUp"_qs)->isVisible());
}

TEST_F(SettingsViewTest, theControlsCallTheirModels) {
    focus.setTargetSeconds(1530);
    auto view = makeView();
    view->findChild<QPushButton*>(u"settings.theme.dark"_qs)->click();
    EXPECT_EQ(appearance.preference(), AppearancePreference::dark);
    EXPECT_EQ(defaults.stringValue(AppearanceSetting::key()), u"dark"_qs);
    appearance.setPreference(AppearancePreference::light);
    EXPECT_TRUE(view->findChild<QPushButton*>(u"settings.theme.light"_qs)->isChecked());
    EXPECT_FALSE(view->findChild<QPushButton*>(u"settings.theme.dark"_qs)->isChecked());

    auto* lengths = view->findChild<QComboBox*>(u"settings.focus.length"_qs);
    ASSERT_EQ(lengths->count(), 13);
    const int current = lengths->currentIndex();
    EXPECT_EQ(lengths->itemData(current).toLongLong(), 1530);
    EXPECT_EQ(lengths->itemText(current), u"25m"_qs);
    EXPECT_EQ(lengths->itemData(current - 1).toLongLong(), 1500);
    EXPECT_EQ(lengths->itemText(current - 1), u"25m"_qs);
    EXPECT_EQ(lengths->itemData(current + 1).toLongLong(), 1800);
    lengths->setCurrentIndex(0);
    emit lengths->activated(0);
    EXPECT_EQ(focus.targetSeconds(), 300);
    // The off-step target is gone from the choices once another is picked.
    EXPECT_EQ(lengths->count(), 12);

    auto* names = view->findChild<QCheckBox*>(u"settings.focus.cardNames"_qs);
    ASSERT_TRUE(names->isChecked());
    names->click();
    EXPECT_FALSE(focus.showsCardNameInFocusPanel());
    EXPECT_EQ(FocusSettings(defaults).showsCardNameInFocusPanel(), false);
}

TEST_F(SettingsViewTest, theNewCardFolderAndItsChoicesFailedCancelledAndChosen) {
    const QString cards = makeTempDirectory(u"Cards"_qs);
    newCards.setRootDisplayPath(u"/data/Cards/"_qs);
    auto view = makeView();
    EXPECT_EQ(text(*view, u"settings.newCards.folder"_qs), u"/data/Cards"_qs);
    auto* problem = view->findChild<QWidget*>(u"settings.newCards.problem"_qs);
    ASSERT_TRUE(waitUntil([&] { return !problem->isVisible(); }));

    // A folder that is not there: the stored folder stays, the label names the picked one (as plain text).
    const QString missing = QDir(cards).filePath(u"<b>gone<i>"_qs);
    picks = {QUrl::fromLocalFile(missing)};
    view->findChild<QPushButton*>(u"settings.newCards.choose"_qs)->click();
    ASSERT_TRUE(waitUntil([&] { return problem->isVisible(); }));
    auto* message = view->findChild<QLabel*>(u"settings.newCards.problemText"_qs);
    EXPECT_TRUE(message->text().contains(u"<b>gone<i>"_qs)) << message->text().toStdString();
    EXPECT_EQ(message->textFormat(), Qt::PlainText);
    EXPECT_FALSE(message->text().contains(u"Settings"_qs));
    EXPECT_EQ(text(*view, u"settings.newCards.folder"_qs), u"/data/Cards"_qs);
    save(*view, u"new-card-failure"_qs);

    // Cancelled: the failure shown before stays.
    picks = {std::nullopt};
    view->findChild<QPushButton*>(u"settings.newCards.choose"_qs)->click();
    waitUntil([] { return false; }, 100);
    EXPECT_TRUE(problem->isVisible());

    // Chosen: the label goes at once and the new folder shows.
    picks = {QUrl::fromLocalFile(cards)};
    view->findChild<QPushButton*>(u"settings.newCards.choose"_qs)->click();
    ASSERT_TRUE(waitUntil([&] { return !problem->isVisible(); }));
    EXPECT_EQ(text(*view, u"settings.newCards.folder"_qs), NewCardFolder::resolvingSymlinks(cards));
    waitUntil([] { return false; }, 100);
    EXPECT_FALSE(problem->isVisible());

    newCards.setRootDisplayPath(u"/"_qs);
    EXPECT_EQ(text(*view, u"settings.newCards.folder"_qs), u"/"_qs);
    newCards.setRootDisplayPath(std::nullopt);
    EXPECT_EQ(text(*view, u"settings.newCards.folder"_qs), u"Not chosen yet — New Card… asks the first time"_qs);
}

TEST_F(SettingsViewTest, theUpdateRowAgainstTheFeedAndAfterFailedChecks) {
    {
        auto view = makeView();
        EXPECT_EQ(text(*view, u"settings.updates.value"_qs), u"Checking…"_qs);
        EXPECT_TRUE(text(*view, u"settings.updates.label"_qs).startsWith(u"Tolvan "_qs));
        ASSERT_TRUE(waitUntil([&] { return view->updates()->verdict().has_value(); }));
        EXPECT_EQ(text(*view, u"settings.updates.value"_qs), u"Up to date"_qs);
    }
    UpdateChecker offline = checker();
    offline.transport = [](QUrl) -> QCoro::Task<std::optional<QByteArray>> { co_return std::nullopt; };
    const auto lastCheckedHoursAgo = [&](double hours) {
        defaults.setDouble(offline.lastCheckKey, double(QDateTime::currentMSecsSinceEpoch()) / 1000.0 - hours * 3600.0);
    };
    const auto settle = [&](SettingsView& view) {
        return waitUntil([&] { return view.updates()->verdict().has_value(); });
    };
    defaults.remove(offline.lastCheckKey);
    {
        auto view = makeView(offline);
        ASSERT_TRUE(settle(*view));
        EXPECT_EQ(text(*view, u"settings.updates.value"_qs), u"Checking…"_qs);
        EXPECT_FALSE(view->findChild<QPushButton*>(u"settings.updates.download"_qs)->isVisible());
    }
    lastCheckedHoursAgo(167);
    {
        auto view = makeView(offline);
        ASSERT_TRUE(settle(*view));
        EXPECT_EQ(text(*view, u"settings.updates.value"_qs), u"Checking…"_qs);
    }
    lastCheckedHoursAgo(168.01);
    auto view = makeView(offline);
    ASSERT_TRUE(settle(*view));
    EXPECT_TRUE(text(*view, u"settings.updates.label"_qs)
                    .startsWith(u"Tolvan hasn't been able to check for updates since "_qs));
    auto* download = view->findChild<QPushButton*>(u"settings.updates.download"_qs);
    ASSERT_TRUE(download->isVisible());
    EXPECT_EQ(download->text(), u"Download the latest version"_qs);
    download->click();
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0].path(), u"/"_qs);
    EXPECT_EQ(opened[0].host(), UpdateChecker::feedURL().host());
    save(*view, u"stale"_qs);
}

} // namespace
} // namespace tolvan::test
