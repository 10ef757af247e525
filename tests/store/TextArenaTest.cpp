#include "store/TextArena.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <memory>
#include <vector>

namespace tolvan {
namespace {

RawText raw(const QByteArray& bytes) {
    return {bytes.constData(), int(bytes.size())};
}

// Each text reads as QString::fromUtf8 reads the same bytes, also where the bytes are not valid UTF-8, and whatever
// the texts before it in the same arena were.
class TextArenaDecoding : public ::testing::TestWithParam<QByteArray> {};

TEST_P(TextArenaDecoding, readsAsFromUtf8) {
    const QByteArray bytes = GetParam();
    TextArena arena;
    const QString before = arena.text(raw(QByteArray("\xe2\x82 before")));
    for (int pass = 0; pass < 2; ++pass) {
        const QString text = arena.text(raw(bytes));
        EXPECT_EQ(text, QString::fromUtf8(bytes));
        EXPECT_EQ(text.size(), QString::fromUtf8(bytes).size());
        EXPECT_FALSE(text.isNull());
        EXPECT_EQ(text.utf16()[text.size()], u'\0');
    }
    EXPECT_EQ(before, QString::fromUtf8("\xe2\x82 before"));
}

INSTANTIATE_TEST_SUITE_P(Cases, TextArenaDecoding,
                         ::testing::Values(QByteArray("4F1C2A7E-0000-4000-8000-000000000001"),
                                           QByteArray("/home/u/Projekte/Über Köln/Ärger"),
                                           QByteArray("\xe6\x97\xa5\xe6\x9c\xac \xf0\x9f\x93\x81 folder"),
                                           QByteArray("\xef\xbb\xbfstarts with a byte order mark"),
                                           QByteArray("bad \xff\xfe bytes \xc3"), QByteArray("\xe2\x82"),
                                           QByteArray("nul\0inside", 10), QByteArray(600, 'x'),
                                           QByteArray(400, '\xc3').append(QByteArray(1, '\xa9'))));

TEST(TextArena, nullReadsAsANullStringAndEmptyAsAnEmptyOne) {
    TextArena arena;
    EXPECT_TRUE(arena.text(RawText{}).isNull());
    const QString empty = arena.text(raw(QByteArray("")));
    EXPECT_FALSE(empty.isNull());
    EXPECT_TRUE(empty.isEmpty());
}

// Texts that share a block are independent strings: they outlive the arena and each other, and changing one, before
// or after the others are gone, changes only that one.
TEST(TextArena, textsSharingABlockLiveAndChangeOnTheirOwn) {
    std::vector<QString> texts;
    {
        TextArena arena;
        for (int i = 0; i < 2000; ++i)
            texts.push_back(arena.text(raw(QStringLiteral("text number %1").arg(i).toUtf8())));
    }
    for (int i = 0; i < 2000; ++i)
        ASSERT_EQ(texts[std::size_t(i)], QStringLiteral("text number %1").arg(i));

    texts[1].append(QStringLiteral(" and more"));
    EXPECT_EQ(texts[1], QStringLiteral("text number 1 and more"));
    EXPECT_EQ(texts[2], QStringLiteral("text number 2"));
    texts[3][0] = u'T';
    EXPECT_EQ(texts[3], QStringLiteral("Text number 3"));
    EXPECT_EQ(texts[4], QStringLiteral("text number 4"));

    // The last survivor of its block may reuse the block, and its neighbours' room, for itself.
    QString survivor = texts[1000];
    texts.clear();
    survivor.append(QString(300, u'y'));
    survivor.prepend(QStringLiteral(">"));
    EXPECT_EQ(survivor, QStringLiteral(">text number 1000") + QString(300, u'y'));
    survivor.truncate(5);
    survivor.squeeze();
    EXPECT_EQ(survivor, QStringLiteral(">text"));
    EXPECT_EQ(survivor.utf16()[5], u'\0');
}

TEST(TextArena, aLongTextAndTextsAfterItReadWhole) {
    TextArena arena;
    const QByteArray longText(5000, 'L');
    const QString first = arena.text(raw(QByteArray("before")));
    const QString big = arena.text(raw(longText));
    const QString after = arena.text(raw(QByteArray("after")));
    EXPECT_EQ(first, u"before");
    EXPECT_EQ(big, QString::fromUtf8(longText));
    EXPECT_EQ(after, u"after");
}

// Byte arrays from the arena are copies of their bytes, null-terminated like any QByteArray, and as independent of
// one another as the texts are.
TEST(TextArena, byteArraysAreIndependentCopies) {
    std::vector<QByteArray> blobs;
    std::vector<QByteArray> expected;
    {
        TextArena arena;
        for (int i = 0; i < 300; ++i) {
            QByteArray source = QByteArray("bm\0", 3) + QByteArray::number(i) + QByteArray(i % 600, char(i));
            blobs.push_back(arena.bytes(source.constData(), source.size()));
            expected.push_back(source);
            source.fill('x'); // the copy does not follow its source
        }
    }
    for (std::size_t i = 0; i < blobs.size(); ++i) {
        ASSERT_EQ(blobs[i], expected[i]);
        ASSERT_EQ(blobs[i].constData()[blobs[i].size()], '\0');
    }
    blobs[7].append("tail");
    blobs[8][0] = 'B';
    EXPECT_EQ(blobs[7], expected[7] + "tail");
    EXPECT_EQ(blobs[8].mid(1), expected[8].mid(1));
    EXPECT_EQ(blobs[9], expected[9]);
}

} // namespace
} // namespace tolvan
