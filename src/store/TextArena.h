#pragma once

#include "store/RawText.h"

#include <QString>
#include <QStringDecoder>

namespace tolvan {

// Builds the texts of a read of many rows in a few shared blocks instead of one allocation each. Every text it hands
// out is an ordinary QString: it holds a reference to its block, the block goes when the last of its texts goes, and
// changing a text while others still share the block copies the text out first, as with any shared QString. A read of
// ten thousand rows makes a few hundred allocations instead of tens of thousands, and the caller that lets the rows go
// frees as few.
//
// A text kept after its rows are gone keeps its whole block alive: the first block is small (a read of one row takes
// no more than it needs), each next one twice the last up to four kilobytes, and long texts get their own
// allocation.
class TextArena {
public:
    TextArena();
    TextArena(const TextArena&) = delete;
    TextArena& operator=(const TextArena&) = delete;
    ~TextArena();

    // The text of the UTF-8, decoded as QString::fromUtf8 decodes it; a null string for NULL.
    QString text(const RawText& raw);
    QString text(const char* utf8, qsizetype size);

    // In UTF-16 code units.
    static constexpr qsizetype firstBlockUnits = 128;
    static constexpr qsizetype largestBlockUnits = 2048;
    static constexpr qsizetype longestSharedText = largestBlockUnits / 4;

private:
    void startBlock(qsizetype atLeast);

    qsizetype m_nextBlockUnits = firstBlockUnits;
    QStringDecoder m_decoder;
    QString::DataPointer m_block; // one reference to the block being filled
    char16_t* m_next = nullptr;
    qsizetype m_left = 0;
};

} // namespace tolvan
