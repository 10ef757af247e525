#include "store/RawText.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <vector>

namespace tolvan {
namespace {

RawText raw(const QByteArray& bytes) {
    return {bytes.constData(), int(bytes.size())};
}

// Texts that differ only where the table does not look (same length, start, middle and end) and short ones that
// differ in a single byte are all told apart; a text seen again is the same shared string.
TEST(RepeatedTexts, findsEachDistinctTextAgainAsOneSharedString) {
    QList<QByteArray> texts;
    for (int i = 0; i < 500; ++i) {
        QByteArray id = "4F1C2A7E-0000-4000-8000-000000000000";
        id[10] = char('A' + i % 26); // between the words the table hashes
        id[20] = char('A' + i / 26);
        texts << id;
    }
    for (int i = 0; i < 40; ++i)
        texts << QByteArray::number(i);
    texts << QByteArray("") << QByteArray("Tolvan: Waiting on Others") << QByteArray("P");

    RepeatedTexts repeated;
    std::vector<QString> first;
    for (const QByteArray& text : texts)
        first.push_back(repeated.get(raw(text)));
    for (qsizetype round = 0; round < 2; ++round) {
        for (qsizetype i = 0; i < texts.size(); ++i) {
            const QString again = repeated.get(raw(texts[i]));
            ASSERT_EQ(again, QString::fromUtf8(texts[i])) << texts[i].constData();
            ASSERT_EQ(again.constData(), first[std::size_t(i)].constData()) << texts[i].constData();
        }
    }
    EXPECT_FALSE(repeated.get(raw(QByteArray(""))).isNull());
    EXPECT_TRUE(repeated.get(RawText{}).isNull());
}

} // namespace
} // namespace tolvan
