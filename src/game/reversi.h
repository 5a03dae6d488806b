#pragma once
// The game model: the state of the game on the board, the board lists and
// dictionaries, the results table, and the operations that start a game,
// run its turns and end it. It owns no cells: it reaches them, the display
// controls and the session fields (read only) through its host, the main
// window.

#include <QHash>
#include <QImage>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVector>

#include "records/results.h"

#include <array>
#include <memory>
#include <optional>

namespace game {

class GameHost;

} // namespace game
namespace core::seams {
class Random;
}

namespace game {

class reversi {
public:
    explicit reversi(GameHost &host);
    ~reversi();
    reversi(const reversi &) = delete;
    reversi &operator=(const reversi &) = delete;

    using BoardDictionary = QMap<QString, QString>; // board name -> board-shape string

    // --- properties ---------------------------------------------------------------
    bool p_SenkouCheck = false;
    bool p_ActionCheck = false;
    int p_BoardNo = 0;
    int p_TurnCount = 0; // moves and passes so far; even: black to move
    bool p_StartCheck = false;
    int p_TurnSkip = 0;    // passes in a row
    int p_JibunPiece = 0;  // own piece code: 2 black, 1 white
    QVector<int> p_Record; // cell index of each move, passes not recorded
    QString p_WatchSenkouName;
    QString p_WatchKoukouName;
    QStringList p_ReversiGameIDList;                // the board-name list
    QHash<QString, int> p_ReversiGameID;            // board name -> board number
    std::optional<BoardDictionary> p_OriginalBoard; // custom boards
    QString p_BattleBoard;                          // board-shape string of a custom or special match board
    QString p_BattleBoardName;
    std::optional<BoardDictionary> p_SpecialBoard;
    bool p_Machiuke = false;            // this client opened the room of the match
    std::array<QImage, 100> p_PiecePic; // face of each cell's piece; null = none
    records::SeisekiTable p_Seiseki;    // results table, one row per opponent
    int p_SessionNo = 0;
    bool p_8x8Check = false;
    // The cell clicked while the board was busy between turns, -1 after a
    // pass; a parked click is never played, so nothing reads it back.
    int p_WaitClick = 0;

    // --- operations ---------------------------------------------------------------
    // Loads the board of p_BoardNo onto the cells. False (and nothing laid)
    // when the board number names no board or its string does not parse.
    bool MP_BoardSet();
    void MP_TurnEnd();
    void MP_AllInitialize();
    // Composes the board picture and puts it on the board canvas.
    void MP_BackSet();
    void MP_Print(const QString &text);
    // Starts a game on the cells. False, with a message, when the board
    // cannot be laid; nothing is started then.
    bool MP_GameStart(int boardNo);
    bool MP_ReverseCheck(bool unused = false);
    void MP_TurnMassage();
    void MP_NextTurn();
    bool MP_GameEndCheck();
    int MP_ColorCount(int code);
    void MP_Aitenoban(bool flag);
    // Starts a lounge game: roles 0 and 1 draw the own colour at random,
    // roles 2 and 3 take the given one. False when nothing was started.
    bool MP_ReversiStart(int role, int piece, int boardNo);
    void MP_GameInfo(int role);
    // Lays a board-shape string onto the freshly reset cells. False, with
    // nothing laid, when the string does not parse.
    bool MP_BoardRead(const QString &shape);
    void MP_CreateReversiGameListMenu();
    void MP_SpecialBoardAdd(const QString &list);
    // Board number of a board name, 0 when the name is not in the list.
    int boardNumber(const QString &name) const;
    // The board-shape string a game on this board number would lay, or an
    // empty text when there is none.
    QString boardString(int boardNo) const;

    // The pass path of a turn: the side to move has no legal move.
    void passTurn();

    // Texts of the message line.
    static QString passText() { return QStringLiteral("打つ場所がありませんのでパスします"); }

protected:
    void MP_GameEndMassage();
    bool MP_AiteSet(int index, int direction);
    void MP_PositionSet();

private:
    void endGameNow();
    void writeGameRecord(const QString &record, const QString &players);
    GameHost &host_;
    std::unique_ptr<core::seams::Random> random_;
};

} // namespace game
