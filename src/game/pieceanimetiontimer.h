#pragma once
// The flip animation of one disc: six frames, one per 30 ms tick, ending on
// the final face of the target colour. Each animating cell owns its own
// timer; a cell's next piece change replaces (and so stops) it.

#include <QTimer>

namespace game {

class GameHost;
class reversiCanvas;

class PieceAnimetionTimer : public QTimer {
    Q_OBJECT
public:
    explicit PieceAnimetionTimer(GameHost *host, QObject *parent = nullptr);

    reversiCanvas *PieceCanvas = nullptr; // the cell animated; null while idle
    int AnimationCount = 0;               // frames drawn so far in this animation
    int PieceCheck = 0;                   // target piece code: 2 black, else white
    bool TimerStart = false;

    // Aims the timer at a cell and starts it repeating.
    void start(reversiCanvas *cell, int target);
    // One tick (connected to timeout; tests call it directly).
    void Event_Action();

private:
    using QTimer::start;
    GameHost *host_;
};

} // namespace game
