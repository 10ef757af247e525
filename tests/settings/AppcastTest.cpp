/*
 * Checks how an appcast feed is turned into a list of builds with their versions, and how that
 * list and the running build give a verdict. parse() returns no value for a feed it cannot read
 * and an empty list for a readable feed without items. verdict() keeps these apart: the first is
 * unknown, the second up to date. The last test fixes which texts count as a build number at all.
 */
#include "settings/Appcast.h"

#include "support/TestEnvironment.h"

#include <QFile>
#include <QUrl>

#include <gtest/gtest.h>

using namespace tolvan;
using Appcast::Item;
using Appcast::Verdict;

namespace {

// Supplies the channel and binds the sparkle prefix, so each case needs to spell out only its
// items.
QByteArray feed(const QByteArray& items) {
    return "<?xml version=\"1.0\"?>\n"
           "<rss version=\"2.0\" xmlns:sparkle=\"http://www.andymatuschak.org/xml-namespaces/sparkle\">"
           "<channel><title>Tolvan</title>" +
           items + "</channel></rss>";
}

} // namespace

TEST(AppcastParse, readsBuildsAndVersionsFromElementsAndEnclosureAttributesInDocumentOrder) {
    struct Case {
        const char* name;
        QByteArray items;
        std::vector<Item> expected;
    };
    // The source of a value decides. A build element replaces the attribute's build, so 41 then 43
    // gives 43, while an attribute after the element changes nothing. A blank version element
    // leaves the attribute's version alone. An item that ends without a valid build is dropped: of
    // the four items with malformed attributes, only the one with a build element of 9 remains.
    const std::vector<Case> cases = {
        {"attribute only",
         R"(<item><enclosure url="x" sparkle:version=" 42 " sparkle:shortVersionString="1.4"/></item>)",
         {{42, u"1.4"_qs}}},
        {"element after the attribute replaces it",
         R"(<item><enclosure sparkle:version="41"/><sparkle:version>43</sparkle:version></item>)",
         {{43, {}}}},
        {"attribute after the element only fills an absent build",
         R"(<item><sparkle:version>43</sparkle:version><enclosure sparkle:version="41"/></item>)",
         {{43, {}}}},
        {"empty attribute version stays empty",
         R"(<item><enclosure sparkle:version="7" sparkle:shortVersionString=""/></item>)",
         {{7, {}}}},
        {"a non-empty version element after an empty attribute replaces it",
         R"(<item><enclosure sparkle:version="7" sparkle:shortVersionString=""/>)"
         R"(<sparkle:shortVersionString>  2.0
</sparkle:shortVersionString></item>)",
         {{7, u"2.0"_qs}}},
        {"a blank version element keeps the attribute's",
         R"(<item><enclosure sparkle:version="7" sparkle:shortVersionString="1.0"/>)"
         R"(<sparkle:shortVersionString>   </sparkle:shortVersionString></item>)",
         {{7, u"1.0"_qs}}},
        {"another prefix bound to the same namespace is ignored",
         R"(<item xmlns:s="http://www.andymatuschak.org/xml-namespaces/sparkle"><s:version>44</s:version></item>)"
         R"(<item><sparkle:version>5</sparkle:version></item>)",
         {{5, {}}}},
        {"a version only in CDATA gives no build and the item is dropped",
         R"(<item><sparkle:version><![CDATA[45]]></sparkle:version></item>)",
         {}},
        {"only the text after an inner element counts",
         R"(<item><sparkle:version>4<b/>6</sparkle:version></item>)",
         {{6, {}}}},
        {"a malformed attribute build is dropped unless an element gives one",
         R"(<item><enclosure sparkle:version="+4"/></item><item><enclosure sparkle:version="4 2"/>)"
         R"(<sparkle:version>9</sparkle:version></item><item><enclosure sparkle:version="1.2"/></item>)"
         R"(<item><enclosure sparkle:version="12a"/></item>)",
         {{9, {}}}},
        {"an item clears what the one before left",
         R"(<item><enclosure sparkle:version="3" sparkle:shortVersionString="0.3"/></item>)"
         R"(<item><sparkle:version>4</sparkle:version></item>)",
         {{3, u"0.3"_qs}, {4, {}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto items = Appcast::parse(feed(c.items));
        // Must stop the test on failure, since the next line dereferences the list.
        ASSERT_TRUE(items.has_value());
        EXPECT_EQ(*items, c.expected);
    }
}

TEST(AppcastParse, unreadableFeedsGiveNoListAndTheVerdictUnknown) {
    struct Case {
        const char* name;
        QByteArray data;
    };
    // In the last case a complete item with build 3 comes before the cut, yet the whole list is
    // given up.
    const std::vector<Case> cases = {
        {"empty", {}},
        {"not XML", "this is not a feed"},
        {"RSS without a channel", R"(<rss><item><sparkle:version>3</sparkle:version></item></rss>)"},
        {"cut off inside an item after a complete one",
         "<rss><channel><item><sparkle:version>3</sparkle:version></item><item><sparkle:version>4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto items = Appcast::parse(c.data);
        EXPECT_FALSE(items.has_value());
        // With build 1 running, a list holding build 3 would have offered an update, so unknown
        // also shows that no partial result is used.
        EXPECT_EQ(Appcast::verdict(items, 1), Verdict::unknown());
    }
}

TEST(AppcastParse, anExternalEntityIsNeverResolved) {
    const QString secret = test::makeTempDirectory(u"entity"_qs) + u"/build"_qs;
    QFile file(secret);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("77");
    // Closed before parsing, so that 77 is on disk and would be found if the entity were followed.
    file.close();
    const QByteArray data = R"(<?xml version="1.0"?><!DOCTYPE rss [<!ENTITY x SYSTEM ")" +
                            QUrl::fromLocalFile(secret).toEncoded() +
                            R"(">]><rss><channel><item><sparkle:version>&x;</sparkle:version></item></channel></rss>)";
    const auto items = Appcast::parse(data);
    // Two results are accepted: no list at all, or a list from which the item was dropped for want
    // of a build. An item with build 77 would mean the file had been read.
    if (items) {
        EXPECT_TRUE(items->empty());
    }
}

TEST(AppcastParse, aBillionLaughsIsRefusedByTheReadersExpansionLimit) {
    QByteArray entities = R"(<!ENTITY a0 "ha">)";
    // Each entity repeats the one before it ten times, so a9 stands for 10 to the power of 9
    // copies of ha. That is 2,000,000,000 characters from a feed of less than a kilobyte.
    for (int i = 1; i < 10; ++i) {
        entities += "<!ENTITY a" + QByteArray::number(i) + " \"";
        for (int k = 0; k < 10; ++k)
            entities += "&a" + QByteArray::number(i - 1) + ';';
        entities += "\">";
    }
    const QByteArray data = "<?xml version=\"1.0\"?><!DOCTYPE rss [" + entities +
                            "]><rss><channel><item><sparkle:version>&a9;</sparkle:version></item></channel></rss>";
    EXPECT_FALSE(Appcast::parse(data).has_value());
}

TEST(AppcastVerdict, theGreatestBuildDecidesTheFirstOfEqualOnesWinning) {
    const std::vector<Item> items = {{10, u"1.0"_qs}, {12, u"1.2"_qs}, {12, u"1.2 again"_qs}};
    // Build 12 is above 11 and occurs twice; the first entry, 1.2, is the one reported.
    EXPECT_EQ(Appcast::verdict(items, 11), Verdict::updateAvailable({12, u"1.2"_qs}));
    // An equal build is not an update.
    EXPECT_EQ(Appcast::verdict(items, 12), Verdict::upToDate());
    // No items means nothing newer, even for build 0.
    EXPECT_EQ(Appcast::verdict(std::vector<Item>{}, 0), Verdict::upToDate());
    const auto empty = Appcast::parse(feed({}));
    ASSERT_TRUE(empty.has_value());
    EXPECT_TRUE(empty->empty());
    EXPECT_EQ(Appcast::verdict(empty, 5), Verdict::upToDate());
}

// Outer white space is trimmed and leading zeros are harmless, so 007 gives 7. 9223372036854775807
// is the largest value that fits; one more gives no value and does not wrap round. The last bad
// text consists of Arabic-Indic digits, which Unicode counts as digits but which are not ASCII.
TEST(AppcastBuildNumber, onlyTrimmedAsciiDigitsInTheSigned64BitRange) {
    EXPECT_EQ(Appcast::buildNumber(u" \n42\t"_qs), 42);
    EXPECT_EQ(Appcast::buildNumber(u"007"_qs), 7);
    EXPECT_EQ(Appcast::buildNumber(u"9223372036854775807"_qs), 9223372036854775807LL);
    for (const QString& bad : {u""_qs, u"  "_qs, u"+4"_qs, u"-4"_qs, u"4 2"_qs, u"1.2"_qs, u"12a"_qs,
                               u"9223372036854775808"_qs, u"\u0664\u0662"_qs}) {
        SCOPED_TRACE(bad.toStdString());
        EXPECT_EQ(Appcast::buildNumber(bad), std::nullopt);
    }
}
