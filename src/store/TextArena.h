#pragma once

#include "store/RawText.h"

#include <QByteArray>
#include <QString>
#include <QStringDecoder>

#include <algorithm>

namespace tolvan {

namespace detail {
// Blocks of T from which the strings or byte arrays of a read are carved, each one holding a reference to its block.
template <typename T> class SharedBlocks {
public:
    using Pointer = QArrayDataPointer<T>;

    SharedBlocks() = default;
    SharedBlocks(const SharedBlocks&) = delete;
    SharedBlocks& operator=(const SharedBlocks&) = delete;
    ~SharedBlocks() { releaseUnused(); }

    // In elements.
    static constexpr qsizetype firstBlockSize = 128;
    static constexpr qsizetype largestBlockSize = 2048;
    static constexpr qsizetype largestPiece = largestBlockSize / 4;

    // Room for count elements (count <= largestPiece), valid until the next call.
    T* room(qsizetype count) {
        if (count > m_left)
            startBlock(count);
        return m_next;
    }
    // The first length elements of the room, written, become a piece; the element after them is left as written
    // (a terminating null for texts, nothing for bytes).
    Pointer take(qsizetype length, qsizetype used) {
        T* begin = m_next;
        m_next += used;
        m_left -= used;
        --m_unusedReferences; // one of those the block took for its pieces when it was made
        return Pointer(m_block.d_ptr(), begin, length);
    }

private:
    void startBlock(qsizetype atLeast) {
        releaseUnused();
        const qsizetype size = std::max(m_nextBlockSize, atLeast);
        m_nextBlockSize = std::min(2 * m_nextBlockSize, largestBlockSize);
        auto [header, data] = QTypedArrayData<T>::allocate(size);
        Q_CHECK_PTR(data);
        // The block itself holds no elements: its own size stays 0. Every piece takes at least two elements (one and
        // the terminating null), so the block takes the references of all the pieces it can hold at once, while no
        // one else can see it, instead of one atomic increment per piece; those left over go when it is full.
        m_unusedReferences = size / 2;
        header->ref_.storeRelaxed(int(1 + m_unusedReferences));
        m_block = Pointer(header, data, 0);
        m_next = data;
        m_left = size;
    }

    // Gives back the references taken for pieces the block never held; its own goes with m_block.
    void releaseUnused() {
        if (m_block.d_ptr() && m_unusedReferences > 0)
            m_block.d_ptr()->ref_.fetchAndSubRelaxed(int(m_unusedReferences));
        m_unusedReferences = 0;
    }

    Pointer m_block; // one reference to the block being filled
    T* m_next = nullptr;
    qsizetype m_left = 0;
    qsizetype m_unusedReferences = 0;
    qsizetype m_nextBlockSize = firstBlockSize;
};
} // namespace detail

// Builds the texts and byte arrays of a read of many rows in a few shared blocks instead of one allocation each.
// Every value it hands out is an ordinary QString or QByteArray: it holds a reference to its block, the block goes
// when the last of its values goes, and changing a value while others still share the block copies it out first, as
// with any shared QString. A read of ten thousand rows makes a few hundred allocations instead of tens of thousands,
// and the caller that lets the rows go frees as few.
//
// A value kept after its rows are gone keeps its whole block alive: the first block is small (a read of one row takes
// little more than it needs), each next one twice the last up to four kilobytes, and long values get their own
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
    // A copy of the bytes (size > 0).
    QByteArray bytes(const char* data, qsizetype size);

private:
    QStringDecoder m_decoder;
    detail::SharedBlocks<char16_t> m_texts;
    detail::SharedBlocks<char> m_bytes;
};

} // namespace tolvan
