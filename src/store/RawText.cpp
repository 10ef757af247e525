/*
 * Decodes column bytes and keeps one shared string for each distinct text. RepeatedTexts::get()
 * hashes the bytes, probes m_slots from there, and either finds an entry of m_known or appends
 * one. Slots hold indexes, so they stay right when m_known reallocates. The slot count is a power
 * of two, as the mask needs, and at least half the slots are free after each call, so a probe
 * ends.
 */
#include "store/RawText.h"

#include <cstdint>
#include <cstring>

namespace tolvan {

QString RawText::toString() const {
    return data ? QString::fromUtf8(data, size) : QString();
}

namespace {
std::uint64_t wordAt(const char* bytes) {
    std::uint64_t word = 0;
    std::memcpy(&word, bytes, sizeof word);
    return word;
}

// A cheap hash of a short text: its length and three words of it (start, middle, end), mixed. Texts that share those
// words only cost a longer probe.
std::size_t hashOf(const char* data, qsizetype size) {
    std::uint64_t hash = std::uint64_t(size) * 0x9E3779B97F4A7C15ull;
    // Eight bytes are the least that a word read may touch. The three words may overlap: for size
    // 12 they start at 0, 2 and 4.
    if (size >= 8) {
        hash ^= wordAt(data) * 0xC2B2AE3D27D4EB4Full;
        hash ^= wordAt(data + (size - 8) / 2) * 0x165667B19E3779F9ull;
        hash ^= wordAt(data + size - 8) * 0xD6E8FEB86659FD93ull;
    } else {
        std::uint64_t word = 0;
        std::memcpy(&word, data, std::size_t(size));
        hash ^= word * 0xC2B2AE3D27D4EB4Full;
    }
    hash ^= hash >> 32;
    hash *= 0x94D049BB133111EBull;
    hash ^= hash >> 29;
    return std::size_t(hash);
}
} // namespace

QString RepeatedTexts::get(const RawText& raw) {
    if (raw.isNull())
        return QString();
    if (m_slots.empty())
        m_slots.assign(16, -1);
    const std::size_t hash = hashOf(raw.data, raw.size);
    const std::size_t mask = m_slots.size() - 1;
    std::size_t slot = hash & mask;
    while (m_slots[slot] >= 0) {
        const Known& known = m_known[std::size_t(m_slots[slot])];
        // Equal hashes do not prove equal texts, so the bytes decide.
        if (known.hash == hash && raw.equals(QByteArrayView(known.bytes)))
            return known.text;
        slot = (slot + 1) & mask;
    }
    m_slots[slot] = qsizetype(m_known.size());
    QString text = raw.toString();
    m_known.push_back({QByteArray(raw.data, raw.size), text, hash});
    // The ninth text makes 18 > 16 and doubles the table to 32.
    if (m_known.size() * 2 > m_slots.size())
        grow();
    return text;
}

void RepeatedTexts::grow() {
    m_slots.assign(m_slots.size() * 2, -1);
    const std::size_t mask = m_slots.size() - 1;
    for (std::size_t i = 0; i < m_known.size(); ++i) {
        std::size_t slot = m_known[i].hash & mask;
        // Entries are distinct already, so only a free slot is sought, using the kept hash.
        while (m_slots[slot] >= 0)
            slot = (slot + 1) & mask;
        m_slots[slot] = qsizetype(i);
    }
}

} // namespace tolvan
