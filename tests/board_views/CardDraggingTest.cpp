/*
 * Checks both ends of a card drag and of a file drop: what a drag puts into its mime data, and
 * what draggedCardID and readDroppedItems take out of it. A card drag holds the card's ID under
 * one format and a token of this process under another, and the ID counts only with the right
 * token beside it. Data with file URLs and no card format gives locations instead, cleaned and
 * filtered by the rules that the table for droppedFileLocation lists case by case.
 */
#include "board_views/CardDragging.h"

#include "support/TestEnvironment.h"

#include <QMimeData>
#include <QSysInfo>

#include <gtest/gtest.h>

namespace tolvan {
namespace {

Card cardWithID(const QString& id) {
    Card card;
    card.id = id;
    return card;
}

TEST(CardDragging, aCardDragOfThisProcessYieldsItsIdAndNothingElse) {
    const auto data = cardDragData(cardWithID(u"4F1C2A7E-0000-4000-8000-000000000001"_qs));
    EXPECT_TRUE(data->hasFormat(cardDragType()));
    EXPECT_EQ(draggedCardID(*data), u"4F1C2A7E-0000-4000-8000-000000000001"_qs);
    const BoardModel::DroppedItems items = readDroppedItems(*data);
    EXPECT_EQ(items.cardIDs, QStringList{u"4F1C2A7E-0000-4000-8000-000000000001"_qs});
    EXPECT_TRUE(items.locations.isEmpty());
}

TEST(CardDragging, theDragHandsItsBytesToThisProcessesReadsOnly) {
    // Another application asks the drag's data for its types while the drag passes over it: it gets nothing.
    const auto data = cardDragData(cardWithID(u"CARD-1"_qs));
    // The formats are announced, as hasFormat shows above, but data() gives no bytes for them.
    // draggedCardID still finds the ID, so a read within this process takes another way than a
    // plain data() call.
    EXPECT_TRUE(data->data(cardDragType()).isEmpty());
    EXPECT_TRUE(data->data(cardDragTokenType()).isEmpty());
    EXPECT_EQ(draggedCardID(*data), u"CARD-1"_qs);
}

TEST(CardDragging, cardDataWithoutThisProcessesTokenIsNoCardAndYieldsNothing) {
    // No token, a wrong one and the first eight bytes of the right one. The last shows that a
    // matching start is not enough; it needs the real token to be longer than eight bytes, as
    // left(8) would otherwise return it whole.
    for (const QByteArray& token : {QByteArray(), QByteArray("0123456789abcdef"), cardDragToken().left(8)}) {
        QMimeData foreign;
        foreign.setData(cardDragType(), "CARD-1");
        if (!token.isEmpty())
            foreign.setData(cardDragTokenType(), token);
        // It carries files too: a card drag is read as a card only, so nothing is taken.
        foreign.setUrls({QUrl::fromLocalFile(u"/tmp/elsewhere"_qs)});
        EXPECT_EQ(draggedCardID(foreign), std::nullopt) << token.constData();
        const BoardModel::DroppedItems items = readDroppedItems(foreign);
        EXPECT_TRUE(items.cardIDs.isEmpty());
        EXPECT_TRUE(items.locations.isEmpty());
    }
}

TEST(CardDragging, anEmptyOrInvalidCardPayloadIsSkipped) {
    // The token is right here, so each refusal comes from the payload: no bytes, then two
    // sequences that are not UTF-8. 0xC3 opens a two-byte character but 0x28 cannot continue it,
    // and 0xFF occurs nowhere in UTF-8.
    for (const QByteArray& payload : {QByteArray(), QByteArray("\xC3\x28", 2), QByteArray("\xFF\xFE", 2)}) {
        QMimeData data;
        data.setData(cardDragType(), payload);
        data.setData(cardDragTokenType(), cardDragToken());
        EXPECT_EQ(draggedCardID(data), std::nullopt);
        EXPECT_TRUE(readDroppedItems(data).cardIDs.isEmpty());
    }
    // The id is taken as it is: no trimming, no check that it is a UUID.
    QMimeData spaced;
    spaced.setData(cardDragType(), " id ");
    spaced.setData(cardDragTokenType(), cardDragToken());
    EXPECT_EQ(draggedCardID(spaced), u" id "_qs);
}

struct LocationCase {
    const char* name;
    QUrl url;
    std::optional<QString> path;
};

class DroppedLocationTest : public testing::TestWithParam<LocationCase> {};

TEST_P(DroppedLocationTest, onlyLocalAbsoluteCleanedFilePathsWithoutNulAreKept) {
    const std::optional<QUrl> location = droppedFileLocation(GetParam().url);
    // An assertion and not an expectation: past it both optionals are set or both are empty, so
    // the path can be read below without a check of its own.
    ASSERT_EQ(location.has_value(), GetParam().path.has_value()) << GetParam().url.toString().toStdString();
    if (location) {
        EXPECT_EQ(location->toLocalFile(), *GetParam().path);
        EXPECT_TRUE(location->isLocalFile());
    }
}

// Slashes are cleaned, but dot segments refuse the URL: /home/ann/../bob does not become
// /home/bob. A host is accepted when it is localhost or this machine's own name. A query or
// fragment refuses the URL too, even behind a good path.
INSTANTIATE_TEST_SUITE_P(
    Urls, DroppedLocationTest,
    testing::Values(LocationCase{"plainFolder", QUrl(u"file:///home/ann/Work"_qs), u"/home/ann/Work"_qs},
                    LocationCase{"trailingSlash", QUrl(u"file:///home/ann/Work/"_qs), u"/home/ann/Work"_qs},
                    LocationCase{"doubledSlash", QUrl(u"file:///home//ann/Work"_qs), u"/home/ann/Work"_qs},
                    LocationCase{"escapedBlank", QUrl(u"file:///home/ann/My%20Work"_qs), u"/home/ann/My Work"_qs},
                    LocationCase{"localhost", QUrl(u"file://localhost/srv/cards"_qs), u"/srv/cards"_qs},
                    LocationCase{"thisMachine", QUrl(u"file://"_qs + QSysInfo::machineHostName() + u"/srv/cards"_qs),
                                 u"/srv/cards"_qs},
                    LocationCase{"web", QUrl(u"https://example.com/Work"_qs), std::nullopt},
                    LocationCase{"plainWeb", QUrl(u"http://example.com/"_qs), std::nullopt},
                    LocationCase{"otherHost", QUrl(u"file://fileserver.example/share/Work"_qs), std::nullopt},
                    LocationCase{"nul", QUrl(u"file:///home/ann/a%00b"_qs), std::nullopt},
                    LocationCase{"parent", QUrl(u"file:///home/ann/../bob"_qs), std::nullopt},
                    LocationCase{"current", QUrl(u"file:///home/./ann"_qs), std::nullopt},
                    LocationCase{"query", QUrl(u"file:///home/ann/Work?x=1"_qs), std::nullopt},
                    LocationCase{"fragment", QUrl(u"file:///home/ann/Work#top"_qs), std::nullopt},
                    LocationCase{"relative", QUrl(u"Work/notes"_qs), std::nullopt},
                    LocationCase{"invalid", QUrl(), std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CardDragging, filesFromAnotherApplicationAreKeptInOrderAndWebAddressesLeftOut) {
    QMimeData data;
    // b stands before a, so a sorted result would fail; the web address between them drops out
    // without ending the read.
    data.setUrls({QUrl(u"file:///srv/b"_qs), QUrl(u"https://example.com/a"_qs), QUrl(u"file:///srv/a/"_qs)});
    const BoardModel::DroppedItems items = readDroppedItems(data);
    EXPECT_TRUE(items.cardIDs.isEmpty());
    EXPECT_EQ(items.locations, (QList<QUrl>{QUrl::fromLocalFile(u"/srv/b"_qs), QUrl::fromLocalFile(u"/srv/a"_qs)}));

    QMimeData text;
    text.setText(u"just words"_qs);
    const BoardModel::DroppedItems none = readDroppedItems(text);
    EXPECT_TRUE(none.cardIDs.isEmpty());
    EXPECT_TRUE(none.locations.isEmpty());
}

} // namespace
} // namespace tolvan
