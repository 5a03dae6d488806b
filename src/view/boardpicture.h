#pragma once
// The board picture: the whole board area of the game page, 500x400,
// composed afresh from the game model, the cells and the display controls at
// every occasion that changes what it shows.

#include <QFont>
#include <QImage>
#include <QStringList>

namespace game {
class GameHost;
}

namespace view::boardPicture {

constexpr int kWidth = 500;
constexpr int kHeight = 400;

// Composes the picture from the current state. Changes nothing.
QImage compose(game::GameHost &host);

// The side information (lines ended by CR) as drawn in a width: each line
// in the side font, cut with an ellipsis where it is wider, so a long board
// or player name stays beside the board instead of running off the window.
QFont sideFont();
QStringList shownSideLines(const QString &text, int width);
// The whole text of every line the width cuts, one a line; empty when every
// line shows whole.
QString cutSideLines(const QString &text, int width);

// Colours of the layers.
inline constexpr QRgb kLastMove = 0xffff0000; // (255, 0, 0)
inline constexpr QRgb kHint = 0xff00dc00;     // (0, 220, 0)
inline constexpr QRgb kLabel = 0xff9696ff;    // (150, 150, 255)
inline constexpr QRgb kMessage = 0xff0000ff;  // (0, 0, 255)

} // namespace view::boardPicture
