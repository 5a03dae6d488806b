#include "cpu/search_memory.h"

#include <algorithm>

namespace cpu::search {

namespace {
constexpr std::size_t kInitialSlots = 1024;

std::uint64_t mix(std::uint64_t x) {
  x ^= x >> 33;
  x *= 0xff51afd7ed558ccdULL;
  x ^= x >> 33;
  x *= 0xc4ceb9fe1a85ec53ULL;
  x ^= x >> 33;
  return x;
}
}  // namespace

PositionKey positionKey(const Block& board, int mover, int root) {
  return positionKey(fromBlock(board), mover, root);
}

SearchMemory::SearchMemory(std::size_t cap) : cap_(cap) {}

SearchMemory::SearchMemory(const SearchMemory& other)
    : peak_(other.peak_), cap_(other.cap_), enabled_(other.enabled_) {
  if (other.count_ == 0) return;
  std::size_t n = kInitialSlots;
  while (other.count_ * 2 > n) n *= 2;
  slots_.assign(n, Slot{0, 0, 0, 0});
  mask_ = n - 1;
  for (const Slot& s : other.slots_) {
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

std::uint32_t SearchMemory::stampOf(const PositionKey& key) const {
  return generation_ << 4 | std::uint32_t(key.mover & 3) << 2 | std::uint32_t(key.root & 3);
}

std::size_t SearchMemory::indexOf(const PositionKey& key) const {
  const std::uint64_t h =
      mix(key.white * 0x9e3779b97f4a7c15ULL ^ mix(key.black) ^ (std::uint64_t(key.mover) << 8 | key.root));
  return static_cast<std::size_t>(h) & mask_;
}

bool SearchMemory::lookup(const PositionKey& key, std::int32_t& score) const {
  if (!enabled_ || count_ == 0) return false;
  const std::uint32_t stamp = stampOf(key);
  for (std::size_t i = indexOf(key);; i = (i + 1) & mask_) {
    const Slot& s = slots_[i];
    if ((s.stamp >> 4) != generation_) return false;  // free slot ends the probe
    if (s.stamp == stamp && s.white == key.white && s.black == key.black) {
      score = s.score;
      return true;
    }
  }
}

void SearchMemory::store(const PositionKey& key, std::int32_t score) {
  if (!enabled_) return;
  if (slots_.empty()) {
    if (cap_ == 0) return;
    slots_.assign(kInitialSlots, Slot{0, 0, 0, 0});
    mask_ = kInitialSlots - 1;
  }
  const std::uint32_t stamp = stampOf(key);
  for (std::size_t i = indexOf(key);; i = (i + 1) & mask_) {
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
  std::vector<Slot> old;
  old.swap(slots_);
  slots_.assign(old.size() * 2, Slot{0, 0, 0, 0});
  mask_ = slots_.size() - 1;
  for (const Slot& s : old)
    if ((s.stamp >> 4) == generation_) insertFresh(s);
}

void SearchMemory::clear() {
  count_ = 0;
  if (generation_ == kMaxGeneration) {
    std::fill(slots_.begin(), slots_.end(), Slot{0, 0, 0, 0});
    generation_ = 1;
  } else {
    ++generation_;
  }
}

}  // namespace cpu::search
