#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace tolvan {

// Numbers the card ids met while the sessions are stepped: 0, 1, 2, … in order of first sight, so that each row's
// sums go to a slot of a flat array. The ids arrive as the UTF-8 bytes SQLite holds; a look-up hashes them in place
// (no string is made per row) into an open-addressed table, and the ids themselves lie end to end in one buffer, so
// that the table and the ids of a few thousand cards stay in the processor's cache while the rows stream past.
class CardSlots {
public:
    // Room for this many ids before the table first grows.
    explicit CardSlots(std::size_t expected = 0);

    // The slot of the id, numbered anew when it is met for the first time.
    std::uint32_t slotOf(std::string_view id);
    std::size_t size() const { return m_starts.size(); }
    // The id numbered `slot`, valid until the next slotOf().
    std::string_view id(std::uint32_t slot) const;

private:
    static std::uint64_t hash(std::string_view bytes);
    void grow();
    void place(std::uint64_t hash, std::uint32_t slot);

    struct Entry {
        std::uint64_t hash = 0;
        std::uint32_t slot = empty;
    };
    static constexpr std::uint32_t empty = UINT32_MAX;
    std::vector<Entry> m_table; // a power of two long, at most half full
    std::vector<char> m_bytes;  // every id's bytes, end to end
    std::vector<std::uint32_t> m_starts;
    std::vector<std::uint64_t> m_hashes; // by slot, for growing
};

} // namespace tolvan
