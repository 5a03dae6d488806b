// Two (and three) clients in one process play matches through the scripted
// lounge: room, challenge, terms, start, every move, the line check, the
// pending-move queue, every way a match ends, and forged messages.

#include "match_client.h"

#include "support/fakes.h"
#include "support/lounge_server.h"
#include "support/same_items.h"
#include "support/wait.h"

#include <gtest/gtest.h>

using match::MatchTimer;
using matchtest::MatchClient;
using matchtest::waitFor;

namespace {

const QString S = QString(QChar(2));

class MatchFlow : public ::testing::Test {
protected:
    testing_support::FakeServices fakes;
    testing_support::LoungeServer server;
    MatchClient a{QStringLiteral("あきら"), QStringLiteral("R-A")}; // room owner, client 0
    MatchClient b{QStringLiteral("ben"), QStringLiteral("R-B")};    // challenger, client 1

    void SetUp() override
    {
        ASSERT_TRUE(server.listen());
        server.verbose = qEnvironmentVariableIsSet("QVO_TEST_VERBOSE");
        a.login(server.entry());
        ASSERT_TRUE(waitFor([&] { return !a.jibunId.isEmpty(); }));
        b.login(server.entry());
        ASSERT_TRUE(waitFor([&] { return !b.jibunId.isEmpty() && a.members().size() == 2; }));
    }

    // Data messages a client handed to the server, as the server got them.
    QStringList dataFrom(int client) const
    {
        QStringList out;
        for (const QByteArray &m : server.receivedWith(client, "MCDD"))
            out << QString::fromUtf8(m.mid(8)); // "MCDD" and the creator code
        return out;
    }
    QStringList dataFrom(int client, const QString &tag) const
    {
        QStringList out;
        for (const QString &m : dataFrom(client))
            if (m.startsWith(tag))
                out << m;
        return out;
    }

    // The owner opens its room; the challenger sees it and challenges; both
    // start.
    void startMatch()
    {
        a.openRoom();
        ASSERT_EQ(a.playState, 1);
        ASSERT_TRUE(waitFor([&] { return b.roomOf(a.jibunId) >= 0; }));
        const match::RoomRow row = b.rooms().rows[b.roomOf(a.jibunId)];
        ASSERT_EQ(row[3], QStringLiteral("1"));
        b.challenge(row);
        ASSERT_TRUE(b.taisenCallCheck);
        ASSERT_TRUE(waitFor([&] { return a.playState == 2 && b.playState == 2 && b.running; }));
    }

    // Both sides see the same moves.
    bool synced() const { return core::sameItems(a.record, b.record) && a.turn == b.turn; }

    // Plays the game out, each side clicking its first legal cell in turn.
    void playOut()
    {
        for (int i = 0; i < 200 && (a.running || b.running); ++i) {
            MatchClient &mover = a.ownTurn() ? a : b;
            ASSERT_TRUE(mover.ownTurn());
            ASSERT_TRUE(mover.click(mover.firstLegal()));
            ASSERT_TRUE(waitFor([&] { return synced(); }));
        }
        ASSERT_FALSE(a.running);
        ASSERT_FALSE(b.running);
    }

    void bothBackInTheLounge()
    {
        ASSERT_TRUE(waitFor([&] { return a.playState == 0 && b.playState == 0; }));
        for (MatchClient *c : {&a, &b}) {
            EXPECT_TRUE(c->sessionId.isEmpty());
            EXPECT_EQ(c->selectGame, 0);
            EXPECT_EQ(c->timeLimit, 180);
            EXPECT_EQ(c->page, 1);
            for (MatchTimer t : {MatchTimer::PendingMoves, MatchTimer::LineCheck, MatchTimer::LineCheckAnswer,
                                 MatchTimer::AbortAnswer, MatchTimer::GameEnd, MatchTimer::Cpu})
                EXPECT_FALSE(c->timerOn(t));
        }
    }
};

} // namespace

TEST_F(MatchFlow, WholeMatchOnTheStandardBoard)
{
    startMatch();
    const QString sid = a.jibunId + QChar(3) + b.jibunId;
    EXPECT_EQ(a.sessionId, sid);
    EXPECT_EQ(b.sessionId, sid);
    EXPECT_EQ(a.aiteName, QStringLiteral("ben"));
    EXPECT_EQ(b.aiteName, QStringLiteral("あきら"));
    EXPECT_EQ(b.aiteAppId, QStringLiteral("R-A"));
    EXPECT_EQ(b.timeLimit, 300);
    // The exact bytes of the challenge, the terms and the start.
    EXPECT_EQ(dataFrom(1, "TSR"),
              QStringList{QStringLiteral("TSR") + S + a.jibunId + S + "0" + S + b.jibunId + S + "ben" + S + "R-B"});
    const QString eot(QChar(4));
    EXPECT_EQ(dataFrom(0, "TSO"), QStringList{QStringLiteral("TSO") + S + sid + S + a.jibunId + S + "OK1" + eot +
                                              "標準" + eot + eot + "300" + eot + "0" + S + "あきら" + S + "R-A"});
    // The owner drew black, so the challenger plays white.
    EXPECT_EQ(dataFrom(0, "TSS"), QStringList{QStringLiteral("TSS") + S + sid + S + a.jibunId + S + "1"});
    EXPECT_EQ(a.own, 2);
    EXPECT_EQ(b.own, 1);
    EXPECT_TRUE(a.timerOn(MatchTimer::PendingMoves) && a.repeating[MatchTimer::PendingMoves]);
    EXPECT_TRUE(b.timerOn(MatchTimer::LineCheck) && b.repeating[MatchTimer::LineCheck]);
    // The room list now shows the running match.
    ASSERT_TRUE(waitFor([&] { return b.roomOf(a.jibunId) >= 0 && b.rooms().rows[b.roomOf(a.jibunId)][3] == "2"; }));

    playOut();
    // Every move went out once, with the turn number it was made in.
    const QStringList movesA = dataFrom(0, "TST"), movesB = dataFrom(1, "TST");
    EXPECT_EQ(movesA.size() + movesB.size(), a.record.size());
    EXPECT_TRUE(movesA.first().endsWith(S + QString::number(a.record.first()) + S + "0"));

    // The winner (or, on a draw, the owner) reports the result; both record it.
    ASSERT_EQ(a.results.size(), 1);
    ASSERT_EQ(b.results.size(), 1);
    EXPECT_EQ(std::get<0>(a.results[0]), QStringLiteral("R-B"));
    EXPECT_EQ(std::get<0>(b.results[0]), QStringLiteral("R-A"));
    const int codeA = std::get<2>(a.results[0]), codeB = std::get<2>(b.results[0]);
    EXPECT_TRUE((codeA == 0 && codeB == 1) || (codeA == 1 && codeB == 0) || (codeA == 2 && codeB == 2));
    ASSERT_TRUE(waitFor([&] { return dataFrom(0, "LKS").size() + dataFrom(1, "LKS").size() == 1; }));
    const QStringList reports = dataFrom(0, "LKS") + dataFrom(1, "LKS");
    const QString record = records::MP_GetKifu(QList<int>(a.record.begin(), a.record.end()));
    const QString part = record.isEmpty() ? QString() : QStringLiteral("あきら\tben\t") + record + QLatin1Char('\t');
    if (codeA == 0 || codeA == 2)
        EXPECT_EQ(reports[0], QStringLiteral("LKS") + S + "1" + S + (codeA == 0 ? "0" : "1") + S + "あきら" + S +
                                  "R-A" + S + "ben" + S + "R-B" + S + part);
    else
        EXPECT_EQ(reports[0], QStringLiteral("LKS") + S + "1" + S + "0" + S + "ben" + S + "R-B" + S + "あきら" + S +
                                  "R-A" + S + part);

    // Before the 8 s have passed the end button only beeps; then it ends the match.
    a.flow.endButton();
    EXPECT_EQ(a.beeps, 1);
    a.flow.gameEndTimedOut();
    b.flow.gameEndTimedOut();
    EXPECT_EQ(a.notice, QStringLiteral("終了できます"));
    EXPECT_TRUE(a.flow.endButton());
    bothBackInTheLounge();
    EXPECT_EQ(a.results.size(), 1);
    EXPECT_EQ(b.results.size(), 1);
}

TEST_F(MatchFlow, WholeMatchOnACustomShape)
{
    a.boardChoice = QStringLiteral("オリジナル");
    a.customBoards[QStringLiteral("オリジナル")] = matchtest::smallBoardShape();
    a.drawnPiece = 1; // the owner draws white this time
    startMatch();
    EXPECT_EQ(b.selectGame, 51);
    EXPECT_EQ(b.battleBoardShape, matchtest::smallBoardShape());
    EXPECT_EQ(b.own, 2);
    EXPECT_EQ(dataFrom(0, "TSS").value(0).right(2), S + "2");
    playOut();
    // Only the 36 cells of the shape were played on.
    EXPECT_LE(a.record.size(), 32);
    for (int cell : a.record)
        EXPECT_TRUE(cell / 10 >= 2 && cell / 10 <= 7 && cell % 10 >= 2 && cell % 10 <= 7) << cell;
    ASSERT_EQ(a.results.size(), 1);
    ASSERT_EQ(b.results.size(), 1);
    // No game record off the standard board: the report's last field is empty.
    ASSERT_TRUE(waitFor([&] { return dataFrom(0, "LKS").size() + dataFrom(1, "LKS").size() == 1; }));
    const QStringList reports = dataFrom(0, "LKS") + dataFrom(1, "LKS");
    EXPECT_TRUE(reports[0].endsWith(S));
    EXPECT_TRUE(reports[0].startsWith(QStringLiteral("LKS") + S + "51" + S));
    a.flow.gameEndTimedOut();
    a.flow.endButton();
    bothBackInTheLounge();
}

TEST_F(MatchFlow, MissingBoardIsRefusedWithTheProtocolsAnswer)
{
    a.boardChoice = QStringLiteral("オリジナル");
    a.openRoom();
    ASSERT_TRUE(waitFor([&] { return b.roomOf(a.jibunId) >= 0; }));
    b.challenge(b.rooms().rows[b.roomOf(a.jibunId)]);
    ASSERT_TRUE(waitFor([&] { return !b.taisenCallCheck; }));
    EXPECT_EQ(dataFrom(0, "TSO").value(0).section(S, 3, 3), QStringLiteral("NO"));
    // The challenger is back in the lounge; the room goes on waiting.
    EXPECT_EQ(b.playState, 0);
    EXPECT_TRUE(b.sessionId.isEmpty());
    EXPECT_FALSE(b.roomDown);
    EXPECT_EQ(a.playState, 1);
    EXPECT_TRUE(a.sessionId.isEmpty());
    EXPECT_TRUE(a.aiteId.isEmpty());
    EXPECT_TRUE(dataFrom(0, "TSS").isEmpty());
}

TEST_F(MatchFlow, ADroppedMoveIsRestoredByTheLineCheck)
{
    startMatch();
    // The server loses the owner's first move.
    bool dropped = false;
    server.dropIncoming = [&](int client, const QByteArray &m) {
        if (client == 0 && !dropped && m.startsWith("MCDD") && m.mid(8).startsWith("TST")) {
            dropped = true;
            return true;
        }
        return false;
    };
    const int first = a.firstLegal();
    ASSERT_TRUE(a.click(first));
    ASSERT_TRUE(waitFor([&] { return dropped; }));
    EXPECT_TRUE(b.record.isEmpty());
    // The challenger's minute comes round: it asks, the owner answers with its last move.
    b.flow.lineCheckTick();
    EXPECT_TRUE(b.timerOn(MatchTimer::LineCheckAnswer));
    ASSERT_TRUE(waitFor([&] { return synced(); }));
    EXPECT_EQ(b.lastIndex, first);
    EXPECT_FALSE(b.timerOn(MatchTimer::LineCheckAnswer));
    EXPECT_TRUE(b.notices.isEmpty()); // the automatic check shows nothing
    EXPECT_EQ(dataFrom(0, "TSU"),
              QStringList{QStringLiteral("TSU") + S + a.sessionId + S + a.jibunId + S + QString::number(first)});
    // The restored move counts as an opponent move: the computer player saw it.
    EXPECT_TRUE(b.cpuMoves.contains(std::make_pair(first, 2)));
    // The game goes on from there on both boards.
    ASSERT_TRUE(b.click(b.firstLegal()));
    ASSERT_TRUE(waitFor([&] { return synced(); }));

    // By hand: the button sends the request, waits 5 s, and the answer is told.
    b.flow.lineCheckButton();
    EXPECT_FALSE(b.checkEnabled);
    EXPECT_TRUE(b.timerOn(MatchTimer::CheckButton));
    ASSERT_TRUE(waitFor([&] { return b.notices.contains(QStringLiteral("相手を確認しました")); }));
    EXPECT_TRUE(testing_support::sameItems(b.record, a.record)); // a cell already taken plays nothing
    b.flow.checkButtonTimedOut();
    EXPECT_TRUE(b.checkEnabled);
}

TEST_F(MatchFlow, AnAnswerNamingNoMoveOrABadCellPlaysNothing)
{
    startMatch();
    // The owner has made no move yet: its answer carries an empty cell field.
    b.flow.lineCheckTick();
    ASSERT_TRUE(waitFor([&] { return !b.timerOn(MatchTimer::LineCheckAnswer); }));
    EXPECT_TRUE(b.record.isEmpty());
    EXPECT_EQ(b.lastIndex, -1);
    // Bad cell indexes are dropped, whoever sends them.
    const QString sid = a.sessionId;
    b.flow.battleInfoRes(QStringLiteral("TSU") + S + sid + S + a.jibunId + S + "145");
    b.flow.battleMain(QStringLiteral("TST") + S + sid + S + a.jibunId + S + "-1" + S + "0");
    b.flow.battleMain(QStringLiteral("TST") + S + sid + S + a.jibunId + S + "45" + S + "99999");
    EXPECT_TRUE(b.record.isEmpty());
    EXPECT_TRUE(b.pending.isEmpty());
}

TEST_F(MatchFlow, ASilentOpponentEndsTheMatchAfterTheAnswerTime)
{
    startMatch();
    server.dropIncoming = [&](int client, const QByteArray &) { return client == 1; }; // the challenger falls silent
    a.flow.lineCheckTick();
    EXPECT_TRUE(a.timerOn(MatchTimer::LineCheckAnswer));
    a.flow.lineCheckTimedOut(); // 30 s without an answer
    EXPECT_TRUE(a.kyoseiEndCheck);
    EXPECT_EQ(a.notices.value(0),
              QStringLiteral("相手を確認できませんでした/終了ボタンを押してゲームを終了してください"));
    EXPECT_EQ(a.playState, 2);
    // The end button now ends the match at once, without the dialog.
    a.flow.endButton();
    EXPECT_EQ(a.endSheets, 0);
    ASSERT_TRUE(waitFor([&] { return a.playState == 0 && b.playState == 0; }));
    EXPECT_TRUE(a.results.isEmpty());
    EXPECT_TRUE(b.results.isEmpty());
}

TEST_F(MatchFlow, AComputerOpponentLeavesOnItsOwnWhenTheLineIsSilent)
{
    a.cpuCheck = true;
    startMatch();
    server.dropIncoming = [&](int client, const QByteArray &) { return client == 1; };
    a.flow.lineCheckTick();
    a.flow.lineCheckTimedOut();
    EXPECT_EQ(a.playState, 0);
    // Its own end message, then the session end's.
    ASSERT_TRUE(waitFor([&] { return dataFrom(0, "TSE").size() == 2; }));
    EXPECT_TRUE(a.notices.isEmpty());
    ASSERT_TRUE(waitFor([&] { return b.playState == 0; }));
}

// The way out for a client that goes (its window closes, or an error is
// reported): the end message, and only during a match on a live line.
TEST_F(MatchFlow, LeavingTellsTheOpponentOnlyDuringAMatchOnALiveLine)
{
    for (int state : {0, 1, 3}) {
        a.playState = state;
        EXPECT_FALSE(a.flow.leaveMatch()) << state;
    }
    a.playState = 0;
    EXPECT_TRUE(a.sent.isEmpty());

    startMatch();
    const QString sid = a.sessionId;
    const QString end = QStringLiteral("TSE") + S + sid + S + a.jibunId;
    EXPECT_TRUE(a.flow.leaveMatch());
    EXPECT_EQ(a.sent.last(), end);
    EXPECT_EQ(a.playState, 2) << "the rest of the session end is the caller's";
    // The opponent ends its match and says so; that ends this side's too.
    ASSERT_TRUE(waitFor([&] { return b.playState == 0 && a.playState == 0; }));
    ASSERT_TRUE(waitFor([&] { return dataFrom(0, "TSE").size() == 2; }));
    EXPECT_EQ(dataFrom(0, "TSE"), (QStringList{end, end}));

    a.playState = 2;
    a.socket.MP_Disconnect();
    const qsizetype sent = a.sent.size();
    EXPECT_FALSE(a.flow.leaveMatch());
    EXPECT_EQ(a.sent.size(), sent);
}

TEST_F(MatchFlow, EarlyMovesWaitInTheQueueAndArePlayedInTurn)
{
    startMatch();
    // The challenger's board is busy between two turns when the move comes.
    b.busy = true;
    const int c0 = a.firstLegal();
    ASSERT_TRUE(a.click(c0));
    ASSERT_TRUE(waitFor([&] { return b.pending.size() == 1; }));
    EXPECT_EQ(b.pending[0], QStringLiteral("0,") + QString::number(c0));
    b.flow.pendingStep(); // still busy: the entry stays at the head
    EXPECT_EQ(b.pending.size(), 1);
    b.busy = false;
    b.flow.pendingStep();
    EXPECT_TRUE(b.pending.isEmpty());
    EXPECT_TRUE(synced());
    EXPECT_EQ(b.lastIndex, c0);

    // A move for a later turn waits until that turn has come.
    const int c1 = b.firstLegal();
    cpu::Board next = b.board;
    cpu::placeAndFlip(next, c1, 1);
    cpu::MoveList moves;
    cpu::appendLegalMoves(moves, next, 2);
    ASSERT_FALSE(moves.empty());
    const int c2 = moves.front();
    b.flow.battleMain(match::moveMessage(b.sessionId, a.jibunId, c2, 2));
    EXPECT_EQ(b.pending, QStringList{QStringLiteral("2,") + QString::number(c2)});
    b.flow.pendingStep();
    EXPECT_EQ(b.pending.size(), 1);
    ASSERT_TRUE(b.click(c1));
    b.flow.pendingStep();
    EXPECT_TRUE(b.pending.isEmpty());
    EXPECT_EQ(b.record, (QVector<int>{c0, c1, c2}));
    // An entry for a turn already past can never play: it is dropped.
    b.pending << QStringLiteral("1,") + QString::number(c1) << QString();
    b.flow.pendingStep();
    b.flow.pendingStep();
    EXPECT_TRUE(b.pending.isEmpty());
}

TEST_F(MatchFlow, PendingEntriesThatCanNeverPlayAreDroppedSoTheQueueMovesOn)
{
    startMatch();
    const QString move = QStringLiteral("0,") + QString::number(b.firstLegal());
    const struct {
        QString head;
        const char *why;
    } dead[] = {
        {QString(), "empty"},
        {QStringLiteral("0,100"), "cell outside the grid"},
        {QStringLiteral("0,-1"), "negative cell"},
        {QStringLiteral("0,xx"), "not a number"},
        {QStringLiteral("0,0"), "cell outside the board, board free"},
        {QStringLiteral("0,44"), "occupied cell, board free"},
    };
    for (const auto &d : dead) {
        b.pending = QStringList{d.head, move};
        b.flow.pendingStep();
        EXPECT_EQ(b.pending, QStringList{move}) << d.why;
    }
    // Outside a match the queue is left alone.
    b.playState = 0;
    b.flow.pendingStep();
    EXPECT_EQ(b.pending, QStringList{move});
    b.playState = 2;
    b.flow.pendingStep();
    EXPECT_TRUE(b.pending.isEmpty());
    EXPECT_EQ(b.record.size(), 1);
}

TEST_F(MatchFlow, TimeOutLosesAndTheOpponentReportsTheWin)
{
    startMatch();
    ASSERT_TRUE(a.ownTurn());
    a.flow.clockTick(false, 42, true);
    EXPECT_EQ(a.lastLabel, QStringLiteral("残り42秒"));
    EXPECT_EQ(a.lastBar, 14); // 42 of 300 s
    a.flow.clockTick(true, 0, true);
    EXPECT_EQ(a.lastLabel, QStringLiteral("残り0秒"));
    EXPECT_TRUE(a.kyoseiEndCheck);
    EXPECT_EQ(a.notices.value(0), QStringLiteral("時間切れのため「まいった」しました"));
    const QString tsm = QStringLiteral("TSM") + S + a.sessionId + S + a.jibunId + S + "1";
    bothBackInTheLounge();
    EXPECT_EQ(dataFrom(0, "TSM"), QStringList{tsm});
    EXPECT_EQ(a.results, (QList<std::tuple<QString, QString, int>>{{"R-B", "ben", 1}}));
    EXPECT_EQ(b.results, (QList<std::tuple<QString, QString, int>>{{"R-A", "あきら", 0}}));
    EXPECT_EQ(b.notices.value(0), QStringLiteral("相手が「まいった」しました"));
    // The report of the win; no moves, so no game-record part.
    EXPECT_EQ(dataFrom(1, "LKS"), QStringList{QStringLiteral("LKS") + S + "1" + S + "0" + S + "ben" + S + "R-B" + S +
                                              "あきら" + S + "R-A" + S});
    // The opponent's clock running out on its side sends nothing.
    a.flow.clockTick(true, 0, false);
    EXPECT_EQ(dataFrom(0, "TSM").size(), 1);
}

TEST_F(MatchFlow, ATimeLimitOfZeroNeverDivides)
{
    a.timeLimit = 0;
    a.flow.clockTick(false, 5, false);
    EXPECT_EQ(a.lastBar, 0);
    EXPECT_EQ(a.lastLabel, QStringLiteral("残り5秒"));
}

TEST_F(MatchFlow, AbortAcceptedAndRefused)
{
    startMatch();
    const int c0 = a.firstLegal();
    ASSERT_TRUE(a.click(c0));
    ASSERT_TRUE(waitFor([&] { return synced(); }));
    // Refused: the challenger answers "続行"; the owner's clock stays off on
    // the opponent's turn.
    b.answers = {1};
    a.flow.endSheetOpened();
    a.flow.endSheetAbort();
    EXPECT_TRUE(a.timerOn(MatchTimer::AbortAnswer));
    ASSERT_TRUE(waitFor([&] { return a.notices.contains(QStringLiteral("相手は対戦続行を希望しています")); }));
    EXPECT_EQ(b.asked.value(0).message, QStringLiteral("相手が対戦中止を希望しています"));
    EXPECT_EQ(b.asked.value(0).buttons, (QStringList{QStringLiteral("中止"), QStringLiteral("続行")}));
    EXPECT_FALSE(a.timerOn(MatchTimer::AbortAnswer));
    EXPECT_EQ(a.resumed, 0);
    EXPECT_EQ(a.playState, 2);
    // On its own turn the challenger asks; go on resumes its clock.
    a.answers = {1};
    b.flow.endSheetOpened();
    EXPECT_FALSE(b.clockRunning);
    b.flow.endSheetAbort();
    ASSERT_TRUE(waitFor([&] { return b.resumed == 1; }));
    EXPECT_TRUE(b.clockRunning);
    // Accepted: "中止" answers with the end message; nothing is recorded.
    b.answers = {0};
    a.flow.endSheetAbort();
    bothBackInTheLounge();
    EXPECT_TRUE(a.results.isEmpty());
    EXPECT_TRUE(b.results.isEmpty());
    EXPECT_TRUE(dataFrom(0, "LKS").isEmpty() && dataFrom(1, "LKS").isEmpty());
}

// The opponent's abort question goes with its session: the opponent resigns
// while it is up, and the session's end takes it down.
TEST_F(MatchFlow, TheAbortQuestionEndsWithItsSession)
{
    startMatch();
    bool closedWhileUp = false;
    b.whileAsking = [&](const core::seams::Box &box) {
        ASSERT_TRUE(box.closer);
        EXPECT_FALSE(box.closer->closed());
        a.flow.endSheetResign();
        ASSERT_TRUE(waitFor([&] { return b.playState == 0; }));
        closedWhileUp = box.closer->closed();
    };
    a.flow.endSheetAbort();
    ASSERT_TRUE(waitFor([&] { return b.asked.size() == 1 && b.playState == 0; }));
    EXPECT_TRUE(closedWhileUp);
    // Taken down unanswered: nothing went out for it, neither "中止" nor "続行".
    ASSERT_TRUE(testing_support::drainEvents());
    EXPECT_TRUE(dataFrom(1, "TSA").isEmpty());
    EXPECT_EQ(b.results, (QList<std::tuple<QString, QString, int>>{{"R-A", "あきら", 0}}));
}

TEST_F(MatchFlow, AnUnansweredAbortRequestEndsTheMatch)
{
    startMatch();
    server.dropIncoming = [&](int client, const QByteArray &) { return client == 1; };
    a.flow.endSheetAbort();
    a.flow.abortTimedOut();
    EXPECT_EQ(a.resCheck, 1);
    EXPECT_EQ(a.asked.value(0).message, QStringLiteral("相手からの返事がありませんので対戦を終了します"));
    ASSERT_TRUE(waitFor([&] { return a.playState == 0 && b.playState == 0; }));
    EXPECT_EQ(a.resCheck, 0);
}

TEST_F(MatchFlow, AComputerOpponentAnswersAbortByTheLengthOfTheGame)
{
    b.cpuCheck = true;
    startMatch();
    // Ten moves or fewer: it agrees.
    a.flow.endSheetAbort();
    ASSERT_TRUE(waitFor([&] { return a.playState == 0; }));
    EXPECT_TRUE(b.asked.isEmpty());
}

TEST_F(MatchFlow, ResignationFromTheDialog)
{
    startMatch();
    b.flow.endSheetResign();
    bothBackInTheLounge();
    EXPECT_EQ(b.results, (QList<std::tuple<QString, QString, int>>{{"R-A", "あきら", 1}}));
    EXPECT_EQ(a.results, (QList<std::tuple<QString, QString, int>>{{"R-B", "ben", 0}}));
    // After the match the dialog's buttons send nothing: the challenge, the
    // resignation and the session end's end message are all it sent.
    ASSERT_TRUE(waitFor([&] { return dataFrom(1).size() == 3; }));
    const int before = dataFrom(1).size();
    b.flow.endSheetResign();
    b.flow.endSheetAbort();
    ASSERT_TRUE(testing_support::drainEvents());
    EXPECT_EQ(dataFrom(1).size(), before);
}

TEST_F(MatchFlow, EndButtonRules)
{
    startMatch();
    // During the game: to the lounge page, then the dialog.
    a.page = 0;
    a.flow.endButton();
    EXPECT_EQ(a.page, 1);
    EXPECT_EQ(a.endSheets, 1);
    EXPECT_EQ(a.playState, 2);
    // A forced end pending: it ends the match at once.
    a.kyoseiEndCheck = true;
    a.flow.endButton();
    bothBackInTheLounge();
    // In the lounge and in the own room it does nothing.
    ASSERT_TRUE(waitFor([&] { return dataFrom(0, "TSE").size() == 2; }));
    EXPECT_EQ(a.endSheets, 1);
    a.flow.endButton();
    a.openRoom();
    a.flow.endButton();
    EXPECT_EQ(a.playState, 1);
    EXPECT_EQ(a.beeps, 0);
    // Closing the room sends nothing and publishes the lounge state.
    const int before = dataFrom(0).size();
    a.openRoom();
    EXPECT_EQ(a.playState, 0);
    EXPECT_EQ(a.published.last(), 0);
    EXPECT_EQ(dataFrom(0).size(), before);
}

TEST_F(MatchFlow, TheServersNoticeIsShownAndEndsTheMatch)
{
    startMatch();
    const QString text = QStringLiteral("<b>メンテナンス</b> のため終了します");
    server.broadcast(QByteArray("MSDD") + (QStringLiteral("TSD") + S + "x" + S + text).toUtf8());
    ASSERT_TRUE(waitFor([&] { return a.asked.size() == 1 && b.asked.size() == 1; }));
    EXPECT_EQ(a.asked[0].message, text);
    EXPECT_EQ(a.asked[0].buttons, QStringList{QStringLiteral("OK")});
    bothBackInTheLounge();
    EXPECT_TRUE(a.results.isEmpty());
    // In the lounge the notice is ignored.
    server.broadcast(QByteArray("MSDD") + (QStringLiteral("TSD") + S + "x" + S + text).toUtf8());
    ASSERT_TRUE(testing_support::drainEvents());
    EXPECT_EQ(a.asked.size(), 1);
}

TEST_F(MatchFlow, WindowActivityShowsTheAlertOnlyFromTheOpponent)
{
    startMatch();
    a.send(match::activityMessage(a.sessionId, a.jibunId, true));
    ASSERT_TRUE(waitFor([&] { return b.alert; }));
    EXPECT_FALSE(a.alert); // its own notice comes back and is dropped
    a.send(match::activityMessage(a.sessionId, a.jibunId, false));
    ASSERT_TRUE(waitFor([&] { return !b.alert; }));
}

TEST_F(MatchFlow, ForgedMessagesFromAThirdClientChangeNothing)
{
    MatchClient c{QStringLiteral("mallory"), QStringLiteral("R-C")};
    c.login(server.entry());
    ASSERT_TRUE(waitFor([&] { return !c.jibunId.isEmpty() && a.members().size() == 3; }));

    // While the challenge is pending, forged terms and start are dropped.
    a.openRoom();
    ASSERT_TRUE(waitFor([&] { return b.roomOf(a.jibunId) >= 0; }));
    server.hold(0); // the owner does not hear the challenge yet
    b.challenge(b.rooms().rows[b.roomOf(a.jibunId)]);
    const QString sid = b.sessionId;
    const QString eot(QChar(4));
    c.send(match::answerMessage(sid, c.jibunId, QStringLiteral("OK1") + eot + "x" + eot + eot + "5" + eot + "0",
                                QStringLiteral("m"), QStringLiteral("R-C")));
    c.send(match::answerMessage(sid, c.jibunId, QStringLiteral("NO"), QStringLiteral("m"), QStringLiteral("R-C")));
    c.send(match::startMessage(sid, c.jibunId, 2));
    ASSERT_TRUE(waitFor([&] { return b.received.size() >= 4; }));
    ASSERT_TRUE(testing_support::drainEvents());
    EXPECT_TRUE(b.taisenCallCheck);
    EXPECT_EQ(b.playState, 0);
    EXPECT_EQ(b.selectGame, 0);
    server.release(0);
    ASSERT_TRUE(waitFor([&] { return a.playState == 2 && b.playState == 2 && b.running; }));
    EXPECT_EQ(b.timeLimit, 300);

    // During the match: forged moves, end, resignation, line check answers.
    const int cell = a.firstLegal();
    const int received = a.received.size() + b.received.size();
    c.send(match::moveMessage(sid, c.jibunId, cell, 0));
    c.send(match::endMessage(sid, c.jibunId));
    c.send(match::stopMessage(sid, c.jibunId, true));
    c.send(match::stopMessage(sid, c.jibunId, false));
    c.send(match::lineCheckAnswerMessage(sid, c.jibunId, cell));
    c.send(match::lineCheckMessage(sid, c.jibunId));
    c.send(match::goOnMessage(sid, c.jibunId));
    c.send(match::activityMessage(sid, c.jibunId, true));
    ASSERT_TRUE(waitFor([&] { return a.received.size() + b.received.size() >= received + 16; }));
    ASSERT_TRUE(testing_support::drainEvents());
    for (MatchClient *x : {&a, &b}) {
        EXPECT_EQ(x->playState, 2);
        EXPECT_TRUE(x->record.isEmpty());
        EXPECT_TRUE(x->pending.isEmpty());
        EXPECT_TRUE(x->results.isEmpty());
        EXPECT_TRUE(x->asked.isEmpty());
        EXPECT_FALSE(x->alert);
    }
    EXPECT_TRUE(dataFrom(0, "TSU").isEmpty() && dataFrom(1, "TSU").isEmpty());
    // The third client itself, in the lounge, took none of it either.
    EXPECT_EQ(c.playState, 0);

    // The real players still finish normally.
    ASSERT_TRUE(a.click(cell));
    ASSERT_TRUE(waitFor([&] { return synced(); }));
}
