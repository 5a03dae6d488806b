/*
 * Implements the flat search memory. SlotStore hands out zeroed slots: on Linux a large table
 * comes from an anonymous mapping aligned to a huge page, and any other table from calloc.
 * SearchMemory probes linearly from the slot its hash picks. The table is made on the first store,
 * doubles once more than half full, and a copy gets a new table with the entries inserted again. A
 * slot counts only while its stamp carries the current generation, so clear() can empty the table
 * without touching it.
 */
#include "cpu/search_memory.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace cpu::search {

namespace {
constexpr std::size_t kInitialSlots = 1024;
[[maybe_unused]] constexpr std::size_t kHugePage = std::size_t{2} << 20;

} // namespace

PositionKey positionKey(const Block &board, int mover, int root) { return positionKey(fromBlock(board), mover, root); }

SearchMemory::SlotStore::SlotStore(std::size_t n) : n_(n)
{
    const std::size_t bytes = n * sizeof(Slot);
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    if (bytes >= kHugePage) {
        // Mapped one huge page longer so the slots can start on a huge-page
        // boundary; fresh anonymous pages read as zero.
        const std::size_t mappedBytes = bytes + kHugePage;
        void *p = ::mmap(nullptr, mappedBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p != MAP_FAILED) {
            // Rounds up to the next 2 MB boundary; the mapping is one huge page longer, so start +
            // bytes still lies inside it.
            const std::uintptr_t start = (reinterpret_cast<std::uintptr_t>(p) + kHugePage - 1) & ~(kHugePage - 1);
            ::madvise(reinterpret_cast<void *>(start), bytes, MADV_HUGEPAGE); // a hint; fine if refused
            // The unaligned base and full length are kept because munmap must be given those, not
            // the aligned start.
            mapped_ = p;
            mappedBytes_ = mappedBytes;
            slots_ = reinterpret_cast<Slot *>(start);
            return;
        }
    }
#endif
    // calloc zeroes every stamp, and generation_ is never 0, so no fresh slot reads as current.
    slots_ = static_cast<Slot *>(std::calloc(n, sizeof(Slot)));
    if (!slots_)
        throw std::bad_alloc();
}

SearchMemory::SlotStore::~SlotStore()
{
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    if (mapped_) {
        ::munmap(mapped_, mappedBytes_);
        return;
    }
#endif
    std::free(slots_);
}

void SearchMemory::SlotStore::swap(SlotStore &other) noexcept
{
    std::swap(slots_, other.slots_);
    std::swap(n_, other.n_);
    std::swap(mapped_, other.mapped_);
    std::swap(mappedBytes_, other.mappedBytes_);
}

void SearchMemory::SlotStore::zero()
{
    if (slots_)
        std::memset(static_cast<void *>(slots_), 0, n_ * sizeof(Slot));
}

SearchMemory::SearchMemory(std::size_t cap) : cap_(cap) {}

SearchMemory::SearchMemory(const SearchMemory &other) : peak_(other.peak_), cap_(other.cap_), enabled_(other.enabled_)
{
    if (other.count_ == 0)
        return;
    // The smallest doubling of 1024 that the entries fill at most half: 1500 entries give 1024,
    // 2048, then 4096.
    std::size_t n = kInitialSlots;
    while (other.count_ * 2 > n)
        n *= 2;
    slots_ = SlotStore(n);
    setSize(n);
    for (std::size_t i = 0; i < other.slots_.size(); ++i) {
        const Slot &s = other.slots_[i];
        if (!other.current(s))
            continue;
        // The low six bits keep kind, mover and root; only the generation becomes this copy's own.
        insertFresh(Slot{s.white, s.black, generation_ << kGenerationShift | (s.stamp & 63), s.score});
        ++count_;
    }
}

SearchMemory::SearchMemory(SearchMemory &&other) noexcept
    : slots_(std::move(other.slots_)), mask_(other.mask_), shift_(other.shift_), count_(other.count_),
      peak_(other.peak_), cap_(other.cap_), generation_(other.generation_), enabled_(other.enabled_)
{
    other.mask_ = 0;
    other.shift_ = 63;
    other.count_ = 0;
    other.peak_ = 0;
    other.generation_ = 1;
}

SearchMemory &SearchMemory::operator=(SearchMemory &&other) noexcept
{
    if (this != &other) {
        // Moving into a temporary first empties other; the swap then gives this object's old table
        // to the temporary, which frees it on return.
        SearchMemory taken(std::move(other));
        std::swap(slots_, taken.slots_);
        std::swap(mask_, taken.mask_);
        std::swap(shift_, taken.shift_);
        std::swap(count_, taken.count_);
        std::swap(peak_, taken.peak_);
        std::swap(cap_, taken.cap_);
        std::swap(generation_, taken.generation_);
        std::swap(enabled_, taken.enabled_);
    }
    return *this;
}

SearchMemory &SearchMemory::operator=(const SearchMemory &other)
{
    if (this != &other)
        *this = SearchMemory(other);
    return *this;
}

void SearchMemory::insertFresh(const Slot &s)
{
    // The key is rebuilt from the stamp's mover and root bits so the probe starts where store's
    // did; the load stays at most half, so a free slot is reached.
    std::size_t i = indexOf(PositionKey{s.white, s.black, std::uint8_t(s.stamp >> 2 & 3), std::uint8_t(s.stamp & 3)});
    while (current(slots_[i]))
        i = (i + 1) & mask_;
    slots_[i] = s;
}

void SearchMemory::setCap(std::size_t cap) { cap_ = cap; }

void SearchMemory::store(const PositionKey &key, std::uint64_t hash, std::int32_t score, ScoreKind kind)
{
    if (!enabled_)
        return;
    // Never created while the cap is 0; find() returns early on count_ == 0, so it never reads a
    // missing table.
    if (!slots_) {
        if (cap_ == 0)
            return;
        slots_ = SlotStore(kInitialSlots);
        setSize(kInitialSlots);
    }
    // The stamp leaves the kind out, so storing a key again under another kind replaces the entry.
    const std::uint32_t stamp = stampOf(key);
    const std::uint32_t kindBits = std::uint32_t(kind) << kKindShift;
    for (std::size_t i = slotOf(hash);; i = (i + 1) & mask_) {
        Slot &s = slots_[i];
        if (!current(s)) {
            if (count_ >= cap_)
                return; // full: keep what is there, add nothing
            s = Slot{key.white, key.black, stamp | kindBits, score};
            ++count_;
            peak_ = std::max(peak_, count_);
            // With 1024 slots, the 513th entry doubles the table to 2048.
            if (count_ * 2 > slots_.size())
                grow();
            return;
        }
        if ((s.stamp & ~kKindBits) == stamp && s.white == key.white && s.black == key.black) {
            s.stamp = stamp | kindBits;
            s.score = score;
            return;
        }
    }
}

void SearchMemory::grow()
{
    const SlotStore old = std::move(slots_);
    slots_ = SlotStore(old.size() * 2);
    setSize(slots_.size());
    for (std::size_t i = 0; i < old.size(); ++i)
        if (current(old[i]))
            insertFresh(old[i]);
}

void SearchMemory::clear()
{
    count_ = 0;
    // Bumping the generation makes every slot stale at once; only when the 26-bit generation is
    // exhausted are slots zeroed, so no old stamp can match the restarted generation 1.
    if (generation_ == kMaxGeneration) {
        slots_.zero();
        generation_ = 1;
    } else {
        ++generation_;
    }
}

} // namespace cpu::search
