/*
 * Turns byte strings into dense numbers. A look-up hashes the id and walks the table from the
 * hash's position until it meets the same id or an empty entry; an empty entry means the id is
 * new, and it is appended to the buffer, the starts and the hashes together. Table entries hold a
 * hash and a slot but no bytes, so a larger table can be filled from the stored hashes without
 * reading an id again.
 */
#include "analytics/CardSlots.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace tolvan {

CardSlots::CardSlots(std::size_t expected) {
    // Masking needs a power of two: expected 100 gives 256 entries, and 0 gives 16.
    m_table.resize(std::bit_ceil(std::max<std::size_t>(16, expected * 2)));
    m_starts.reserve(expected);
    m_hashes.reserve(expected);
    constexpr std::size_t uuidLength = 36; // what a card's id usually is
    m_bytes.reserve(expected * uuidLength);
}

std::uint64_t CardSlots::hash(std::string_view bytes) {
    // Eight bytes at a time, each word folded in with a multiply and a shift (the mixing steps of splitmix64).
    const auto mix = [](std::uint64_t h) {
        h = (h ^ (h >> 30)) * 0xBF58476D1CE4E5B9ULL;
        h = (h ^ (h >> 27)) * 0x94D049BB133111EBULL;
        return h ^ (h >> 31);
    };
    // The length is part of the seed because the last word is padded with zero bytes: "a" and "a"
    // plus a zero byte would otherwise hash alike.
    std::uint64_t h = 0x9E3779B97F4A7C15ULL * (bytes.size() + 1);
    const char* data = bytes.data();
    std::size_t left = bytes.size();
    for (; left >= 8; left -= 8, data += 8) {
        std::uint64_t word;
        std::memcpy(&word, data, 8);
        h = mix(h ^ word);
    }
    if (left > 0) {
        std::uint64_t word = 0;
        std::memcpy(&word, data, left);
        h = mix(h ^ word);
    }
    return h;
}

std::string_view CardSlots::id(std::uint32_t slot) const {
    const std::uint32_t start = m_starts[slot];
    // An id ends where the next one starts, the last one at the end of the buffer.
    const std::uint32_t end = slot + 1 < m_starts.size() ? m_starts[slot + 1] : std::uint32_t(m_bytes.size());
    return {m_bytes.data() + start, end - start};
}

std::uint32_t CardSlots::slotOf(std::string_view id) {
    const std::uint64_t h = hash(id);
    const std::size_t mask = m_table.size() - 1;
    // The walk ends because at least half of the entries are empty.
    for (std::size_t at = h & mask;; at = (at + 1) & mask) {
        const Entry& entry = m_table[at];
        if (entry.slot == empty)
            break;
        if (entry.hash == h && this->id(entry.slot) == id)
            return entry.slot;
    }
    const auto slot = std::uint32_t(m_starts.size());
    m_starts.push_back(std::uint32_t(m_bytes.size()));
    m_bytes.insert(m_bytes.end(), id.begin(), id.end());
    m_hashes.push_back(h);
    // grow() places every slot in m_hashes, the new one included, so the hash has to be stored
    // first and place() must not follow. In a table of 16 the ninth id triggers it (18 > 16).
    if (m_starts.size() * 2 > m_table.size())
        grow();
    else
        place(h, slot);
    return slot;
}

void CardSlots::place(std::uint64_t hash, std::uint32_t slot) {
    const std::size_t mask = m_table.size() - 1;
    std::size_t at = hash & mask;
    while (m_table[at].slot != empty)
        at = (at + 1) & mask;
    m_table[at] = {hash, slot};
}

void CardSlots::grow() {
    m_table.assign(m_table.size() * 2, Entry{});
    for (std::uint32_t slot = 0; slot < m_hashes.size(); ++slot)
        place(m_hashes[slot], slot);
}

} // namespace tolvan
