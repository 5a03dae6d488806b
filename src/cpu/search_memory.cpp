#include "cpu/search_memory.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace cpu::search {

namespace {
constexpr std::size_t kInitialSlots = 1024;
constexpr std::size_t kHugePage = std::size_t{2} << 20;
// Tables up to this many slots (1.5 MB) grow in place.
constexpr std::size_t kInPlaceSlots = std::size_t{1} << 16;

}  // namespace

PositionKey positionKey(const Block& board, int mover, int root) {
  return positionKey(fromBlock(board), mover, root);
}

SearchMemory::SlotStore::SlotStore(std::size_t n, std::size_t room) : n_(n), room_(std::max(n, room)) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
  const std::size_t bytes = room_ * sizeof(Slot);
  if (room_ > n_ || bytes >= kHugePage) {
    // Mapped one huge page longer so the slots can start on a huge-page
    // boundary; fresh anonymous pages read as zero and are backed only once
    // touched.
    const std::size_t mappedBytes = bytes + kHugePage;
    void* p = ::mmap(nullptr, mappedBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (p != MAP_FAILED) {
      const std::uintptr_t start = (reinterpret_cast<std::uintptr_t>(p) + kHugePage - 1) & ~(kHugePage - 1);
      mapped_ = p;
      mappedBytes_ = mappedBytes;
      slots_ = reinterpret_cast<Slot*>(start);
      if (n_ * sizeof(Slot) >= kHugePage) adviseHuge();
      return;
    }
  }
#endif
  room_ = n_;
  slots_ = static_cast<Slot*>(std::calloc(n_, sizeof(Slot)));
  if (!slots_) throw std::bad_alloc();
}

SearchMemory::SlotStore::~SlotStore() {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
  if (mapped_) {
    ::munmap(mapped_, mappedBytes_);
    return;
  }
#endif
  std::free(slots_);
}

void SearchMemory::SlotStore::swap(SlotStore& other) noexcept {
  std::swap(slots_, other.slots_);
  std::swap(n_, other.n_);
  std::swap(room_, other.room_);
  std::swap(mapped_, other.mapped_);
  std::swap(mappedBytes_, other.mappedBytes_);
  std::swap(huge_, other.huge_);
}

void SearchMemory::SlotStore::adviseHuge() {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
  // A hint for the whole range; fine if refused. Small tables stay on small
  // pages, where a first touch clears 4 KB rather than 2 MB.
  if (mapped_ && !huge_) ::madvise(static_cast<void*>(slots_), room_ * sizeof(Slot), MADV_HUGEPAGE);
#endif
  huge_ = true;
}

void SearchMemory::SlotStore::widen(std::size_t n) {
  n_ = std::min(std::max(n, n_), room_);
  if (n_ * sizeof(Slot) >= kHugePage) adviseHuge();
}

void SearchMemory::SlotStore::zero() {
  if (slots_) std::memset(static_cast<void*>(slots_), 0, n_ * sizeof(Slot));
}

SearchMemory::SearchMemory(std::size_t cap) : cap_(cap) {}

SearchMemory::SearchMemory(const SearchMemory& other)
    : peak_(other.peak_), cap_(other.cap_), enabled_(other.enabled_) {
  if (other.count_ == 0) return;
  std::size_t n = kInitialSlots;
  while (other.count_ * 2 > n) n *= 2;
  slots_ = SlotStore(n, roomToGrowInPlace());
  setSize(n);
  for (std::size_t i = 0; i < other.slots_.size(); ++i) {
    const Slot& s = other.slots_[i];
    if ((s.stamp >> 4) != other.generation_) continue;
    insertFresh(Slot{s.white, s.black, generation_ << 4 | (s.stamp & 15), s.score});
    ++count_;
  }
}

SearchMemory& SearchMemory::operator=(const SearchMemory& other) {
  if (this != &other) *this = SearchMemory(other);
  return *this;
}

void SearchMemory::insertFresh(const Slot& s) {
  std::size_t i = indexOf(PositionKey{s.white, s.black, std::uint8_t(s.stamp >> 2 & 3), std::uint8_t(s.stamp & 3)});
  while ((slots_[i].stamp >> 4) == generation_) i = (i + 1) & mask_;
  slots_[i] = s;
}

void SearchMemory::setCap(std::size_t cap) { cap_ = cap; }

void SearchMemory::store(const PositionKey& key, std::uint64_t hash, std::int32_t score) {
  if (!enabled_) return;
  if (!slots_) {
    if (cap_ == 0) return;
    // A first table from the heap: many memories never grow past it.
    slots_ = SlotStore(kInitialSlots, kInitialSlots);
    setSize(kInitialSlots);
  }
  const std::uint32_t stamp = stampOf(key);
  for (std::size_t i = slotOf(hash);; i = (i + 1) & mask_) {
    Slot& s = slots_[i];
    if ((s.stamp >> 4) != generation_) {
      if (count_ >= cap_) return;  // full: keep what is there, add nothing
      s = Slot{key.white, key.black, stamp, score};
      ++count_;
      peak_ = std::max(peak_, count_);
      if (count_ * 2 > slots_.size()) grow();
      return;
    }
    if (s.stamp == stamp && s.white == key.white && s.black == key.black) {
      s.score = score;
      return;
    }
  }
}

std::size_t SearchMemory::roomToGrowInPlace() const {
  // The table doubles once it is more than half full, so it ends at the
  // first power of two at least twice the cap. Growing in place sets the
  // entries aside first, which pays off only while they are few: a larger
  // table moves into a mapping of its own at each doubling instead.
  const std::size_t entries = std::min(cap_, kInPlaceSlots / 2);
  return std::max(kInitialSlots, std::bit_ceil(entries * 2));
}

void SearchMemory::grow() {
  const std::size_t n = slots_.size() * 2;
  if (n <= slots_.room()) {
    // In place: the entries are set aside, the generation moves on so that
    // every slot of the old table reads free, and they go back into the
    // wider one.
    std::vector<Slot> live;
    live.reserve(count_);
    for (std::size_t i = 0; i < slots_.size(); ++i)
      if ((slots_[i].stamp >> 4) == generation_) live.push_back(slots_[i]);
    nextGeneration();
    slots_.widen(n);
    setSize(n);
    for (Slot s : live) {
      s.stamp = generation_ << 4 | (s.stamp & 15);
      insertFresh(s);
    }
    return;
  }
  const SlotStore old = std::move(slots_);
  slots_ = SlotStore(n, roomToGrowInPlace());
  setSize(slots_.size());
  for (std::size_t i = 0; i < old.size(); ++i)
    if ((old[i].stamp >> 4) == generation_) insertFresh(old[i]);
}

void SearchMemory::nextGeneration() {
  if (generation_ == kMaxGeneration) {
    slots_.zero();
    generation_ = 1;
  } else {
    ++generation_;
  }
}

void SearchMemory::clear() {
  count_ = 0;
  nextGeneration();
}

}  // namespace cpu::search
