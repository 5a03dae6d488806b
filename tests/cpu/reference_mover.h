#pragma once
// An independent, deliberately plain mover for checking the computer
// player's rules: a 10x10 grid addressed by (row, column), one scan per
// direction, no shared code with the library.

#include "cpu/cpu_board.h"

#include <array>
#include <vector>

namespace refmover {

struct Grid {
    int v[10][10];
};

inline Grid fromBoard(const cpu::Board &b)
{
    Grid g{};
    for (int r = 0; r < 10; ++r)
        for (int c = 0; c < 10; ++c)
            g.v[r][c] = b[static_cast<std::size_t>(r * 10 + c)];
    return g;
}

inline cpu::Board toBoard(const Grid &g)
{
    cpu::Board b{};
    for (int r = 0; r < 10; ++r)
        for (int c = 0; c < 10; ++c)
            b[static_cast<std::size_t>(r * 10 + c)] = static_cast<std::uint8_t>(g.v[r][c]);
    return b;
}

// Direction order north, north-east, east, south-east, south, south-west,
// west, north-west as (row, column) steps.
inline constexpr int kDr[8] = {-1, -1, 0, 1, 1, 1, 0, -1};
inline constexpr int kDc[8] = {0, 1, 1, 1, 0, -1, -1, -1};

inline bool onGrid(int r, int c) { return r >= 0 && r < 10 && c >= 0 && c < 10; }

// Cells captured by `colour` from (r, c) in direction d (empty: none). A
// walk passes any byte other than the colour, 0 and 255. Index arithmetic of
// the block lets a row step run on into the next row (west of column 0 is
// column 9 of the row above), so the walk follows the linear index.
inline std::vector<int> captured(const Grid &g, int cell, int d, int colour)
{
    const int step = kDr[d] * 10 + kDc[d];
    std::vector<int> run;
    for (int p = cell + step; p >= 0 && p < 100; p += step) {
        const int v = g.v[p / 10][p % 10];
        if (v == colour)
            return run;
        if (v == 0 || v == 255)
            return {};
        run.push_back(p);
    }
    return {};
}

inline bool canCapture(const Grid &g, int cell, int colour)
{
    for (int d = 0; d < 8; ++d)
        if (!captured(g, cell, d, colour).empty())
            return true;
    return false;
}

// Plays a legal move (cell empty and capturing); returns the turned cells,
// empty when the move is refused (and the grid unchanged).
inline std::vector<int> play(Grid &g, int cell, int colour)
{
    if (cell < 0 || cell >= 100 || g.v[cell / 10][cell % 10] != 0)
        return {};
    std::vector<int> turned;
    for (int d = 0; d < 8; ++d)
        for (int p : captured(g, cell, d, colour))
            turned.push_back(p);
    if (turned.empty())
        return {};
    const int opp = colour == 1 ? 2 : 1;
    g.v[cell / 10][cell % 10] = colour;
    std::vector<int> really;
    for (int p : turned)
        if (g.v[p / 10][p % 10] == opp) {
            g.v[p / 10][p % 10] = colour;
            really.push_back(p);
        }
    return really;
}

// Legal moves of the colour among the playing cells, ascending.
inline std::vector<int> legalMoves(const Grid &g, int colour)
{
    std::vector<int> out;
    for (int r = 1; r <= 8; ++r)
        for (int c = 1; c <= 8; ++c)
            if (g.v[r][c] == 0 && canCapture(g, r * 10 + c, colour))
                out.push_back(r * 10 + c);
    return out;
}

// Empty cells anywhere on the block where the colour captures.
inline int replyCount(const Grid &g, int colour)
{
    int n = 0;
    for (int p = 0; p < 100; ++p)
        if (g.v[p / 10][p % 10] == 0 && canCapture(g, p, colour))
            ++n;
    return n;
}

} // namespace refmover
