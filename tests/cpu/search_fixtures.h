#pragma once
// Shared helpers for the search tests: boards drawn as text, a plain
// byte-board mover written independently of the engine's bit sets, seeded
// random positions and a brute-force minimax with the engine's pass rule.

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "cpu/search.h"

namespace search_fixtures {

using cpu::search::Block;
using List = std::vector<int>;

inline constexpr int W = 1; // white
inline constexpr int B = 2; // black

inline int other(int c) { return c == 1 ? 2 : 1; }

// Eight rows of eight characters: '.' empty, 'o' white, 'x' black.
inline Block board(const std::array<const char *, 8> &rows)
{
    Block b;
    b.fill(255);
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 8; ++c) {
            const char ch = rows[r][c];
            b[(r + 1) * 10 + c + 1] = ch == 'o' ? W : ch == 'x' ? B : 0;
        }
    return b;
}

inline Block startBoard()
{
    return board({"........", "........", "........", "...ox...", "...xo...", "........", "........", "........"});
}

inline constexpr int kSteps[8] = {-10, -9, 1, 11, 10, 9, -1, -11};

inline bool captures(const Block &b, int cell, int colour)
{
    if (b[cell] != 0)
        return false;
    for (int d : kSteps) {
        int p = cell + d, seen = 0;
        while (b[p] == other(colour)) {
            p += d;
            ++seen;
        }
        if (seen > 0 && b[p] == colour)
            return true;
    }
    return false;
}

inline List legal(const Block &b, int colour)
{
    List out;
    for (int cell = 0; cell < 100; ++cell)
        if (b[cell] == 0 && captures(b, cell, colour))
            out.push_back(cell);
    return out;
}

inline bool play(Block &b, int cell, int colour)
{
    if (!captures(b, cell, colour))
        return false;
    for (int d : kSteps) {
        int p = cell + d;
        while (b[p] == other(colour))
            p += d;
        if (b[p] == colour)
            for (int q = cell + d; q != p; q += d)
                b[q] = static_cast<std::uint8_t>(colour);
    }
    b[cell] = static_cast<std::uint8_t>(colour);
    return true;
}

inline int count(const Block &b, int colour) { return static_cast<int>(std::count(b.begin(), b.end(), colour)); }
inline int empties(const Block &b) { return static_cast<int>(std::count(b.begin(), b.end(), 0)); }

struct Game {
    Block board;
    int toMove;
};

// A random game from the start, stopped when `empty` squares are left and the
// side to move has a move; retried with the next seed until that happens.
inline Game randomPosition(std::uint32_t seed, int empty)
{
    for (;; ++seed) {
        std::mt19937 rng(seed);
        Block b = startBoard();
        int colour = B;
        bool ok = true;
        while (empties(b) > empty) {
            List moves = legal(b, colour);
            if (moves.empty()) {
                colour = other(colour);
                moves = legal(b, colour);
                if (moves.empty()) {
                    ok = false;
                    break;
                }
            }
            play(b, moves[rng() % moves.size()], colour);
            colour = other(colour);
        }
        if (!ok)
            continue;
        if (legal(b, colour).empty())
            colour = other(colour);
        if (!legal(b, colour).empty())
            return Game{b, colour};
    }
}

// Minimax with the engine's rules: a pass costs a ply, the leaf is taken at
// one ply left or when neither side can move. `Leaf` scores a final board.
template <class Leaf>
int minimaxNode(const Block &b, int colour, int depth, bool maximising, const Leaf &leaf)
{
    int best = maximising ? std::numeric_limits<int>::min() : std::numeric_limits<int>::max();
    for (int m : legal(b, colour)) {
        Block child = b;
        play(child, m, colour);
        int v;
        if (depth <= 1) {
            v = leaf(child);
        } else if (!legal(child, other(colour)).empty()) {
            v = minimaxNode(child, other(colour), depth - 1, !maximising, leaf);
        } else if (!legal(child, colour).empty()) {
            v = minimaxNode(child, colour, depth - 1, maximising, leaf);
        } else {
            v = leaf(child);
        }
        best = maximising ? std::max(best, v) : std::min(best, v);
    }
    return best;
}

// Value of each root move for the root colour.
template <class Leaf>
std::vector<int> rootValues(const Block &b, int colour, int depth, const Leaf &leaf)
{
    std::vector<int> values;
    for (int m : legal(b, colour)) {
        Block child = b;
        play(child, m, colour);
        int v;
        if (depth <= 1)
            v = leaf(child);
        else if (!legal(child, other(colour)).empty())
            v = minimaxNode(child, other(colour), depth - 1, false, leaf);
        else if (!legal(child, colour).empty())
            v = minimaxNode(child, colour, depth - 1, true, leaf);
        else
            v = leaf(child);
        values.push_back(v);
    }
    return values;
}

// An evaluation that a test scripts; it records every call.
class ScriptedEvaluator : public cpu::search::Evaluator {
public:
    std::function<int(const Block &, int cell, int colour, int mode, int root)> fn;
    std::vector<int> calls; // cells, in call order

    int basic(const Block &b, int cell, int colour, int mode, int root) override
    {
        calls.push_back(cell);
        return fn ? fn(b, cell, colour, mode, root) : 0;
    }
    int extended(const Block &b, int cell, int colour, int mode, int root) override
    {
        calls.push_back(cell);
        return fn ? fn(b, cell, colour, mode, root) : 0;
    }
};

// Disc difference plus a little positional noise, so searches have something
// to choose by.
class DiscEvaluator : public cpu::search::Evaluator {
public:
    int basic(const Block &b, int, int, int mode, int root) override { return score(b, root, mode); }
    int extended(const Block &b, int, int, int mode, int root) override { return score(b, root, mode + 1); }

private:
    static int score(const Block &b, int root, int salt)
    {
        int s = 0;
        for (int cell = 11; cell <= 88; ++cell) {
            const int w = (cell * 7 + salt) % 5 - 1;
            if (b[cell] == root)
                s += 1 + w;
            else if (b[cell] == other(root))
                s -= 1 + w;
        }
        return s;
    }
};

// A searcher on its own memory, time-out flag and log, for the solver tests.
struct SolverRig {
    cpu::search::SearchMemory memory;
    cpu::AtomicFlag timeOut;
    std::vector<std::string> lines;
    Block own{};

    cpu::search::Searcher make()
    {
        cpu::search::SearchContext ctx;
        ctx.ownBoard = &own;
        ctx.memory = &memory;
        ctx.timeOut = &timeOut;
        ctx.log = [this](const std::string &s) { lines.push_back(s); };
        return cpu::search::Searcher(ctx);
    }
};

} // namespace search_fixtures
