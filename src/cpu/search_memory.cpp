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

}  // namespace

PositionKey positionKey(const Block& board, int mover, int root) {
  return positionKey(fromBlock(board), mover, root);
}

SearchMemory::SlotStore::SlotStore(std::size_t n) : n_(n) {
  const std::size_t bytes = n * sizeof(Slot);
#if defined(__linux__) && defined(MADV_HUGEPAGE)
  if (bytes >= kHugePage) {
    // Mapped one huge page longer so the slots can start on a huge-page
    // boundary; fresh anonymous pages read as zero.
    const std::size_t mappedBytes = bytes + kHugePage;
    void* p = ::mmap(nullptr, mappedBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p != MAP_FAILED) {
      const std::uintptr_t start = (reinterpret_cast<std::uintptr_t>(p) + kHugePage - 1) & ~(kHugePage - 1);
      ::madvise(reinterpret_cast<void*>(start), bytes, MADV_HUGEPAGE);  // a hint; fine if refused
      mapped_ = p;
      mappedBytes_ = mappedBytes;
      slots_ = reinterpret_cast<Slot*>(start);
      return;
    }
  }
#endif
  slots_ = static_cast<Slot*>(std::calloc(n, sizeof(Slot)));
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
  std::swap(mapped_, other.mapped_);
  std::swap(mappedBytes_, other.mappedBytes_);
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
  slots_ = SlotStore(n);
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
    slots_ = SlotStore(kInitialSlots);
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

void SearchMemory::grow() {
  const SlotStore old = std::move(slots_);
  slots_ = SlotStore(old.size() * 2);
  setSize(slots_.size());
  for (std::size_t i = 0; i < old.size(); ++i)
    if ((old[i].stamp >> 4) == generation_) insertFresh(old[i]);
}

void SearchMemory::clear() {
  count_ = 0;
  if (generation_ == kMaxGeneration) {
    slots_.zero();
    generation_ = 1;
  } else {
    ++generation_;
  }
}

}  // namespace cpu::search
