#pragma once
// Bit-set form of a position for the searches. The searches receive and hand
// out 100-byte board blocks, but inside they play millions of moves, so they
// work on two 64-bit sets (one bit per playing cell) and only build a block
// again where an evaluation asks for one.
//
// Bit b stands for row b / 8 + 1 and column b % 8 + 1, i.e. cell
// (b / 8 + 1) * 10 + b % 8 + 1. Ascending bits are therefore ascending cells,
// which keeps every move list in the cell order the rules demand.

#include <array>
#include <bit>
#include <cstdint>
#include <utility>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "cpu/cpu_board.h"

namespace cpu::search {

using Bits = std::uint64_t;
using Block = cpu::Board;

constexpr int cellOfBit(int bit) { return (bit / 8 + 1) * 10 + bit % 8 + 1; }

// -1 for any index that is not one of the 64 playing cells.
constexpr int bitOfCell(int cell) {
  if (cell < 11 || cell > 88) return -1;
  const int row = cell / 10, col = cell % 10;
  if (col < 1 || col > 8) return -1;
  return (row - 1) * 8 + (col - 1);
}

struct Position {
  Bits white = 0;
  Bits black = 0;

  constexpr Bits of(int colour) const { return colour == kWhite ? white : black; }
  constexpr Bits& of(int colour) { return colour == kWhite ? white : black; }
  constexpr Bits occupied() const { return white | black; }
  constexpr Bits empty() const { return ~(white | black); }
  bool operator==(const Position&) const = default;
};

namespace detail {
inline constexpr Bits kNotA = 0xfefefefefefefefeULL;  // column 1 cleared
inline constexpr Bits kNotH = 0x7f7f7f7f7f7f7f7fULL;  // column 8 cleared

// Directions in the rules' order: N, NE, E, SE, S, SW, W, NW.
template <int Dir>
constexpr Bits shift(Bits b) {
  if constexpr (Dir == 0) return b >> 8;
  else if constexpr (Dir == 1) return (b >> 7) & kNotA;
  else if constexpr (Dir == 2) return (b << 1) & kNotA;
  else if constexpr (Dir == 3) return (b << 9) & kNotA;
  else if constexpr (Dir == 4) return b << 8;
  else if constexpr (Dir == 5) return (b << 7) & kNotH;
  else if constexpr (Dir == 6) return (b >> 1) & kNotH;
  else return (b >> 9) & kNotH;
}

// Opponent discs that can sit inside a capturing run in direction Dir: a run
// that goes sideways never holds a disc of an edge column (the disc before it
// and the one after it would be off the row), so masking those out once
// keeps the shifted runs from wrapping into the next row.
template <int Dir>
constexpr Bits runnable(Bits opp) {
  if constexpr (Dir == 0 || Dir == 4) return opp;
  else return opp & 0x7e7e7e7e7e7e7e7eULL;
}

template <int Dir>
constexpr Bits step(Bits b) {
  if constexpr (Dir == 0) return b >> 8;
  else if constexpr (Dir == 1) return b >> 7;
  else if constexpr (Dir == 2) return b << 1;
  else if constexpr (Dir == 3) return b << 9;
  else if constexpr (Dir == 4) return b << 8;
  else if constexpr (Dir == 5) return b << 7;
  else if constexpr (Dir == 6) return b >> 1;
  else return b >> 9;
}

template <int Dir>
constexpr Bits movesOneDir(Bits own, Bits opp, Bits empty) {
  const Bits o = runnable<Dir>(opp);
  Bits t = step<Dir>(own) & o;
  t |= step<Dir>(t) & o;
  t |= step<Dir>(t) & o;
  t |= step<Dir>(t) & o;
  t |= step<Dir>(t) & o;
  t |= step<Dir>(t) & o;
  return step<Dir>(t) & empty;
}

// The cells a disc on `bit` looks along in direction Dir, up to the edge.
template <int Dir>
constexpr Bits ray(int bit) {
  Bits r = 0;
  for (Bits x = shift<Dir>(Bits{1} << bit); x; x = shift<Dir>(x)) r |= x;
  return r;
}

template <std::size_t... Dir>
constexpr std::array<std::array<Bits, 64>, 8> rayTable(std::index_sequence<Dir...>) {
  std::array<std::array<Bits, 64>, 8> rays{};
  for (int bit = 0; bit < 64; ++bit) ((rays[Dir][bit] = ray<static_cast<int>(Dir)>(bit)), ...);
  return rays;
}
inline constexpr std::array<std::array<Bits, 64>, 8> kRays = rayTable(std::make_index_sequence<8>{});

// The discs turned along one ray: those before the first cell of the ray
// that holds no opponent disc, when that cell holds an own disc. Directions
// 2 to 5 run towards higher bits, so that cell is the ray's lowest such bit;
// the others run towards lower bits and take the highest.
template <int Dir>
constexpr Bits flipsOneDir(int bit, Bits own, Bits opp) {
  const Bits ray = kRays[Dir][bit];
  const Bits stop = ray & ~opp;
  if constexpr (Dir >= 2 && Dir <= 5) {
    const Bits first = stop & (Bits{0} - stop) & own;
    return first ? (first - 1) & ray : 0;
  } else {
    const Bits first = std::bit_floor(stop) & own;
    return ray & (Bits{0} - (first << 1));
  }
}
}  // namespace detail

namespace detail {
// The rays of each cell four directions to a vector: first the four that run
// towards higher bits (E, SE, S, SW: directions 2 to 5), then the four that
// run towards lower bits (N, NE, W, NW: directions 0, 1, 6, 7).
struct alignas(64) RayQuads {
  Bits up[4];
  Bits down[4];
};
constexpr std::array<RayQuads, 64> rayQuadTable() {
  std::array<RayQuads, 64> t{};
  for (int bit = 0; bit < 64; ++bit) {
    t[bit].up[0] = kRays[2][bit], t[bit].up[1] = kRays[3][bit];
    t[bit].up[2] = kRays[4][bit], t[bit].up[3] = kRays[5][bit];
    t[bit].down[0] = kRays[0][bit], t[bit].down[1] = kRays[1][bit];
    t[bit].down[2] = kRays[6][bit], t[bit].down[3] = kRays[7][bit];
  }
  return t;
}
inline constexpr std::array<RayQuads, 64> kRayQuads = rayQuadTable();

#if defined(__x86_64__)
#define QVO_VECTOR_FLIPS 1
// flipsOf with four rays at a time. Built for their instruction sets whatever
// the build's own target, so a test can hold them against flipsOf on any
// processor that has them; the searches call them only where the build
// targets that set (see flips()), and then they are inlined.
//
// Towards higher bits the first cell past the opponent's run is the lowest
// set bit of the ray's non-opponent cells, as in flipsOneDir.
// Towards lower bits it is the highest one: without a vector bit scan, the
// non-opponent cells are smeared down the ray (by 1, 2 and 4 steps, enough
// for a ray of at most 7 cells), which marks that cell and all beyond it; the
// cells before it are the run, and that cell is the one the smear shifted by
// one more step leaves out. Bits a smear pushes past a row end stay below the
// ray and are masked off with it.
[[gnu::target("avx2"), gnu::always_inline]] inline Bits flipsAvx2(int bit, Bits own, Bits opp) {
  const __m256i o = _mm256_set1_epi64x(static_cast<long long>(own));
  const __m256i p = _mm256_set1_epi64x(static_cast<long long>(opp));
  const __m256i zero = _mm256_setzero_si256();
  const __m256i up = _mm256_load_si256(reinterpret_cast<const __m256i*>(kRayQuads[bit].up));
  const __m256i down = _mm256_load_si256(reinterpret_cast<const __m256i*>(kRayQuads[bit].down));

  const __m256i upStops = _mm256_andnot_si256(p, up);
  const __m256i upFirst = _mm256_and_si256(_mm256_and_si256(upStops, _mm256_sub_epi64(zero, upStops)), o);
  const __m256i upRun = _mm256_and_si256(_mm256_add_epi64(upFirst, _mm256_set1_epi64x(-1)), up);
  const __m256i upFlips = _mm256_andnot_si256(_mm256_cmpeq_epi64(upFirst, zero), upRun);

  const __m256i step1 = _mm256_setr_epi64x(8, 7, 1, 9);
  const __m256i step2 = _mm256_setr_epi64x(16, 14, 2, 18);
  const __m256i step4 = _mm256_setr_epi64x(32, 28, 4, 36);
  const __m256i downStops = _mm256_andnot_si256(p, down);
  __m256i beyond = _mm256_or_si256(downStops, _mm256_srlv_epi64(downStops, step1));
  beyond = _mm256_or_si256(beyond, _mm256_srlv_epi64(beyond, step2));
  beyond = _mm256_or_si256(beyond, _mm256_srlv_epi64(beyond, step4));
  const __m256i downFirst = _mm256_andnot_si256(_mm256_srlv_epi64(beyond, step1), downStops);
  const __m256i downOpen = _mm256_cmpeq_epi64(_mm256_and_si256(downFirst, o), zero);
  const __m256i downFlips = _mm256_andnot_si256(downOpen, _mm256_andnot_si256(beyond, down));

  const __m256i all = _mm256_or_si256(upFlips, downFlips);
  const __m128i half = _mm_or_si128(_mm256_castsi256_si128(all), _mm256_extracti128_si256(all, 1));
  return static_cast<Bits>(_mm_cvtsi128_si64(_mm_or_si128(half, _mm_unpackhi_epi64(half, half))));
}

// The same where the processor counts leading zeros per lane: the highest
// non-opponent cell towards lower bits comes straight from the count (a lane
// with none counts 64, and a shift by 64 gives 0).
[[gnu::target("avx2,avx512f,avx512vl,avx512cd"), gnu::always_inline]] inline Bits flipsAvx512(int bit, Bits own, Bits opp) {
  const __m256i o = _mm256_set1_epi64x(static_cast<long long>(own));
  const __m256i p = _mm256_set1_epi64x(static_cast<long long>(opp));
  const __m256i zero = _mm256_setzero_si256();
  const __m256i up = _mm256_load_si256(reinterpret_cast<const __m256i*>(kRayQuads[bit].up));
  const __m256i down = _mm256_load_si256(reinterpret_cast<const __m256i*>(kRayQuads[bit].down));

  const __m256i upStops = _mm256_andnot_si256(p, up);
  const __m256i upFirst = _mm256_and_si256(upStops, _mm256_sub_epi64(zero, upStops));
  const __mmask8 upClosed = _mm256_test_epi64_mask(upFirst, o);
  const __m256i upFlips = _mm256_maskz_and_epi64(upClosed, _mm256_add_epi64(upFirst, _mm256_set1_epi64x(-1)), up);

  const __m256i downStops = _mm256_andnot_si256(p, down);
  const __m256i downFirst =
      _mm256_srlv_epi64(_mm256_set1_epi64x(static_cast<long long>(Bits{1} << 63)), _mm256_lzcnt_epi64(downStops));
  const __mmask8 downClosed = _mm256_test_epi64_mask(downFirst, o);
  const __m256i downFlips =
      _mm256_maskz_and_epi64(downClosed, _mm256_sub_epi64(zero, _mm256_add_epi64(downFirst, downFirst)), down);

  const __m256i all = _mm256_or_si256(upFlips, downFlips);
  const __m128i half = _mm_or_si128(_mm256_castsi256_si128(all), _mm256_extracti128_si256(all, 1));
  return static_cast<Bits>(_mm_cvtsi128_si64(_mm_or_si128(half, _mm_unpackhi_epi64(half, half))));
}

// legalMovesOf with four directions to a vector, each lane running its
// direction both ways (shifts towards higher and towards lower bits), with
// the same edge masks and the same six steps.
[[gnu::target("avx2"), gnu::always_inline]] inline Bits legalMovesAvx2(Bits own, Bits opp) {
  const __m256i shift = _mm256_setr_epi64x(8, 7, 1, 9);
  const long long inner = static_cast<long long>(opp & 0x7e7e7e7e7e7e7e7eULL);
  const __m256i o = _mm256_setr_epi64x(static_cast<long long>(opp), inner, inner, inner);
  const __m256i mine = _mm256_set1_epi64x(static_cast<long long>(own));
  __m256i up = _mm256_and_si256(_mm256_sllv_epi64(mine, shift), o);
  __m256i down = _mm256_and_si256(_mm256_srlv_epi64(mine, shift), o);
  for (int i = 0; i < 5; ++i) {
    up = _mm256_or_si256(up, _mm256_and_si256(_mm256_sllv_epi64(up, shift), o));
    down = _mm256_or_si256(down, _mm256_and_si256(_mm256_srlv_epi64(down, shift), o));
  }
  const __m256i all = _mm256_or_si256(_mm256_sllv_epi64(up, shift), _mm256_srlv_epi64(down, shift));
  const __m128i half = _mm_or_si128(_mm256_castsi256_si128(all), _mm256_extracti128_si256(all, 1));
  return static_cast<Bits>(_mm_cvtsi128_si64(_mm_or_si128(half, _mm_unpackhi_epi64(half, half)))) & ~(own | opp);
}
#endif
}  // namespace detail

// Every empty cell where the side holding `own` would capture.
constexpr Bits legalMovesOf(Bits own, Bits opp) {
  using namespace detail;
  const Bits e = ~(own | opp);
  return movesOneDir<0>(own, opp, e) | movesOneDir<1>(own, opp, e) | movesOneDir<2>(own, opp, e) |
         movesOneDir<3>(own, opp, e) | movesOneDir<4>(own, opp, e) | movesOneDir<5>(own, opp, e) |
         movesOneDir<6>(own, opp, e) | movesOneDir<7>(own, opp, e);
}

// Every cell where `colour` would capture, as a bit set.
constexpr Bits legalMoves(const Position& p, int colour) {
  return legalMovesOf(p.of(colour), p.of(opponentOf(colour)));
}

// legalMovesOf as the solvers call it (see flips() below).
[[gnu::always_inline]] inline Bits legal(Bits own, Bits opp) {
#if defined(QVO_VECTOR_FLIPS) && defined(__AVX2__)
  return detail::legalMovesAvx2(own, opp);
#else
  return legalMovesOf(own, opp);
#endif
}
inline Bits legal(const Position& p, int colour) { return legal(p.of(colour), p.of(opponentOf(colour))); }

// Discs a disc of the side holding `own` on `bit` would turn.
constexpr Bits flipsOf(int bit, Bits own, Bits opp) {
  using namespace detail;
  return flipsOneDir<0>(bit, own, opp) | flipsOneDir<1>(bit, own, opp) | flipsOneDir<2>(bit, own, opp) |
         flipsOneDir<3>(bit, own, opp) | flipsOneDir<4>(bit, own, opp) | flipsOneDir<5>(bit, own, opp) |
         flipsOneDir<6>(bit, own, opp) | flipsOneDir<7>(bit, own, opp);
}

// flipsOf as the searches call it: the vector form where the build targets
// a processor that has it, otherwise flipsOf itself. Every form gives the
// same bits (tests/cpu/search_board_test.cpp holds each one the processor
// running the tests has against flipsOf).
[[gnu::always_inline]] inline Bits flips(int bit, Bits own, Bits opp) {
#if defined(QVO_VECTOR_FLIPS) && defined(__AVX512VL__) && defined(__AVX512CD__)
  return detail::flipsAvx512(bit, own, opp);
#elif defined(QVO_VECTOR_FLIPS) && defined(__AVX2__)
  return detail::flipsAvx2(bit, own, opp);
#else
  return flipsOf(bit, own, opp);
#endif
}

// Discs a disc of `colour` on `bit` would turn; 0 when it captures nothing.
constexpr Bits flipsFor(const Position& p, int bit, int colour) {
  return flipsOf(bit, p.of(colour), p.of(opponentOf(colour)));
}

namespace detail {
constexpr std::array<Bits, 64> neighbourTable() {
  std::array<Bits, 64> t{};
  for (int bit = 0; bit < 64; ++bit) {
    const Bits b = Bits{1} << bit;
    t[bit] = shift<0>(b) | shift<1>(b) | shift<2>(b) | shift<3>(b) | shift<4>(b) | shift<5>(b) | shift<6>(b) |
             shift<7>(b);
  }
  return t;
}
}  // namespace detail
// The up to eight cells next to each cell: a move there captures nothing
// unless one of them holds an opponent disc.
inline constexpr std::array<Bits, 64> kNeighbours = detail::neighbourTable();

// The trial move: plays `cell` for `colour` on `p` and returns 0, or returns
// -1 and leaves `p` alone when the cell is not an empty playing cell or the
// disc would capture nothing.
constexpr int tryMove(Position& p, int cell, int colour) {
  const int bit = bitOfCell(cell);
  if (bit < 0 || !isColour(colour)) return -1;
  const Bits m = Bits{1} << bit;
  if (p.occupied() & m) return -1;
  const Bits f = flipsFor(p, bit, colour);
  if (!f) return -1;
  p.of(colour) |= m | f;
  p.of(opponentOf(colour)) &= ~f;
  return 0;
}

// The position after a legal move of `colour` on `bit` that turns `flips`
// (non-empty, all the opponent's, the cell empty), built without choosing a
// side by reference: each side only changes by bits it toggles.
constexpr Position played(const Position& p, int colour, int bit, Bits flips) {
  const Bits m = Bits{1} << bit;
  const Bits toWhite = colour == kWhite ? m : 0;
  return Position{p.white ^ flips ^ toWhite, p.black ^ flips ^ (m ^ toWhite)};
}

// The processor's bit count where the build may use it; otherwise a
// branch-free sum rather than a library call.
constexpr int bitCount(Bits b) {
#if defined(__POPCNT__)
  return std::popcount(b);
#else
  b = b - ((b >> 1) & 0x5555555555555555ULL);
  b = (b & 0x3333333333333333ULL) + ((b >> 2) & 0x3333333333333333ULL);
  b = (b + (b >> 4)) & 0x0f0f0f0f0f0f0f0fULL;
  return static_cast<int>((b * 0x0101010101010101ULL) >> 56);
#endif
}

constexpr int discs(const Position& p, int colour) { return bitCount(p.of(colour)); }

// A move list as the searches keep it on the stack: cells in list order.
struct CellList {
  int n = 0;
  std::array<int, 64> cells{};

  void push(int cell) { cells[n++] = cell; }
  int operator[](int i) const { return cells[i]; }
  int& operator[](int i) { return cells[i]; }
  bool empty() const { return n == 0; }
  int size() const { return n; }
  const int* begin() const { return cells.data(); }
  const int* end() const { return cells.data() + n; }
};

// Legal cells of `colour`, ascending.
inline CellList moveList(const Position& p, int colour) {
  CellList list;
  for (Bits m = legalMoves(p, colour); m; m &= m - 1) list.push(cellOfBit(std::countr_zero(m)));
  return list;
}

// Reads the 64 playing cells of a block; other bytes on them count as empty.
Position fromBlock(const Block& block);
// A block with the border at 255 and the 64 playing cells of `p`.
Block toBlock(const Position& p);
void toBlock(const Position& p, Block& out);

}  // namespace cpu::search
