/*
 * Connects one lounge member to the scripted server and lets the match controller drive it through
 * this object's host callbacks. Relayed data arrives on the socket, is logged in received and,
 * unless it starts with "CT", goes to flow.dispatch. Outgoing data goes through send, which logs
 * it and hands it to the socket. The test board plays through play: each move is checked by the
 * computer player's rules, reported to flow, placed, and then advance either hands the turn to the
 * next side or ends the game. Tests start a match with login and then openRoom or challenge, and
 * they drive timers by calling flow's tick methods directly.
 */
#pragma once
// One lounge client for the match tests: a real lounge connection, the real
// match flow, and a small host that plays the game on the computer player's
// board block by the real move rules. Several of them share one test
// process and one scripted lounge server.

#include "core/errors.h"
#include "core/seams.h"
#include "cpu/cpu_board.h"
#include "match/match_controller.h"
#include "match/spectate.h"
#include "net/lounge_session.h"
#include "net/towp_socket.h"
#include "records/notation.h"
#include "support/session_access.h"
#include "support/wait.h"

#include <QTest>

#include <algorithm>
#include <functional>
#include <map>
#include <tuple>

namespace matchtest {

using testing_support::waitFor;

// A 6x6 board: rows and columns 2..7 of the grid, the same four start discs.
inline QString smallBoardShape()
{
    // Each of the 100 grid indexes becomes row i/10 and column i%10. For example, i=23 is row 2,
    // column 3, so it gets "1", while i=18 is column 8, so it gets "0". That leaves exactly 36
    // cells set to "1".
    QString flags;
    for (int i = 0; i < 100; ++i) {
        const int r = i / 10, c = i % 10;
        flags += (r >= 2 && r <= 7 && c >= 2 && c <= 7) ? QStringLiteral("1,") : QStringLiteral("0,");
    }
    // After the space, layShape reads each token's first digit as the piece code and the rest as
    // the cell. For example, "245" puts code 2 on cell 45.
    return flags + QStringLiteral(" 144,245,254,155,");
}

class MatchClient : public match::MatchHost, public match::SpectateHost {
public:
    net::TOWPSocket socket;
    // Members are initialised in declaration order, so flow must come before spectate and before
    // the session reference, because both are built from it.
    match::MatchController flow{*this};
    match::Spectate spectate{flow, *this, *this};

    // --- the flow's session ----------------------------------------------------
    // Set up and read through the tests' way in; the short names stand for
    // the session's fields in these tests. This host's board reports its
    // clears and turns to the flow as the window's board does.
    match::Session &session = testing_support::session(flow);
    // Each of these names is a reference into the controller's session, so a test that assigns
    // playState or cpuCheck changes exactly what flow reads.
    qint32 &playState = session.p_GamePlayCheck;
    qint32 &selectGame = session.p_SelectGame;
    qint32 &timeLimit = session.p_TimeLimit;
    qint32 &timeLimitMode = session.p_TimeLimitMode;
    qint32 &resCheck = session.p_ResCheck;
    qint32 &lastIndex = session.p_LastIndex;
    qint32 &cpuLevel = session.p_CPULevel;
    QString &jibunId = session.p_JibunID;
    QString &handleName = session.p_HandleName;
    QString &aiteId = session.p_AiteID;
    QString &aiteName = session.p_AiteName;
    QString &aiteAppId = session.p_AiteAppID;
    QString &sessionId = session.p_SessionID;
    QString &battleString = session.p_BattleString;
    bool &taisenCallCheck = session.p_TaisenCallCheck;
    bool &gameEndCheck = session.p_GameEndCheck;
    bool &kyoseiEndCheck = session.p_kyoseiEndCheck;
    bool &pingSendCheck = session.p_PingSendCheck;
    bool &aitenoban = session.p_Aitenoban;
    bool &cpuCheck = session.p_CPUCheck;
    bool &cpuRandam = session.p_CPUrandam;

    // --- settings of this client ---------------------------------------------
    QString appId;
    // The host hands prefLimit and prefMode to flow through prefTimeLimit and prefTimeLimitMode.
    // The tests expect the challenger to end up with the owner's 300.
    int prefLimit = 300, prefMode = 0, kifu = 0;
    // startGame uses this only when its role argument is 1 or less. Otherwise it takes the piece
    // argument given by flow.
    int drawnPiece = 2; // the owner's colour draw
    QString boardChoice = QStringLiteral("標準");
    // boardNumber returns 0 for any name not listed here, and startGame accepts only the numbers 1
    // and 51.
    std::map<QString, int> boardNumbers{{QStringLiteral("標準"), 1}, {QStringLiteral("オリジナル"), 51}};
    std::map<QString, QString> customBoards;
    bool startFails = false; // the board cannot be laid
    bool kifuFails = false;  // the game-record write throws

    // --- what happened --------------------------------------------------------
    QStringList received;                             // every relayed data message
    QStringList sent;                                 // every data message handed to the connection
    QList<std::tuple<QString, QString, int>> results; // opponent AppID, name, code
    QList<std::pair<QString, QString>> kifuLines;
    QStringList notices; // deferred message boxes
    QList<core::seams::Box> asked;
    QList<int> answers;                       // the buttons the next modal boxes get
    // startTimer sets an entry to true and stopTimer sets it to false. A timer that was never
    // started has no entry, so timerOn reports false for it.
    std::map<match::MatchTimer, bool> timers; // running
    std::map<match::MatchTimer, bool> repeating;
    QStringList pending;
    QVector<int> replay;
    QList<std::pair<match::Tag, QString>> others;
    QList<match::ChatLine> chatLog; // emptied by the session end, as the window's
    QList<int> sounds;
    QString watchBlack, watchWhite, clock = QStringLiteral("09:05:07");
    int replayed = -1; // the replay timer's Count
    int beeps = 0, endSheets = 0, resumed = 0, stopped = 0, resets = 0, cpuResets = 0, page = 1;
    QList<std::pair<int, int>> cpuMoves;
    bool clockRunning = false, machiukeFlag = false, roomDown = false, alert = false, checkEnabled = true,
         gameSwitch = false;
    QString roomCaption, notice, battleBoardName, battleBoardShape, lastLabel;
    int lastBar = -1;
    QList<int> published; // play state at each publish

    // --- the game ------------------------------------------------------------
    cpu::Board board{};
    int turn = 0, own = 0, boardNo = 0;
    QVector<int> record;
    bool running = false, eightByEight = false, busy = false;

    // A lastIndex of -1 stands for "no move seen yet". The tests check that it stays -1 when a
    // line-check answer names no cell.
    explicit MatchClient(QString name, QString id) : appId(std::move(id))
    {
        flow.useHandle(name);
        timeLimit = 180;
        lastIndex = -1;
        // On login, the server and client numbers are combined into this member's id and passed to
        // flow.
        QObject::connect(&socket, &net::TOWPSocket::MSOK, &socket,
                         [this](net::TOWPSocket *, std::int32_t server, std::int32_t client, std::int32_t,
                                const QString &) { flow.loggedIn(net::memberId(server, client)); });
        // Every data message is logged, including those starting with "CT", which are not
        // dispatched. Any exception from dispatch is caught by catchAll under the given label, so
        // it does not leave the signal handler.
        QObject::connect(&socket, &net::TOWPSocket::MSDD, &socket, [this](net::TOWPSocket *, const QString &data) {
            socket.guardHandler([&] {
                received << data;
                if (data.startsWith(QStringLiteral("CT")))
                    return;
                core::errors::catchAll(QStringLiteral("MP_TOWP_DD_TS error"), [&] { flow.dispatch(data); });
            });
        });
    }

    void login(const QString &entry)
    {
        socket.MP_Start(QStringLiteral("ffff"),
                        net::loginRecord(handleName, appId, net::machineId(QString(), false, 0), QStringLiteral("T1")),
                        QStringLiteral("000000000"), 0, 0, entry);
    }

    QList<match::MemberColumns> members() const { return net::memberTable(socket.p_ClientMemberList); }
    // The list is rebuilt from the socket's member list on every call and uses the current
    // playState. The result can therefore change between two calls.
    match::RoomList rooms() const { return match::buildRoomList(members(), {QStringLiteral("標準")}, playState); }
    // The room-list row of a member, or -1.
    int roomOf(const QString &memberId) const
    {
        // The member id is compared against column 2 of each row, and the first matching row wins.
        const auto r = rooms().rows;
        for (int i = 0; i < r.size(); ++i)
            if (r[i][2] == memberId)
                return i;
        return -1;
    }

    // Opens the own room as a click on the create-room toggle does.
    void openRoom()
    {
        // The toggle is flipped before flow runs, as a real button click would do. A second call
        // therefore flips it back, which the tests use to close the room again. A null row means
        // the own room.
        roomDown = !roomDown;
        flow.taisenmachi(nullptr, false);
    }
    void challenge(const match::RoomRow &row)
    {
        roomDown = !roomDown;
        flow.taisenmachi(&row, false);
    }

    // Even turns belong to 2 and odd turns to 1. Because a pass also increments turn, parity alone
    // gives the side: turn 0 is 2, and after one move plus one pass, turn 2 is 2 again.
    int sideToMove() const { return turn % 2 == 0 ? 2 : 1; }
    bool ownTurn() const { return running && sideToMove() == own; }
    int discs(int colour) const
    {
        int n = 0;
        for (auto v : board)
            n += v == colour ? 1 : 0;
        return n;
    }
    // The first legal cell for the side to move, or -1.
    int firstLegal() const
    {
        cpu::MoveList moves;
        cpu::appendLegalMoves(moves, board, sideToMove());
        // front is whichever move appendLegalMoves lists first, so playOut's game is
        // deterministic.
        return moves.empty() ? -1 : moves.front();
    }
    // A click on a cell: only on the own turn, only a legal move.
    bool click(int cell) { return ownTurn() && play(cell, false); }

    // --- MatchHost --------------------------------------------------------------
    bool connected() const override { return socket.isConnected(); }
    void send(const QString &data) override
    {
        // The message is logged before the socket gets it, so sent holds everything flow tried to
        // send.
        sent << data;
        socket.MP_MCDD(data);
    }
    QString memberColor() const override { return QStringLiteral("000000255"); }
    void startTimer(match::MatchTimer t, bool rep) override
    {
        // No real timer runs here. Only the flags are kept, for timerOn and for the tests to
        // inspect.
        timers[t] = true;
        repeating[t] = rep;
    }
    void stopTimer(match::MatchTimer t) override { timers[t] = false; }
    bool timerOn(match::MatchTimer t) const
    {
        auto it = timers.find(t);
        return it != timers.end() && it->second;
    }

    int turnCount() const override { return turn; }
    QVector<int> moveRecord() const override { return record; }
    bool gameRunning() const override { return running; }
    bool is8x8() const override { return eightByEight; }
    int ownPiece() const override { return own; }
    bool machiuke() const override { return machiukeFlag; }
    void setMachiuke(bool on) override { machiukeFlag = on; }
    bool playRemote(int cell) override { return play(cell, true); }
    bool boardBusy() const override { return busy; }
    bool startGame(int role, int piece, int boardNumber) override
    {
        // Refusing while running keeps a second start message from wiping a game in progress.
        if (running || startFails)
            return false;
        // The shape is laid into a local board. If layShape fails partway, board and the other
        // fields keep their previous values.
        cpu::Board b = cpu::emptyBoard();
        if (boardNumber == 1) {
            b = cpu::startBoard(true);
        } else if (boardNumber == 51) {
            // This relies on setBattleBoard having stored the shape before flow calls startGame.
            if (!layShape(battleBoardShape, b))
                return false;
        } else {
            return false;
        }
        board = b;
        boardNo = boardNumber;
        eightByEight = boardNumber == 1;
        // For example, with role 0 and drawnPiece 2 the owner plays 2 and the challenger, given
        // piece 1, plays 1.
        own = role <= 1 ? drawnPiece : piece;
        turn = 0;
        record.clear();
        running = true;
        // flow hears of the cleared board before the first turn. The turnBegan argument is true
        // when the opponent moves first.
        flow.boardCleared();
        flow.turnBegan(sideToMove() != own);
        // The clock runs only when the session's aitenoban flag is false.
        clockRunning = !aitenoban;
        return true;
    }
    void resetGame() override
    {
        // Only running, record and turn are reset. The board cells, own and boardNo keep their
        // last values until the next startGame.
        ++resets;
        running = false;
        record.clear();
        turn = 0;
        flow.boardCleared();
    }
    void setBattleBoard(const QString &name, const QString &shape) override
    {
        battleBoardName = name;
        battleBoardShape = shape;
    }
    QString boardChoiceText() const override { return boardChoice; }
    int boardNumber(const QString &name) const override
    {
        auto it = boardNumbers.find(name);
        return it == boardNumbers.end() ? 0 : it->second;
    }
    std::optional<QString> customBoard(const QString &name) const override
    {
        auto it = customBoards.find(name);
        if (it == customBoards.end())
            return std::nullopt;
        return it->second;
    }
    std::optional<QString> specialBoard(const QString &) const override { return std::nullopt; }
    QStringList &pendingMoves() override { return pending; }
    void appendReplay(int cell) override
    {
        // Cells beyond kMaxReplayQueue are dropped without notice.
        if (replay.size() < match::kMaxReplayQueue)
            replay << cell;
    }
    // One tick of the replay timer: at most one queued move.
    void replayTick()
    {
        // While busy, nothing is taken off the queue. A cell that play rejects is still removed,
        // so one bad cell cannot block the rest.
        if (busy || replay.isEmpty())
            return;
        const int cell = replay.takeFirst();
        if (play(cell, true))
            replayed = cell;
    }
    // Ticks until the queue is empty.
    void catchUp()
    {
        while (!replay.isEmpty())
            replayTick();
    }
    void clearQueues() override
    {
        pending.clear();
        replay.clear();
    }
    void stopClock() override
    {
        ++stopped;
        clockRunning = false;
    }
    void resumeClock() override
    {
        ++resumed;
        clockRunning = true;
    }
    void resetClock() override { clockRunning = false; }
    void showRemaining(int bar, const QString &label) override
    {
        lastBar = bar;
        lastLabel = label;
    }
    QString ownAppId() const override { return appId; }
    int prefTimeLimit() const override { return prefLimit; }
    int prefTimeLimitMode() const override { return prefMode; }
    int kifuMode() const override { return kifu; }
    // MP_GetKifu takes a QList, so the QVector record is copied into one.
    QString gameRecordString() override { return records::MP_GetKifu(QList<int>(record.begin(), record.end())); }
    void kifuWrite(const QString &rec, const QString &players) override
    {
        // This lets tests reach flow's handling of a failing game-record write.
        if (kifuFails)
            throw core::errors::IOException("disk full");
        kifuLines << std::make_pair(rec, players);
    }
    void seisekiWrite(const QString &id, const QString &name, int code) override
    {
        results << std::make_tuple(id, name, code);
    }
    void aiteRate(const QString &) override {}
    // Always taking the low end makes every random choice in flow repeatable.
    int randomInRange(int lo, int) override { return lo; }
    void cpuPlay(int cell, int colour) override { cpuMoves << std::make_pair(cell, colour); }
    void resetCpu() override { ++cpuResets; }
    void publishStatus(bool hide) override
    {
        // The state is logged at each publish, so tests can check what was announced, for example
        // a 0 after a room is closed.
        published << playState;
        socket.MP_MCPR(net::statusRecord(selectGame, playState, aiteName, sessionId, hide, timeLimit, timeLimitMode));
    }
    void showPage(int p) override { page = p; }
    void focusChat() override {}
    void setRoomButtonDown(bool down) override { roomDown = down; }
    bool roomButtonDown() const override { return roomDown; }
    void setRoomButtonCaption(const QString &c) override { roomCaption = c; }
    void setGameSwitchEnabled(bool on) override { gameSwitch = on; }
    void pressGameSwitch() override
    {
        // The page changes only during play states 2 and 3, as the window's page switch does.
        if (playState == 2 || playState == 3)
            page = 0;
    }
    void pressLoungeSwitch() override
    {
        if (playState == 2 || playState == 3)
            page = 1;
    }
    void clearChatLog() override { chatLog.clear(); }
    void setNotice(const QString &text) override { notice = text; }
    void setAlert(bool v) override { alert = v; }
    void resetTimeBar() override {}
    void setCheckButtonEnabled(bool on) override { checkEnabled = on; }
    void showEndSheet() override { ++endSheets; }
    void redraw() override {}
    void playSound(int number) override { sounds << number; }
    void beep() override { ++beeps; }
    void msgPrint(const QString &m, const QString &e) override
    {
        // For example, the message "相手を確認できませんでした" with the extra text "終了ボタンを押してゲームを終了してください"
        // becomes the two joined by '/'.
        notices << (e.isEmpty() ? m : m + QLatin1Char('/') + e);
    }
    // Runs while a box is up, as the user's time in front of it.
    std::function<void(const core::seams::Box &)> whileAsking;
    // The box is logged and the whileAsking hook runs first. If the box's closer reports that it
    // was closed meanwhile, the result is -1 and no queued answer is used. Otherwise the next
    // queued answer is returned, or 0 if none is queued. For example, with answers {1} the call
    // returns 1 and leaves the queue empty.
    int ask(const core::seams::Box &box) override
    {
        asked << box;
        if (whileAsking)
            whileAsking(box);
        if (box.closer && box.closer->closed())
            return -1;
        return answers.isEmpty() ? 0 : answers.takeFirst();
    }
    void otherMessage(match::Tag tag, const QString &m) override
    {
        // Every tag is logged. Only the three watch tags are passed on to spectate.
        others << std::make_pair(tag, m);
        if (tag == match::Tag::TSK)
            spectate.watchCall(m);
        else if (tag == match::Tag::TSW)
            spectate.watchCallRes(m);
        else if (tag == match::Tag::TSC)
            spectate.chat(m);
    }

    // --- SpectateHost -------------------------------------------------------------
    QString memberName() const override { return handleName; }
    bool isMember(const QString &memberId) const override
    {
        const auto table = members();
        // An empty id is never a member, even if some row had an empty column 0.
        return !memberId.isEmpty() &&
               std::any_of(table.begin(), table.end(), [&](const auto &row) { return row[0] == memberId; });
    }
    void setWatchNames(const QString &black, const QString &white) override
    {
        watchBlack = black;
        watchWhite = white;
    }
    void initReplay() override
    {
        replay.clear();
        replayed = -1;
    }
    QString timeText() const override { return clock; }
    void appendChatLine(const match::ChatLine &line) override { chatLog << line; }

private:
    // Lays a board-shape string: 100 comma-terminated cell flags, a space,
    // then comma-terminated tokens of a piece code digit and a cell index.
    static bool layShape(const QString &shape, cpu::Board &b)
    {
        // Only the part before the first space holds the flags. Empty pieces are skipped, so
        // exactly 100 non-empty flags are required. Any flag other than "1" becomes a border.
        const QString flags = shape.section(QLatin1Char(' '), 0, 0);
        const QStringList f = flags.split(QLatin1Char(','), Qt::SkipEmptyParts);
        if (f.size() != 100)
            return false;
        for (int i = 0; i < 100; ++i)
            b[static_cast<std::size_t>(i)] = f[i] == QStringLiteral("1") ? cpu::kEmpty : cpu::kBorder;
        for (const QString &tok : shape.section(QLatin1Char(' '), 1).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            const int code = tok.left(1).toInt();
            // A cell that is not a number reads as 0. For example, "1xx" puts code 1 on cell 0.
            const int cell = tok.mid(1).toInt();
            if (cell < 0 || cell > 99)
                return false;
            b[static_cast<std::size_t>(cell)] = static_cast<std::uint8_t>(code);
        }
        return true;
    }

    // Local clicks and remote moves follow the same rules. The move must go to an empty cell that
    // captures at least one disc.
    bool play(int cell, bool remote)
    {
        (void)remote;
        if (!running || busy || cell < 0 || cell > 99)
            return false;
        const int colour = sideToMove();
        if (board[static_cast<std::size_t>(cell)] != cpu::kEmpty || !cpu::capturesAny(board, cell, colour))
            return false;
        // flow is told of the move, with whether the opponent made it, before the board changes.
        flow.cellAction(cell, colour != own, colour);
        cpu::placeAndFlip(board, cell, colour);
        record << cell;
        advance();
        return true;
    }

    void advance()
    {
        ++turn;
        // If the side to move has no legal move but the other side does, turn is bumped once more
        // as a pass. For example, at turn 6 side 2 cannot move but side 1 can, so turn becomes 7
        // and side 1 moves. If neither side can move, the game ends.
        while (running && !cpu::hasLegalMove(board, sideToMove())) {
            if (!cpu::hasLegalMove(board, cpu::opponentOf(sideToMove()))) {
                endGame();
                return;
            }
            ++turn; // a pass
        }
        flow.turnBegan(sideToMove() != own);
        clockRunning = !aitenoban;
    }

    // The end on the board: the winner (a draw: the room owner) reports the
    // result; both record it; the 8 s wait before leaving starts.
    void endGame()
    {
        running = false;
        clockRunning = false;
        // Discs are counted from own's point of view: equal counts are a draw, and more discs for
        // own is a win.
        const int mine = discs(own), theirs = discs(cpu::opponentOf(own));
        QString black, white, record;
        // Names and the move list are filled only on the standard board. On a custom shape the
        // result report's record field stays empty. Inside this method, record is the local
        // string, while gameRecordString reads the member move list.
        if (eightByEight) {
            black = own == 2 ? handleName : aiteName;
            white = own == 2 ? aiteName : handleName;
            record = gameRecordString();
        }
        // Only a client still in play state 2 whose flow.claimResult returns true reports the
        // result and starts the one-shot GameEnd wait.
        if (playState != 2 || !flow.claimResult())
            return;
        const records::GameResult result = mine == theirs ? records::Drawn
                                                          : (mine > theirs ? records::Won : records::Lost);
        flow.gameEnded(result, black, white, record);
        startTimer(match::MatchTimer::GameEnd, false);
    }
};

} // namespace matchtest
