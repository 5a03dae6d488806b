#pragma once
// Builds the board area of the game page: the board canvas, the 10x10 grid
// of cells over it, the message line, the side information and the on-board
// button, in this stacking order, at their fixed places.

#include <array>
#include <cstddef>

class QWidget;
namespace game {
class GameHost;
class reversiCanvas;
} // namespace game
namespace view {

class BackgroundCanvas;
class MassageCanvas;
class InfoCanvas;
class RStartButtonCanvas;

struct BoardArea {
    BackgroundCanvas *background = nullptr;
    std::array<game::reversiCanvas *, 100> cells{};
    MassageCanvas *message = nullptr;
    InfoCanvas *info = nullptr;
    RStartButtonCanvas *button = nullptr;

    // Cell i, or null outside 0..99.
    game::reversiCanvas *cell(int i) const
    {
        return (i >= 0 && i < 100) ? cells[static_cast<std::size_t>(i)] : nullptr;
    }
};

} // namespace view

namespace view::boardArea {
// Cell i sits at (15 + 34 * column, 47 + 34 * row), 32 x 32.
constexpr int cellLeft(int i) { return 15 + 34 * (i % 10); }
constexpr int cellTop(int i) { return 47 + 34 * (i / 10); }

// Makes the controls as children of `page` (the game page, whose origin is
// the window's). The widgets belong to the page.
BoardArea build(game::GameHost *host, QWidget *page);
} // namespace view::boardArea
