#pragma once
// The opening book: every position of the built-in openings, entered under
// all eight symmetries of the board, with the replies the openings give there.
// A reply is kept once per line and symmetry that reaches it, so the list
// doubles as a weighting for the random draw.
//
// The book is built once per program run (MG_JosekiYomikomi) and then only
// read; the build publishes it to the search thread before any lookup can see
// it, so lookups need no lock.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "cpu/search_board.h"

namespace cpu::book {

using search::Bits;
using search::Block;
using RandomInt = std::function<int(int lo, int hi)>;

const char *builtInText();

// Exact stand-in for the digest of the 100 bytes and the colour that made the
// last move: boards in the book always have the border at 255 and only 0, 1,
// 2 on the playing cells, so the two bit sets and the colour say the same.
struct BookKey {
    Bits white = 0;
    Bits black = 0;
    std::uint8_t lastMover = 0; // 0 when the side to move was not a piece code
    bool operator==(const BookKey &) const = default;
};

struct BookKeyHash {
    std::size_t operator()(const BookKey &k) const noexcept;
};

class OpeningBook {
public:
    // Builds the dictionary from a book text (lines separated by commas).
    static OpeningBook fromText(std::string_view text);

    std::size_t keyCount() const { return table_.size(); }
    std::size_t replyCount() const { return replies_; }
    // The stored replies of a position with `colourToMove` to move, in the
    // order they were met; null when the position is not in the book.
    const std::vector<std::uint8_t> *replies(const Block &board, int colourToMove) const;
    // Book result: a cell of `moves`, -1 when the drawn reply is not in
    // `moves`, -2 when the position is not in the book.
    int lookup(const Block &board, const std::vector<int> &moves, int colour, const RandomInt &randomInt) const;
    template <class Fn>
    void forEachKey(Fn &&fn) const
    {
        for (const auto &entry : table_)
            fn(entry.first);
    }

private:
    std::unordered_map<BookKey, std::vector<std::uint8_t>, BookKeyHash> table_;
    std::size_t replies_ = 0;
};

// ---- The module's operations.
// Builds the built-in book once; later calls do nothing. Safe from any thread.
void MG_JosekiYomikomi();
// True once a load has started.
bool g_JosekiCheck();
// The built-in book, or null before MG_JosekiYomikomi.
const OpeningBook *loadedBook();
// The lookup the levels ask. The first-move rule works without a loaded
// book; anything else gives -2 until the book is loaded.
int MG_Joseki(const Block &board, const std::vector<int> &moves, int colour, const RandomInt &randomInt);

BookKey MP_JosekiHash(const Block &board, int colour);
// "f5" -> 56; 0 when the letter is not a to h.
int MP_KifuHenkan(std::string_view square);
// Mode 0: a quarter turn (row r, column c -> row c, column 9 - r); mode 1:
// mirror left to right, then the quarter turn. Cells outside 8x8 stay.
bool MP_Kaiten(Block &board, int mode);
int MP_Kaiten2(int cell, int mode);

} // namespace cpu::book
