#pragma once
// One board cell of the 10x10 grid: its piece, whether it belongs to the
// board shape, the links to its used neighbours by direction number, and the
// flags of the current turn. Every move of every game is played by a cell's
// MP_Action. The cell draws nothing: the board picture behind it shows the
// pieces, and the cell is a transparent hit area on top.

#include <QWidget>

#include <array>
#include <memory>

namespace game {

class GameHost;
class PieceAnimetionTimer;

class reversiCanvas : public QWidget {
    Q_OBJECT
public:
    // Direction numbers 0..7: north, north-east, east, south-east, south,
    // south-west, west, north-west. Every scan and flip takes them in this order.
    static constexpr std::array<int, 8> kStep = {-10, -9, 1, 11, 10, 9, -1, -11};

    reversiCanvas(GameHost *host, int index, QWidget *parent = nullptr);
    ~reversiCanvas() override;

    // Cell index 0..99, which is also the cell's index in the grid.
    int index() const { return index_; }

    // --- fields ------------------------------------------------------------------
    int startPieceCheck = 0;
    int PieceCheck = 0;
    std::array<reversiCanvas *, 8> CheckReversiCanvas{}; // neighbour links
    bool ActionCheck = false;
    bool SenkouCheck = false;
    bool UseCheck = false;
    std::array<int, 8> DirectionCheck{}; // run length per direction
    bool WaitCheck = false;
    int PlayPieceColor = 0;
    bool AitenobanCheck = false;
    bool WatchMode = false;
    bool ClickCheck = false;
    bool MouseDownCheck = false;
    bool ReversePossibleCheck = false;

    // The cell's newest flip animation timer (null until the first piece is set).
    PieceAnimetionTimer *AnimeTimer() const { return animeTimer_.get(); }

    // --- operations ----------------------------------------------------------------
    // True when the cell is a legal move for PlayPieceColor; leaves the run
    // lengths in DirectionCheck and sets ReversePossibleCheck when legal.
    bool MP_DirectionCheck();
    // Flips the runs recorded in DirectionCheck, direction by direction,
    // nearest piece first; raises ReverseSound once when anything flipped.
    void MP_Reverse();
    // The only way a piece code changes: sets it at once and either shows the
    // final face or starts the six-frame flip animation.
    void MP_PieceReverse(int code);
    void MP_TurnInitialize();
    void MP_AllInitialize();
    // Plays a move on this cell; remote is true for a move from the lounge, a
    // queue or a replay. True when the move was made.
    bool MP_Action(bool remote);
    // The press on the cell (also what a test calls instead of a real click).
    bool Event_MouseDown(int x, int y);

Q_SIGNALS:
    // Raised after each change of the piece code; nothing handles it.
    void Reverse(reversiCanvas *cell);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    GameHost *host_;
    int index_;
    std::unique_ptr<PieceAnimetionTimer> animeTimer_;
};

} // namespace game
