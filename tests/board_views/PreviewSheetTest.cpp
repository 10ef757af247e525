/*
 * Opens real files in the preview sheet and checks what it makes of them: an image, a text, or
 * just a name with details. Each test writes its file into a temporary folder made by SetUp().
 * Tests that look at the content wait for isLoaded() first, since the content need not be ready
 * when the sheet appears, while the long name test reads the title alone and does not wait.
 */
#include "board_views/ui/PreviewSheet.h"
#include "look/ui/ThemedLabel.h"
#include "support/Screenshots.h"
#include "support/TestEnvironment.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace tolvan::test {
namespace {

class PreviewSheetTest : public testing::Test {
protected:
    void SetUp() override { folder = makeTempDirectory(u"preview"_qs); }
    void TearDown() override { QApplication::setPalette(QPalette()); }
    // The QFile closes when it goes out of scope on return, so the caller gets the path of a
    // completely written file.
    QString write(const QString& name, const QByteArray& bytes) {
        QFile file(folder + u'/' + name);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return file.fileName();
    }
    QString folder;
    int dismissals = 0;
};

TEST_F(PreviewSheetTest, anImageIsShownScaledToFitUnderItsName) {
    QImage picture(900, 600, QImage::Format_RGB32);
    QPainter painter(&picture);
    QLinearGradient gradient(0, 0, 900, 600);
    gradient.setColorAt(0, QColor(u"#2A78D6"_qs));
    gradient.setColorAt(1, QColor(u"#1BAF7A"_qs));
    painter.fillRect(picture.rect(), gradient);
    // Painting is ended before save() reads the picture.
    painter.end();
    const QString path = folder + u"/Moodboard.png"_qs;
    ASSERT_TRUE(picture.save(path));

    PreviewSheet sheet(QUrl::fromLocalFile(path), [this] { ++dismissals; });
    sheet.show();
    ASSERT_TRUE(waitUntil([&] { return sheet.isLoaded(); }));
    EXPECT_EQ(sheet.content().kind, PreviewContent::Kind::image);
    EXPECT_EQ(sheet.title()->text(), u"Moodboard.png"_qs);
    EXPECT_GE(sheet.width(), 520);
    saveScreenshotsInBothLooks(sheet, u"preview-image"_qs);

    QTest::keyClick(&sheet, Qt::Key_Return);
    EXPECT_EQ(dismissals, 1) << "Return presses Done";
    QTest::keyClick(&sheet, Qt::Key_Escape);
    EXPECT_EQ(dismissals, 2) << "Escape dismisses too";
}

TEST_F(PreviewSheetTest, aTextFileShowsItsTextAndAnyOtherFileItsNameKindAndSize) {
    const QString notes =
        write(u"meeting notes.md"_qs, "# Kick-off\n\n- Scope the rebrand\n- Ship the first draft by Friday\n");
    PreviewSheet sheet(QUrl::fromLocalFile(notes), [this] { ++dismissals; });
    sheet.show();
    ASSERT_TRUE(waitUntil([&] { return sheet.isLoaded(); }));
    EXPECT_EQ(sheet.content().kind, PreviewContent::Kind::text);
    // The heading keeps its # sign, so Markdown appears as source and is not rendered.
    EXPECT_TRUE(sheet.textView()->toPlainText().startsWith(u"# Kick-off"_qs));
    EXPECT_TRUE(sheet.textView()->isVisible());
    saveScreenshotsInBothLooks(sheet, u"preview-text"_qs);

    // Four bytes repeated 300 times are 1200 bytes, shown below as 1.2 kB. The length is passed
    // explicitly because the data begins with a zero byte, at which a plain C string would end. If
    // isLoaded() stayed true from the notes, the next wait would end at once and the old text kind
    // would still be seen.
    sheet.setUrl(QUrl::fromLocalFile(write(u"archive.bin"_qs, QByteArray("\x00\x01\xFE\xFF", 4).repeated(300))));
    ASSERT_TRUE(waitUntil([&] { return sheet.isLoaded(); }));
    EXPECT_EQ(sheet.content().kind, PreviewContent::Kind::other);
    EXPECT_EQ(sheet.findChild<QLabel*>(u"preview.name"_qs)->text(), u"archive.bin"_qs);
    EXPECT_TRUE(sheet.findChild<QLabel*>(u"preview.detail"_qs)->text().contains(u"1.2 kB"_qs));
    EXPECT_EQ(dismissals, 0);
}

TEST_F(PreviewSheetTest, aLongNameKeepsItsBeginningAndItsEnd) {
    const QString name = u"Quarterly report for the board with every appendix and the final figures v12.txt"_qs;
    PreviewSheet sheet(QUrl::fromLocalFile(write(name, "figures")), [] {});
    // The name is too long for this width, so the title must drop its middle and keep the start
    // and the extension.
    sheet.resize(520, 480);
    sheet.show();
    QApplication::processEvents();
    const QString shown = sheet.title()->text();
    EXPECT_LT(shown.size(), name.size());
    EXPECT_TRUE(shown.startsWith(u"Quarterly"_qs)) << shown.toStdString();
    EXPECT_TRUE(shown.endsWith(u"v12.txt"_qs)) << shown.toStdString();
    EXPECT_TRUE(shown.contains(u'…'));
}

} // namespace
} // namespace tolvan::test
