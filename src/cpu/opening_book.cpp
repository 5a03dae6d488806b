/*
 * Builds and queries the opening book. fromText replays each comma-separated line from the
 * four-disc start and stores each next move of the line under the position it answers, in all
 * eight turned and mirrored forms. replies turns a plain board into the same key. lookup and
 * MG_Joseki try the first-move rule, then draw one stored reply and keep it only if the caller's
 * moves contain it. MG_JosekiYomikomi builds the single shared book that loadedBook returns.
 */
#include "cpu/opening_book.h"

#include <algorithm>
#include <atomic>
#include <mutex>

namespace cpu::book {

using search::bitOfCell;
using search::cellOfBit;
using search::Position;

namespace {

constexpr std::array<int, 12> kCentreRing = {33, 34, 35, 36, 43, 46, 53, 56, 63, 64, 65, 66};

std::uint64_t mix(std::uint64_t x)
{
    x ^= x >> 31;
    x *= 0x7fb5d329728ea185ULL;
    x ^= x >> 27;
    x *= 0x81dadef4bc2dd44dULL;
    x ^= x >> 33;
    return x;
}

// Only such blocks can have the digest of a book position.
bool isPlainBlock(const Block &b)
{
    // Row or column 0 or 9 is border and must hold 255, every other cell 0, 1 or 2; any other byte
    // makes replies return null before hashing.
    for (int cell = 0; cell < 100; ++cell) {
        const int r = cell / 10, c = cell % 10;
        const bool border = r == 0 || r == 9 || c == 0 || c == 9;
        if (border ? b[cell] != 255 : b[cell] > 2)
            return false;
    }
    return true;
}

Position turned(const Position &p, int mode)
{
    Position out;
    for (int bit = 0; bit < 64; ++bit) {
        const Bits m = Bits{1} << bit;
        if (!(p.occupied() & m))
            continue;
        const Bits to = Bits{1} << bitOfCell(MP_Kaiten2(cellOfBit(bit), mode));
        (p.white & m ? out.white : out.black) |= to;
    }
    return out;
}

// The player's move on its own board: -1 refused (nothing placed), 1 the
// opponent must then pass, 0 otherwise.
int playMove(Position &p, int cell, int colour)
{
    if (search::tryMove(p, cell, colour) != 0)
        return -1;
    return search::legalMoves(p, cpu::opponentOf(colour)) ? 0 : 1;
}

std::atomic<bool> g_check{false};
std::atomic<const OpeningBook *> g_book{nullptr};
std::once_flag g_once;

} // namespace

std::size_t BookKeyHash::operator()(const BookKey &k) const noexcept
{
    return static_cast<std::size_t>(mix(k.white ^ mix(k.black + k.lastMover)));
}

int MP_KifuHenkan(std::string_view square) { return squareNameToCell(square); }

int MP_Kaiten2(int cell, int mode)
{
    // Example: cell 45 (row 4, column 5) gives 5 * 10 + 9 - 4 = 55 in mode 0; in mode 1 the column
    // first becomes 9 - 5 = 4, giving 45.
    const int r = cell / 10;
    int c = cell % 10;
    if (mode == 1)
        c = 9 - c;
    return c * 10 + 9 - r;
}

bool MP_Kaiten(Block &board, int mode)
{
    Block a = board, b = board;
    if (mode == 1) {
        // For i = 10r + c, i + 9 - 2c is 10r + 9 - c, the same row with the column mirrored;
        // border cells inside the loop's range only swap with other border cells.
        for (int i = 11; i <= 88; ++i)
            b[i] = a[i + 9 - 2 * (i % 10)];
        a = b;
    }
    for (int r = 1; r <= 8; ++r)
        for (int c = 1; c <= 8; ++c)
            a[10 * c + 9 - r] = b[10 * r + c];
    board = a;
    return true;
}

BookKey MP_JosekiHash(const Block &board, int colour)
{
    const Position p = search::fromBlock(board);
    // The key holds who moved last: colour to move 1 gives 2, 2 gives 1, anything else 0, matching
    // the mover fromText stores after each move.
    const std::uint8_t last = colour == 1 ? 2 : colour == 2 ? 1 : 0;
    return BookKey{p.white, p.black, last};
}

OpeningBook OpeningBook::fromText(std::string_view text)
{
    OpeningBook book;
    book.table_.reserve(16384);
    Position start;
    start.white = Bits{1} << bitOfCell(44) | Bits{1} << bitOfCell(55);
    start.black = Bits{1} << bitOfCell(45) | Bits{1} << bitOfCell(54);

    std::size_t from = 0;
    while (from <= text.size()) {
        std::size_t comma = text.find(',', from);
        if (comma == std::string_view::npos)
            comma = text.size();
        const std::string_view line = text.substr(from, comma - from);
        from = comma + 1;
        if (line.size() <= 2)
            continue;

        Position board = start;
        int mover = cpu::kBlack;
        for (std::size_t p = 0; p < line.size(); p += 2) {
            const int move = MP_KifuHenkan(line.substr(p, 2));
            // The next square of the line is the reply to store; at the line's end it is 0, and a
            // bad letter also gives 0, so neither stores anything.
            const int reply = p + 2 < line.size() ? MP_KifuHenkan(line.substr(p + 2, 2)) : 0;
            const int code = playMove(board, move, mover);
            if (reply > 10) {
                Position scratch = board;
                int r = reply;
                // Steps 0 to 2 add quarter turns, step 3 mirrors and turns, steps 4 to 7 turn the
                // mirrored board, with position and reply turning together; a symmetric position
                // meets the same key again and gets the reply added again.
                for (int step = 0; step < 8; ++step) {
                    book.table_[BookKey{scratch.white, scratch.black, static_cast<std::uint8_t>(mover)}].push_back(
                        static_cast<std::uint8_t>(r));
                    ++book.replies_;
                    const int mode = step == 3 ? 1 : 0;
                    scratch = turned(scratch, mode);
                    r = MP_Kaiten2(r, mode);
                }
            }
            // The mover changes only after a plain move; after a move that forces a pass (1) or a
            // refused one (-1) the same colour plays next.
            if (code == 0)
                mover = cpu::opponentOf(mover);
        }
    }
    return book;
}

const std::vector<std::uint8_t> *OpeningBook::replies(const Block &board, int colourToMove) const
{
    if (!isPlainBlock(board))
        return nullptr;
    const auto it = table_.find(MP_JosekiHash(board, colourToMove));
    return it == table_.end() ? nullptr : &it->second;
}

namespace {
int pickReply(const std::vector<std::uint8_t> &replies, const std::vector<int> &moves, const RandomInt &randomInt)
{
    std::size_t index = 0;
    if (replies.size() > 1) {
        const int last = static_cast<int>(replies.size()) - 1;
        // Without a generator the first stored reply is taken; the clamp keeps any draw inside the
        // list. Example: stored {56, 56, 43} gives 56 two draws in three.
        index = static_cast<std::size_t>(std::clamp(randomInt ? randomInt(0, last) : 0, 0, last));
    }
    const int reply = replies[index];
    for (int m : moves)
        if (m == reply)
            return m;
    return -1;
}

// -1 when the first-move rule does not apply, else the drawn cell.
int firstMove(const Block &board, const std::vector<int> &moves, const RandomInt &randomInt)
{
    if (moves.size() != 4)
        return -1;
    // Applies only with exactly four moves and all twelve kCentreRing cells empty; then one of the
    // four is drawn evenly, or the first without a generator.
    for (int cell : kCentreRing)
        if (board[cell] > 0)
            return -1;
    const int i = std::clamp(randomInt ? randomInt(0, 3) : 0, 0, 3);
    return moves[static_cast<std::size_t>(i)];
}
} // namespace

int OpeningBook::lookup(const Block &board, const std::vector<int> &moves, int colour, const RandomInt &randomInt) const
{
    if (const int first = firstMove(board, moves, randomInt); first >= 0)
        return first;
    const std::vector<std::uint8_t> *r = replies(board, colour);
    return r ? pickReply(*r, moves, randomInt) : -2;
}

void MG_JosekiYomikomi()
{
    std::call_once(g_once, [] {
        g_check.store(true);
        static const OpeningBook book = OpeningBook::fromText(builtInText());
        // The release store pairs with the acquire load in loadedBook, so a thread that sees the
        // pointer also sees the finished table.
        g_book.store(&book, std::memory_order_release);
    });
}

bool g_JosekiCheck() { return g_check.load(); }

const OpeningBook *loadedBook() { return g_book.load(std::memory_order_acquire); }

int MG_Joseki(const Block &board, const std::vector<int> &moves, int colour, const RandomInt &randomInt)
{
    if (const int first = firstMove(board, moves, randomInt); first >= 0)
        return first;
    const OpeningBook *book = loadedBook();
    if (!book)
        return -2;
    const std::vector<std::uint8_t> *r = book->replies(board, colour);
    return r ? pickReply(*r, moves, randomInt) : -2;
}

} // namespace cpu::book
