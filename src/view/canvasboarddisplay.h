#pragma once
// The board display on the window's canvases: the picture composed by
// boardPicture, the texts on the message and side-information canvases,
// and the disc faces of piecePictures.

#include "game/boarddisplay.h"

namespace game {
class GameHost;
}

namespace view {

class CanvasBoardDisplay : public game::BoardDisplay {
public:
    explicit CanvasBoardDisplay(game::GameHost &host) : host_(host) {}

    void showBoard() override;
    void setMessageLine(const QString &text) override;
    void setSideInformation(const QString &text) override;
    void showWinBanner(int banner) override;
    QImage pieceFrame(int target, int n, int w, int h) override;
    QImage pieceFace(int code, int w, int h) override;

private:
    game::GameHost &host_;
};

} // namespace view
