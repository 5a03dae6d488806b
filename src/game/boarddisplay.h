#pragma once
// What the game model and the cells need of the board's picture: showing it
// afresh, the texts drawn on it, and the disc faces of a flip. The board view
// implements it over the window's canvases, so the rules never see a widget
// of the view.

#include <QImage>
#include <QString>

namespace game {

class BoardDisplay {
public:
    virtual ~BoardDisplay() = default;

    // Composes the whole board picture from the current state and shows it.
    virtual void showBoard() = 0;
    // The message line over the board.
    virtual void setMessageLine(const QString &text) = 0;
    // The side information's text (names and disc counts); shown at the next
    // composition.
    virtual void setSideInformation(const QString &text) = 0;
    // The result banner of the side information (0 none) and its repaint.
    virtual void showWinBanner(int banner) = 0;
    // Frame n (1..6) of a flip towards `target` (2 black, else white), and the
    // final face of a piece code, at a cell's size.
    virtual QImage pieceFrame(int target, int n, int w, int h) = 0;
    virtual QImage pieceFace(int code, int w, int h) = 0;
};

} // namespace game
