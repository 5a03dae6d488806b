// The board-shape string, as it comes from a custom-boards file, a peer's
// match terms or a special-board record: whatever it holds, the reader gives
// a board or a reason, and a board it gives writes back to a string that
// reads as the same board.

#include "harness.h"

#include "game/boardshape.h"

#include <algorithm>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    // The editor's reading keeps a board without cells; it gives way only
    // where the game's does, and on the same grounds.
    const auto any = game::boardShape::parse(text, nullptr, false);
    if (any)
        for (const game::boardShape::Piece &p : any->pieces)
            fuzz::check(p.cell >= 0 && p.cell < 100, "piece cell in range");

    QString why;
    const auto shape = game::boardShape::parse(text, &why);
    fuzz::check(!shape || any, "a board the game reads, the editor reads");
    if (!shape) {
        fuzz::check(!why.isEmpty(), "a refused shape names its reason");
        return 0;
    }
    std::array<int, 100> piece{};
    for (const game::boardShape::Piece &p : shape->pieces) {
        fuzz::check(p.cell >= 0 && p.cell < 100, "piece cell in range");
        fuzz::check(p.code >= 0 && p.code <= 9, "piece code is one digit");
        // As a game lays them: 1 and 2 put a piece, 0 empties the cell, the
        // other digits change nothing.
        if (p.code <= 2)
            piece[static_cast<std::size_t>(p.cell)] = p.code;
    }
    fuzz::check(std::find(shape->used.begin(), shape->used.end(), true) != shape->used.end(),
                "a board that reads has a cell");
    const QString again = game::boardShape::write(shape->used, piece);
    const auto reread = game::boardShape::parse(again);
    fuzz::check(reread.has_value(), "a written shape reads back");
    fuzz::check(reread->used == shape->used, "the cells survive writing");
    fuzz::check(game::boardShape::write(reread->used, piece) == again, "writing is stable");
    return 0;
}
