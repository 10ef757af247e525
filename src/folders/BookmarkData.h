#pragma once

#include "folders/FileStatus.h"

#include <QByteArray>

#include <cstdint>
#include <optional>

namespace tolvan {

// The contents of a bookmark: the item's path and its identity, as stored in a card row or the defaults.
//
// Layout of version 1 (integers little-endian):
//   0  4 bytes  magic "TLVB"
//   4  u16      version (1)
//   6  u16      flags: 1 = the item is a folder, 2 = a birth time is present; other bits must be 0
//   8  u64      device number (st_dev)
//  16  u64      inode number
//  24  i64      birth time, seconds (0 without a birth time)
//  32  u32      birth time, nanoseconds (below 10^9; 0 without a birth time)
//  36  u32      length P of the path
//  40  u32      length V of the volume root
//  44  P bytes  the path: absolute, normalised, no NUL
//  ..  V bytes  the root folder of the volume that held the item when the bookmark was made (same rules)
// The total length is exactly 44 + P + V. The bytes come from a file the user may edit: decoding checks all of
// this and gives nothing for anything else.
struct BookmarkData {
    static constexpr std::uint16_t currentVersion = 1;
    static constexpr std::uint32_t maximumPathLength = 4096;

    QByteArray path;       // native bytes
    QByteArray volumeRoot; // native bytes
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::optional<FileStatus::BirthTime> birthTime;
    bool isFolder = false;
    std::uint16_t version = currentVersion;

    QByteArray encode() const;
    static std::optional<BookmarkData> decode(const QByteArray& bytes);

    // The same checks without copying: the views point into the bytes given.
    struct View {
        QByteArrayView path;
        QByteArrayView volumeRoot;
        std::uint64_t device = 0;
        std::uint64_t inode = 0;
        std::optional<FileStatus::BirthTime> birthTime;
        bool isFolder = false;
        std::uint16_t version = currentVersion;
    };
    static std::optional<View> parse(QByteArrayView bytes);

    bool operator==(const BookmarkData&) const = default;
};

} // namespace tolvan
