/*
 * Checks that setting a text replaces the whole clipboard content, not just its text part. The
 * clipboard first gets three formats, then the plain text, and is read back both through Qt and
 * through SystemPasteboard.
 */
#include "platform/desktop/SystemPasteboard.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace tolvan {
namespace {

TEST(SystemPasteboardTest, putsOnlyPlainTextOnTheClipboardReplacingWhatItHeld) {
    auto* rich = new QMimeData;
    rich->setHtml(QStringLiteral("<b>old</b>"));
    rich->setText(QStringLiteral("old"));
    rich->setData(QStringLiteral("application/x-tolvan-test"), QByteArray("payload"));
    // The clipboard takes ownership of the data, so it is not deleted here.
    QGuiApplication::clipboard()->setMimeData(rich);

    SystemPasteboard pasteboard;
    const QString briefing = QStringLiteral("# Card\n\n**Folder:** `/srv/work/Card`\n- ü · — …");
    pasteboard.setText(briefing);

    const QMimeData* held = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(held->text(), briefing);
    EXPECT_FALSE(held->hasHtml());
    EXPECT_FALSE(held->hasFormat(QStringLiteral("application/x-tolvan-test")));
    EXPECT_EQ(pasteboard.text(), briefing);
}

} // namespace
} // namespace tolvan
