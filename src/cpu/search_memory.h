#pragma once
// The computer player's search memory: position key -> score, shared by every
// search of one player. For the midgame searches and the win/loss solvers an
// entry is nothing but the score (no depth, no owner), and storing under a
// present key replaces it; those searches rely on exactly that, including on
// finding values that were cut short by a bound. The exact solver also marks
// what its score proves (exact, at least, at most), since it must return
// exact values: it trusts only entries it marked itself, and a bound only
// where the bound decides.
//
// The key is exact: the two colours and the 64 playing cells, packed. Two keys
// are equal exactly when the digits they stand for are equal.
//
// The table is flat (open addressing); clearing is O(1) by bumping a
// generation stamp. It grows by doubling up to a cap; once the cap is reached
// it stops inserting new keys but keeps looking up and replacing.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <utility>

#include "cpu/form_linkage.h"
#include "cpu/search_board.h"

namespace cpu::search {

struct PositionKey {
    Bits white = 0;
    Bits black = 0;
    std::uint8_t mover = 0; // colour that has just moved into the position
    std::uint8_t root = 0;  // colour the whole search was started for
    bool operator==(const PositionKey &) const = default;
};

// Key of a position for the colour that has just moved and the root colour.
inline PositionKey positionKey(const Position &p, int mover, int root)
{
    return PositionKey{p.white, p.black, static_cast<std::uint8_t>(mover), static_cast<std::uint8_t>(root)};
}
PositionKey positionKey(const Block &board, int mover, int root);

// What a stored score proves. Plain: whatever the storing search found (the
// only kind the midgame searches and the win/loss solvers write or need).
enum class ScoreKind : std::uint8_t { Plain = 0, Exact = 1, AtLeast = 2, AtMost = 3 };

class SearchMemory {
public:
    // Far above what the levels' untimed solves store (see the benchmark's
    // peak entries); only long timed solves reach it. At the cap the table
    // holds 4M slots of 24 bytes.
    QVO_MEMBER_CONSTANT std::size_t kDefaultCap = std::size_t{1} << 21;

    explicit SearchMemory(std::size_t cap = kDefaultCap);
    // A copy holds the same entries in a table of its own, sized for them
    // (a search runs on a copy of the player, memory included).
    SearchMemory(const SearchMemory &other);
    SearchMemory &operator=(const SearchMemory &other);
    // A move takes the table along and leaves an empty memory with the same
    // cap and switch.
    SearchMemory(SearchMemory &&other) noexcept;
    SearchMemory &operator=(SearchMemory &&other) noexcept;

    // Sets score and returns true when the key is present; otherwise returns
    // false and leaves score untouched. A switched-off memory finds nothing.
    bool lookup(const PositionKey &key, std::int32_t &score) const { return lookup(key, hashOf(key), score); }
    // The same with the key's hashOf() worked out by the caller, which a node
    // needs three times per child (prefetch, look-up, store).
    bool lookup(const PositionKey &key, std::uint64_t hash, std::int32_t &score) const
    {
        const Slot *s = find(key, hash);
        if (!s)
            return false;
        score = s->score;
        return true;
    }
    // The same with the kind the score was stored with.
    bool lookup(const PositionKey &key, std::uint64_t hash, std::int32_t &score, ScoreKind &kind) const
    {
        const Slot *s = find(key, hash);
        if (!s)
            return false;
        score = s->score;
        kind = static_cast<ScoreKind>(s->stamp >> kKindShift & 3);
        return true;
    }
    // Starts loading the slot a look-up of `key` would read first, so that a
    // node can ask for all its children's slots before it reads any of them.
    void prefetch(const PositionKey &key) const { prefetch(hashOf(key)); }
    void prefetch(std::uint64_t hash) const
    {
        if (slots_)
            __builtin_prefetch(&slots_[slotOf(hash)]);
    }
    // Inserts or replaces. A new key is dropped while the memory is full or off.
    void store(const PositionKey &key, std::int32_t score) { store(key, hashOf(key), score); }
    void store(const PositionKey &key, std::uint64_t hash, std::int32_t score, ScoreKind kind = ScoreKind::Plain);

    // Three independent products: cheap, and the top bits of each depend on
    // every bit of its factor, so the slot is taken from the top bits
    // (slotOf). Only where an entry sits depends on it, never what is found.
    static constexpr std::uint64_t hashOf(const PositionKey &key)
    {
        return key.white * 0x9e3779b97f4a7c15ULL ^ key.black * 0xc2b2ae3d27d4eb4fULL ^
               (std::uint64_t(key.mover) << 2 | key.root) * 0x165667b19e3779f9ULL;
    }
    void clear();

    std::size_t size() const { return count_; }
    bool empty() const { return count_ == 0; }
    // Largest size since construction or the last resetPeak().
    std::size_t peak() const { return peak_; }
    void resetPeak() { peak_ = count_; }
    std::size_t cap() const { return cap_; }
    // Takes effect for later inserts; a smaller cap never drops present entries.
    void setCap(std::size_t cap);
    // Lets tests run a search as if it had no memory.
    void setEnabled(bool on) { enabled_ = on; }
    bool enabled() const { return enabled_; }
    // Where the table lives (null before the first store): lets a test see
    // that a memory was handed over rather than copied.
    const void *table() const { return slots_ ? &slots_[0] : nullptr; }

private:
    struct Slot {
        Bits white;
        Bits black;
        std::uint32_t stamp; // generation << 6 | kind << 4 | mover << 2 | root; 0 = never used
        std::int32_t score;
    };
    // The kind rides in the stamp, so a slot stays 24 bytes; it is no part
    // of the key.
    QVO_MEMBER_CONSTANT int kKindShift = 4;
    QVO_MEMBER_CONSTANT int kGenerationShift = 6;
    QVO_MEMBER_CONSTANT std::uint32_t kKindBits = std::uint32_t{3} << kKindShift;
    QVO_MEMBER_CONSTANT std::uint32_t kMaxGeneration = (std::uint32_t{1} << (32 - kGenerationShift)) - 1;

    // Zeroed slots straight from the system (a zero slot is a free one), so a
    // new table needs no clearing pass of its own. Large tables are mapped on
    // huge pages where the system offers them: the look-ups land anywhere in
    // the table, and small pages would cost a page fault per 4 KB while it
    // fills and a TLB miss on most look-ups.
    class SlotStore {
    public:
        SlotStore() = default;
        explicit SlotStore(std::size_t n);
        SlotStore(SlotStore &&other) noexcept { swap(other); }
        SlotStore &operator=(SlotStore &&other) noexcept
        {
            SlotStore(std::move(other)).swap(*this);
            return *this;
        }
        ~SlotStore();
        Slot &operator[](std::size_t i) { return slots_[i]; }
        const Slot &operator[](std::size_t i) const { return slots_[i]; }
        explicit operator bool() const { return slots_ != nullptr; }
        std::size_t size() const { return n_; }
        void zero();

    private:
        void swap(SlotStore &other) noexcept;
        Slot *slots_ = nullptr;
        std::size_t n_ = 0;
        void *mapped_ = nullptr; // the mapping behind slots_, if any
        std::size_t mappedBytes_ = 0;
    };

    std::size_t slotOf(std::uint64_t hash) const { return static_cast<std::size_t>(hash >> shift_); }
    std::size_t indexOf(const PositionKey &key) const { return slotOf(hashOf(key)); }
    void setSize(std::size_t n)
    {
        mask_ = n - 1;
        shift_ = 64 - std::countr_zero(n);
    }
    std::uint32_t stampOf(const PositionKey &key) const
    {
        return generation_ << kGenerationShift | std::uint32_t(key.mover & 3) << 2 | std::uint32_t(key.root & 3);
    }
    bool current(const Slot &s) const { return (s.stamp >> kGenerationShift) == generation_; }
    const Slot *find(const PositionKey &key, std::uint64_t hash) const
    {
        if (!enabled_ || count_ == 0)
            return nullptr;
        const std::uint32_t stamp = stampOf(key);
        for (std::size_t i = slotOf(hash);; i = (i + 1) & mask_) {
            const Slot &s = slots_[i];
            if (!current(s))
                return nullptr; // free slot ends the probe
            if ((s.stamp & ~kKindBits) == stamp && s.white == key.white && s.black == key.black)
                return &s;
        }
    }
    void grow();
    void insertFresh(const Slot &s);

    SlotStore slots_;
    std::size_t mask_ = 0;
    int shift_ = 63; // 64 - log2(slots); set with the table
    std::size_t count_ = 0;
    std::size_t peak_ = 0;
    std::size_t cap_;
    std::uint32_t generation_ = 1;
    bool enabled_ = true;
};

} // namespace cpu::search
