#pragma once

#include <QByteArray>
#include <QString>

#include <optional>
#include <variant>
#include <vector>

namespace tolvan {

// The update feed: an RSS document whose items carry a build number and a marketing version under names with the
// prefix "sparkle". Turns the feed's bytes into items and judges them against the running build. No state.
namespace Appcast {

struct Item {
    qint64 build = 0;
    // The marketing version shown to the user; empty when the item gave none.
    QString shortVersion;
    bool operator==(const Item&) const = default;
};

// The judgement of a feed: a newer item, nothing newer, or an unreadable or unfetched feed.
struct Verdict {
    enum class Kind { updateAvailable, upToDate, unknown };
    Kind kind = Kind::unknown;
    // The newer item (updateAvailable only).
    Item item;

    static Verdict updateAvailable(Item item) { return {Kind::updateAvailable, std::move(item)}; }
    static Verdict upToDate() { return {Kind::upToDate, {}}; }
    static Verdict unknown() { return {Kind::unknown, {}}; }

    bool operator==(const Verdict& other) const {
        return kind == other.kind && (kind != Kind::updateAvailable || item == other.item);
    }
};

// The reader's state while one document is read.
struct Reader {
    std::vector<Item> items;
    bool sawChannel = false;
    std::optional<qint64> build;
    std::optional<QString> shortVersion;
    QString text;
};

// The items of the feed in document order, or none when it is unreadable: empty, not well-formed XML (also when
// cut off after some items), or without a "channel" element.
std::optional<std::vector<Item>> parse(const QByteArray& data);

// unknown for no items (an unreadable feed), upToDate for an empty list, otherwise the item with the greatest build
// (the first of equal ones) when it is newer than the running build.
Verdict verdict(const std::optional<std::vector<Item>>& items, qint64 runningBuild);

// A build number: blanks and line breaks trimmed, then only ASCII digits, within the signed 64-bit range.
std::optional<qint64> buildNumber(const QString& text);

} // namespace Appcast

} // namespace tolvan
