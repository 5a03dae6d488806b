/*
 * Runs a reversi game on a 10x10 grid of cells reached through the host. A board number chooses a
 * board-shape string, which is parsed and laid onto the cells, and then every used cell is linked
 * to its used neighbours in the eight directions. MP_ReversiStart resets everything except the
 * watch names and the match board, picks the own colour and calls MP_GameStart. MP_TurnEnd clears
 * the turn flags and starts the host's next-turn timer, and MP_NextTurn then either waits for a
 * legal move or goes through passTurn. Two passes in a row, or a board with no empty used cell,
 * end the game in MP_GameEndMassage, which shows the result, may write the game record and reports
 * a lounge match. The board lists map names to the numbers 1 to the built-in count, 51 for custom
 * boards and 52 for special boards.
 */
#include "game/reversi.h"

#include "core/errors.h"
#include "core/play_state.h"
#include "core/preference.h"
#include "core/seams.h"
#include "core/sound_number.h"
#include "core/splitter.h"
#include "game/boarddisplay.h"
#include "game/boardshape.h"
#include "game/gamehost.h"
#include "game/gametimers.h"
#include "game/reversicanvas.h"

namespace game {

namespace {
// Tab separates the black and white player names in the players field of the game record.
const QChar kTab(9);
// Carriage return ends each line of the side information text.
const QChar kCR(13);
} // namespace

// The random source is used here only to draw the own colour for roles 0 and 1.
reversi::reversi(GameHost &host) : host_(host), random_(core::seams::makeRandom()) {}

reversi::~reversi() = default;

// --- board loading -------------------------------------------------------------

QString reversi::boardString(int boardNo) const
{
    // Numbers 1 to the built-in count are the built-in boards, and 51 and 52 both lay the string
    // stored in p_BattleBoard for the match. Any other number gives an empty text, which the board
    // checks refuse.
    if (boardNo >= 1 && boardNo <= game::boardShape::kBuiltInCount)
        return game::boardShape::builtInString(boardNo);
    if (boardNo == 51 || boardNo == 52)
        return p_BattleBoard;
    return QString();
}

bool reversi::MP_BoardSet()
{
    // Every piece face is dropped first, so even a refused board leaves no picture of the previous
    // game's pieces.
    for (QImage &pic : p_PiecePic)
        pic = QImage();
    if (p_BoardNo < 1 || p_BoardNo > 52)
        return false;
    const QString shape = boardString(p_BoardNo);
    if (!game::boardShape::parse(shape))
        return false;
    // Only the first built-in board marks the game as 8x8, and MP_GameEndMassage writes a game
    // record only in that case.
    if (p_BoardNo == 1)
        p_8x8Check = true;
    return MP_BoardRead(shape);
}

bool reversi::MP_BoardRead(const QString &text)
{
    const std::optional<game::boardShape::Shape> shape = game::boardShape::parse(text);
    if (!shape)
        return false;
    // Cells are marked used here but never unmarked, so the cells must already be reset
    // (MP_AllInitialize) for a shape to lay exactly its own cells.
    for (int i = 0; i < 100; ++i)
        if (shape->used[i])
            host_.cell(i).UseCheck = true;
    for (const game::boardShape::Piece &p : shape->pieces) {
        reversiCanvas &c = host_.cell(p.cell);
        c.startPieceCheck = p.code;
        c.MP_PieceReverse(p.code);
    }
    // Linking runs after all used cells are marked, because a link is made only to a neighbour
    // that is already used.
    MP_PositionSet();
    return true;
}

// Links cell index to its neighbour in one direction, but only when that neighbour is on the grid,
// does not wrap across a row end, and is used. Otherwise, or when the check throws inside
// catchAll, the link stays as it was and the result is false.
bool reversi::MP_AiteSet(int index, int direction)
{
    bool linked = false;
    core::errors::catchAll(QStringLiteral("Reversi MP_AiSet error"), [&] {
        if (direction < 0 || direction > 7)
            return;
        // Example: index 45 with direction 7 (north-west, -11) gives 34; index 5 with direction 0
        // (-10) gives -5 and is refused.
        const int n = index + reversiCanvas::kStep[direction];
        if (n < 0 || n > 99)
            return;
        const int column = index % 10;
        // No link wraps from one row's end to the next row's start.
        if (column == 9 && (direction == 1 || direction == 2 || direction == 3))
            return;
        if (column == 0 && (direction == 5 || direction == 6 || direction == 7))
            return;
        reversiCanvas &neighbour = host_.cell(n);
        if (!neighbour.UseCheck)
            return;
        host_.cell(index).CheckReversiCanvas[direction] = &neighbour;
        linked = true;
    });
    return linked;
}

// Links go only from used cells to used cells, so a direction scan never leaves the board shape.
void reversi::MP_PositionSet()
{
    core::errors::catchAll(QStringLiteral("Reversi MP_PositionSet error"), [&] {
        for (int i = 0; i < 100; ++i)
            if (host_.cell(i).UseCheck)
                for (int d = 0; d < 8; ++d)
                    MP_AiteSet(i, d);
    });
}

// --- picture and texts ------------------------------------------------------------

void reversi::MP_BackSet() { host_.boardDisplay().showBoard(); }

// Every change of the message line also redraws the board picture.
void reversi::MP_Print(const QString &text)
{
    host_.boardDisplay().setMessageLine(text);
    MP_BackSet();
}

void reversi::MP_GameInfo(int role)
{
    // Roles above 3 show nothing. Role 3 names the watched players, and the other roles name the
    // own side and the opponent by the own colour.
    if (role > 3)
        return;
    // Piece code 2 is black and 1 is white throughout.
    const int black = MP_ColorCount(2);
    const int white = MP_ColorCount(1);
    QString blackName, whiteName;
    if (role == 3) {
        blackName = p_WatchSenkouName;
        whiteName = p_WatchKoukouName;
    } else if (p_JibunPiece == 2) {
        blackName = QStringLiteral("あなた");
        whiteName = host_.aiteName();
    } else {
        blackName = host_.aiteName();
        whiteName = QStringLiteral("あなた");
    }
    QString text;
    text += QStringLiteral("［") + p_BattleBoardName + QStringLiteral("］") + kCR;
    text += kCR;
    text += QStringLiteral("黒 = ") + QString::number(black) + kCR;
    text += blackName + kCR;
    text += kCR;
    text += QStringLiteral("白 = ") + QString::number(white) + kCR;
    text += whiteName + kCR;
    text += kCR;
    host_.boardDisplay().setSideInformation(text);
}

// --- game start and reset ----------------------------------------------------------

void reversi::MP_AllInitialize()
{
    // Watch names and the match board are cleared too, so a caller that needs them keeps copies,
    // as MP_ReversiStart does.
    for (int i = 0; i < 100; ++i)
        host_.cell(i).MP_AllInitialize();
    p_JibunPiece = p_TurnCount = p_BoardNo = p_SessionNo = p_TurnSkip = 0;
    p_SenkouCheck = p_ActionCheck = p_StartCheck = p_8x8Check = false;
    p_WatchSenkouName.clear();
    p_WatchKoukouName.clear();
    p_BattleBoard.clear();
    p_BattleBoardName.clear();
    host_.boardDisplay().showWinBanner(0);
    host_.boardCleared();
    MP_Print(QString());
    p_Record.clear();
}

bool reversi::MP_ReversiStart(int role, int piece, int boardNo)
{
    // Refused while the host's play state is beyond spectating, or while a game is running
    // (p_StartCheck).
    if (host_.playState() > core::PlayState::Spectating || p_StartCheck)
        return false;
    // A board that cannot be laid is refused before anything changes, so a
    // broken board-shape string never starts half a game.
    if (!game::boardShape::parse(boardString(boardNo)) || boardNo < 1 || boardNo > 52) {
        host_.messagePrint(QStringLiteral("盤面データが正しくありません"),
                           QStringLiteral("この盤面では対局を開始できません"));
        return false;
    }
    bool started = false;
    try {
        host_.playSound(core::SoundNumber::GameStart);
        // The watch names and the match board survive the reset: they are copied out before
        // MP_AllInitialize and written back after it.
        const QString senkou = p_WatchSenkouName, koukou = p_WatchKoukouName;
        const QString board = p_BattleBoard, boardName = p_BattleBoardName;
        MP_AllInitialize();
        p_WatchSenkouName = senkou;
        p_WatchKoukouName = koukou;
        p_BattleBoard = board;
        p_BattleBoardName = boardName;
        if (role <= 1)
            p_JibunPiece = random_->inRange(1, 2);
        else
            p_JibunPiece = piece;
        MP_GameInfo(role);
        started = MP_GameStart(boardNo);
        // Written again once the board is laid, so the side information
        // shows the start discs instead of the empty board's counts.
        if (started)
            MP_GameInfo(role);
    } catch (const std::exception &) {
        // The start is dropped; what was done stays done.
    }
    return started;
}

bool reversi::MP_GameStart(int boardNo)
{
    // Repeats the board check of MP_ReversiStart, so a direct call also refuses a board that
    // cannot be laid.
    if (!game::boardShape::parse(boardString(boardNo)) || boardNo < 1 || boardNo > 52) {
        host_.messagePrint(QStringLiteral("盤面データが正しくありません"),
                           QStringLiteral("この盤面では対局を開始できません"));
        return false;
    }
    // p_StartCheck is set before the board is laid and is cleared again only at the end of
    // MP_GameEndMassage.
    p_StartCheck = true;
    p_BoardNo = boardNo;
    MP_BoardSet();
    MP_Print(QStringLiteral("ゲーム開始"));
    p_SenkouCheck = true;
    const bool watching = host_.playState() == core::PlayState::Spectating;
    // Every cell gets colour 2, so black always moves first. When spectating, every cell is marked
    // WatchMode, so its presses play nothing.
    for (int i = 0; i < 100; ++i) {
        reversiCanvas &c = host_.cell(i);
        if (watching)
            c.WatchMode = true;
        c.SenkouCheck = true;
        c.PlayPieceColor = 2;
    }
    if (watching) {
        MP_Print(p_WatchSenkouName + QStringLiteral("の先手です"));
    } else if (p_JibunPiece == 2) {
        MP_Print(QStringLiteral("あなたは先手です"));
    } else {
        MP_Print(QStringLiteral("あなたは後手です"));
        // With white as the own colour the opponent moves first, so every cell is flagged to
        // refuse local clicks.
        MP_Aitenoban(true);
    }
    if (!MP_ReverseCheck(false)) {
        // Black cannot move at the start: it passes like at any other turn.
        host_.turnBegan(!watching && p_JibunPiece != 2);
        passTurn();
    }
    return true;
}

// --- turn cycle ------------------------------------------------------------------

void reversi::MP_TurnEnd()
{
    // Clears each cell's turn flags and counts the finished move. It then sets WaitCheck on every
    // cell, so a click before the next turn is only parked in p_WaitClick.
    for (int i = 0; i < 100; ++i)
        host_.cell(i).MP_TurnInitialize();
    p_ActionCheck = false;
    ++p_TurnCount;
    for (int i = 0; i < 100; ++i)
        host_.cell(i).WaitCheck = true;
    // The play state is passed as the role, so a state whose number is above 3 updates no side
    // information.
    MP_GameInfo(host_.playState());
    host_.startNextTurnTimer();
}

void reversi::endGameNow()
{
    // Stops the time-limit timer and clears its label before the result is shown.
    host_.timeLimitTimer().MP_Initialize();
    host_.setTimeLabelText(QString());
    MP_GameEndMassage();
}

void reversi::MP_NextTurn()
{
    // A full board ends the game before anything else of the turn happens.
    if (MP_GameEndCheck()) {
        endGameNow();
        return;
    }
    // The colour follows the count: black (2) on even counts, white (1) on odd ones. Example:
    // after black's first move p_TurnCount is 1, so white moves.
    const int colour = (p_TurnCount % 2 > 0) ? 1 : 2;
    for (int i = 0; i < 100; ++i)
        host_.cell(i).PlayPieceColor = colour;
    MP_TurnMassage();
    // A side with a legal move resets the run of passes, and the turn then waits for a click or a
    // remote move.
    if (MP_ReverseCheck(false)) {
        p_TurnSkip = 0;
        MP_BackSet();
        return;
    }
    passTurn();
}

void reversi::passTurn()
{
    for (int i = 0; i < 100; ++i)
        host_.cell(i).WaitCheck = true;
    // When host_.aitenoban() is true, the own clock and the CPU timer start; otherwise the own
    // clock stops.
    ++p_TurnSkip;
    if (host_.aitenoban()) {
        game::gameClock::ownClockStart(host_);
        host_.startCPUTimer();
    } else {
        game::gameClock::ownClockStop(host_);
    }
    MP_Print(passText());
    host_.playSound(core::SoundNumber::Pass);
    // Example: black passes (count 1), then white passes too (count 2), so neither side can move
    // and the game ends at once without the turn-skip timer.
    if (p_TurnSkip >= 2) {
        endGameNow();
        return;
    }
    p_WaitClick = -1;
    host_.startTurnSkipTimer();
    MP_BackSet();
}

void reversi::MP_TurnMassage()
{
    // An odd count means white is to move. The opponent is to move when own is black (2) on an odd
    // count, or own is white on an even count.
    const bool odd = p_TurnCount % 2 > 0;
    const bool watching = host_.playState() == core::PlayState::Spectating;
    bool opponent;
    QString text;
    if (p_JibunPiece == 2)
        opponent = odd;
    else
        opponent = !odd;
    if (watching)
        text = (odd ? p_WatchKoukouName : p_WatchSenkouName) + QStringLiteral("の番です");
    else
        text = opponent ? QStringLiteral("相手の番です") : QStringLiteral("あなたの番です");
    MP_Print(text);
    MP_Aitenoban(opponent);
}

bool reversi::MP_ReverseCheck(bool)
{
    // Checks every empty used cell for a legal move in its PlayPieceColor. The check leaves run
    // lengths behind, so they are all cleared afterwards, and a later click rescans its own cell.
    bool any = false;
    for (int i = 0; i < 100; ++i) {
        reversiCanvas &c = host_.cell(i);
        // The scan keeps going after the first hit, so every legal cell gets ReversePossibleCheck
        // set.
        if (c.UseCheck && c.PieceCheck == 0 && c.MP_DirectionCheck())
            any = true;
    }
    for (int i = 0; i < 100; ++i)
        host_.cell(i).DirectionCheck.fill(0);
    return any;
}

void reversi::MP_Aitenoban(bool flag)
{
    for (int i = 0; i < 100; ++i)
        host_.cell(i).AitenobanCheck = flag;
}

bool reversi::MP_GameEndCheck()
{
    for (int i = 0; i < 100; ++i) {
        const reversiCanvas &c = host_.cell(i);
        // The game is over when no used cell is empty; cells outside the board shape never count.
        if (c.UseCheck && c.PieceCheck == 0)
            return false;
    }
    return true;
}

int reversi::MP_ColorCount(int code)
{
    // Codes other than 1 (white) and 2 (black) count 0.
    if (code != 1 && code != 2)
        return 0;
    int n = 0;
    for (int i = 0; i < 100; ++i) {
        const reversiCanvas &c = host_.cell(i);
        if (c.UseCheck && c.PieceCheck == code)
            ++n;
    }
    return n;
}

// --- game end ---------------------------------------------------------------------

// A game record that cannot be written (no folder, a full disk, a database
// file refused) is told once; the result is still recorded and reported.
void reversi::writeGameRecord(const QString &record, const QString &players)
{
    try {
        host_.kifuWrite(record, players);
    } catch (...) {
        host_.messagePrint(QStringLiteral("棋譜を保存できませんでした"), QString());
    }
}

void reversi::MP_GameEndMassage()
{
    // Example: white 40 and black 24 with own colour white shows the win text, banner 1 and the
    // Win sound, and names the own handle as white. Banner 2 is a loss, 3 a draw, and 4 a win seen
    // while watching.
    const int white = MP_ColorCount(1);
    const int black = MP_ColorCount(2);
    const bool watching = host_.playState() == core::PlayState::Spectating;
    const QString own = host_.handleName();
    const QString aite = host_.aiteName();
    QString whiteName, blackName;
    bool won = false, drawn = false;

    const QString head = QStringLiteral("白=") + QString::number(white) + QStringLiteral("  黒=") +
                         QString::number(black) + QStringLiteral("  ");
    auto show = [&](const QString &suffix, int banner, int sound) {
        MP_Print(head + suffix);
        host_.boardDisplay().showWinBanner(banner);
        host_.playSound(sound);
    };

    if (white > black) {
        if (watching) {
            show(p_WatchKoukouName + QStringLiteral("の勝ちです"), 4, core::SoundNumber::DrawOrEnd);
        } else if (p_JibunPiece == 1) {
            whiteName = own;
            blackName = aite;
            show(QStringLiteral("あなたの勝ちです"), 1, core::SoundNumber::Win);
            won = true;
        } else {
            whiteName = aite;
            blackName = own;
            show(QStringLiteral("あなたの負けです"), 2, core::SoundNumber::Loss);
        }
    } else if (black > white) {
        if (watching) {
            show(p_WatchSenkouName + QStringLiteral("の勝ちです"), 4, core::SoundNumber::DrawOrEnd);
        } else if (p_JibunPiece == 2) {
            whiteName = aite;
            blackName = own;
            show(QStringLiteral("あなたの勝ちです"), 1, core::SoundNumber::Win);
            won = true;
        } else {
            whiteName = own;
            blackName = aite;
            show(QStringLiteral("あなたの負けです"), 2, core::SoundNumber::Loss);
        }
    } else {
        // A draw while watching leaves both names empty until the record block fills them from the
        // watch names.
        if (!watching) {
            if (p_JibunPiece == 1) {
                whiteName = own;
                blackName = aite;
            } else {
                whiteName = aite;
                blackName = own;
            }
        }
        show(QStringLiteral("引き分けです"), 3, core::SoundNumber::DrawOrEnd);
        drawn = true;
    }

    // A match whose result is already in (a resignation or time-out that
    // crossed the last moves) records and reports nothing more.
    const bool recordIt = host_.playState() != core::PlayState::Playing || host_.claimResult();
    QString record;
    // Only an 8x8 game builds a record text, and it is written only when the KifuKiroku preference
    // is at least 1. Outside the Playing state recordIt is always true, and claimResult is asked
    // only in a match.
    if (p_8x8Check && recordIt) {
        if (watching) {
            blackName = p_WatchSenkouName;
            whiteName = p_WatchKoukouName;
        }
        record = host_.gameRecordString();
        if (host_.pref().KifuKiroku >= 1)
            writeGameRecord(record, blackName + kTab + whiteName);
    }

    // A match reports Won, Lost or Drawn with the names and the record text, which stays empty for
    // a board that is not 8x8.
    if (host_.playState() == core::PlayState::Playing && recordIt) {
        const records::GameResult result = drawn ? records::Drawn : won ? records::Won : records::Lost;
        host_.matchGameEnded(result, blackName, whiteName, record);
        host_.startGameEndCheckTimer();
    }
    // Clearing p_StartCheck lets MP_ReversiStart accept the next game.
    p_StartCheck = false;
}

// --- board lists ------------------------------------------------------------------

void reversi::MP_CreateReversiGameListMenu()
{
    // Rebuilds both lists: built-ins first, then a "-" separator and the custom boards (number
    // 51), then another separator and the special boards (number 52). A group with no names to add
    // gets no separator.
    p_ReversiGameID.clear();
    p_ReversiGameIDList.clear();
    for (int no = 1; no <= game::boardShape::kBuiltInCount; ++no) {
        const QString name = game::boardShape::builtInName(no);
        p_ReversiGameIDList.append(name);
        p_ReversiGameID.insert(name, no);
    }
    auto addGroup = [this](const std::optional<BoardDictionary> &dict, int number, bool keepListed) {
        if (!dict || dict->isEmpty())
            return;
        QStringList names;
        for (auto it = dict->cbegin(); it != dict->cend(); ++it) {
            // A special board may not take over the name of a built-in or a
            // custom board (one can arrive before the player keeps a custom
            // board of that name).
            if (keepListed && p_ReversiGameID.contains(it.key()))
                continue;
            names.append(it.key());
        }
        if (names.isEmpty())
            return;
        p_ReversiGameIDList.append(QStringLiteral("-"));
        for (const QString &name : names) {
            p_ReversiGameIDList.append(name);
            p_ReversiGameID.insert(name, number);
        }
    };
    addGroup(p_OriginalBoard, 51, false);
    addGroup(p_SpecialBoard, 52, true);
    host_.setBoardChoice(p_ReversiGameIDList);
}

void reversi::MP_SpecialBoardAdd(const QString &list)
{
    // Splits the list into records at Chr(5), each a name, Chr(4) and a board-shape string. An
    // empty record is skipped, a later record of one name replaces an earlier one, and the board
    // choice is rebuilt after every addition.
    if (!p_SpecialBoard)
        p_SpecialBoard.emplace();
    const QChar rs(5), fs(4);
    // Split once: reading record k afresh from the whole list would make a
    // long list (one name sent many times) quadratic.
    for (const QString &record : list.split(rs)) {
        if (record.isEmpty())
            continue;
        // Stored as received; the string is read only when a game on it starts.
        p_SpecialBoard->insert(record.section(fs, 0, 0), record.section(fs, 1, 1));
    }
    MP_CreateReversiGameListMenu();
}

// An unknown name gives 0, which no board uses, so MP_ReversiStart refuses it with the board
// message.
int reversi::boardNumber(const QString &name) const { return p_ReversiGameID.value(name, 0); }

} // namespace game
