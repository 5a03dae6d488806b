// Spectating and the match chat with three (and four) clients in one
// process on the scripted lounge: the watch request and the owner's answer,
// the spectator's replay from every point of entry, its join and leave
// notices, forged answers and moves, and the chat lines of a match.

#include "match_client.h"

#include "support/fakes.h"
#include "support/lounge_server.h"
#include "support/same_items.h"
#include "support/wait.h"

#include <gtest/gtest.h>

#include <vector>

using match::MatchTimer;
using matchtest::MatchClient;
using matchtest::waitFor;

namespace {

const QString S = QString(QChar(2));
const QString EOT = QString(QChar(4));

class Spectating : public ::testing::Test {
protected:
    testing_support::FakeServices fakes;
    testing_support::LoungeServer server;
    MatchClient a{QStringLiteral("あきら"), QStringLiteral("R-A")}; // room owner, client 0
    MatchClient b{QStringLiteral("ben"), QStringLiteral("R-B")};    // challenger, client 1
    MatchClient c{QStringLiteral("carol"), QStringLiteral("R-C")};  // spectator, client 2

    void SetUp() override
    {
        ASSERT_TRUE(server.listen());
        server.verbose = qEnvironmentVariableIsSet("QVO_TEST_VERBOSE");
        for (MatchClient *m : {&a, &b, &c}) {
            m->login(server.entry());
            ASSERT_TRUE(waitFor([&] { return !m->jibunId.isEmpty(); }));
        }
        ASSERT_TRUE(waitFor([&] { return a.members().size() == 3 && c.members().size() == 3; }));
    }

    QStringList dataFrom(int client, const QString &tag) const
    {
        QStringList out;
        for (const QByteArray &m : server.receivedWith(client, "MCDD")) {
            const QString text = QString::fromUtf8(m.mid(8));
            if (text.startsWith(tag))
                out << text;
        }
        return out;
    }

    QString sid() const { return a.jibunId + QChar(3) + b.jibunId; }

    void startMatch()
    {
        a.openRoom();
        ASSERT_TRUE(waitFor([&] { return b.roomOf(a.jibunId) >= 0; }));
        b.challenge(b.rooms().rows[b.roomOf(a.jibunId)]);
        ASSERT_TRUE(waitFor([&] { return a.playState == 2 && b.playState == 2 && b.running; }));
        // Every member's room list now shows the running match.
        ASSERT_TRUE(waitFor([&] { return c.roomOf(a.jibunId) >= 0 && c.rooms().rows[c.roomOf(a.jibunId)][3] == "2"; }));
    }

    // The spectator picks the match in its room list and asks to watch, at
    // least 10 s after its last request (the owner answers a member no more
    // often).
    void watch(MatchClient &m)
    {
        fakes.clock->advanceMs(10000);
        ASSERT_TRUE(waitFor([&] { return m.roomOf(a.jibunId) >= 0 && m.rooms().rows[m.roomOf(a.jibunId)][3] == "2"; }));
        m.flow.reversiClick(&m.rooms().rows[m.roomOf(a.jibunId)]);
        ASSERT_EQ(m.sessionId, sid());
        ASSERT_TRUE(waitFor([&] { return m.playState == 3; }));
    }

    // Each move has reached the spectator's queue: it catches up, and its
    // board is the players' board.
    void spectatorFollows()
    {
        ASSERT_TRUE(waitFor([&] { return c.record.size() + c.replay.size() == a.record.size(); }));
        c.catchUp();
        ASSERT_TRUE(testing_support::sameItems(c.record, a.record));
        ASSERT_EQ(c.board, a.board);
        ASSERT_EQ(c.turn, a.turn);
    }

    // One move by whoever is to move, followed by the spectator when it watches.
    void step()
    {
        MatchClient &mover = a.ownTurn() ? a : b;
        ASSERT_TRUE(mover.ownTurn());
        ASSERT_TRUE(mover.click(mover.firstLegal()));
        ASSERT_TRUE(waitFor([&] { return core::sameItems(a.record, b.record) && a.turn == b.turn; }));
        if (c.playState == 3)
            spectatorFollows();
    }

    // The spectator leaves with the end button; the players see its notice.
    void leave()
    {
        const int before = static_cast<int>(a.chatLog.size());
        c.flow.endButton();
        EXPECT_EQ(c.playState, 0);
        EXPECT_EQ(c.page, 1);
        EXPECT_TRUE(c.sessionId.isEmpty());
        EXPECT_TRUE(c.replay.isEmpty());
        EXPECT_FALSE(c.timerOn(MatchTimer::Replay));
        EXPECT_TRUE(c.chatLog.isEmpty());
        ASSERT_TRUE(waitFor([&] { return a.chatLog.size() == before + 1 && b.chatLog.size() == a.chatLog.size(); }));
        EXPECT_EQ(a.chatLog.last().text, QStringLiteral("[09:05:07] carol :  carolが観戦を終了します"));
    }

    static int tagged(const MatchClient &m, match::Tag tag)
    {
        int n = 0;
        for (const auto &o : m.others)
            n += o.first == tag ? 1 : 0;
        return n;
    }

    bool passedSoFar() const { return a.turn > a.record.size(); }
};

TEST_F(Spectating, ASpectatorFollowsFromTheStartFromTheMiddleAndAfterAPass)
{
    startMatch();

    // Before the first move: an empty list and an empty queue.
    watch(c);
    EXPECT_EQ(c.selectGame, 1);
    EXPECT_EQ(c.own, 1);
    EXPECT_EQ(c.watchBlack, QStringLiteral("あきら"));
    EXPECT_EQ(c.watchWhite, QStringLiteral("ben"));
    EXPECT_EQ(c.aiteName, QStringLiteral("あきら/ben"));
    EXPECT_EQ(c.timeLimit, 300);
    EXPECT_EQ(c.page, 0);
    EXPECT_TRUE(c.replay.isEmpty());
    EXPECT_EQ(c.replayed, -1);
    EXPECT_TRUE(c.timerOn(MatchTimer::Replay) && c.repeating[MatchTimer::Replay]);
    // Its status shows the watched match to the lounge.
    ASSERT_TRUE(waitFor([&] { return a.roomOf(c.jibunId) >= 0; }));
    EXPECT_EQ(a.rooms().rows[a.roomOf(c.jibunId)][3], QStringLiteral("3"));
    // The join notice reaches the players and the spectator itself.
    const QString joined = QStringLiteral("[09:05:07] carol :  carolが観戦します");
    ASSERT_TRUE(waitFor([&] { return a.chatLog.size() == 1 && b.chatLog.size() == 1 && c.chatLog.size() == 1; }));
    for (MatchClient *m : {&a, &b, &c})
        EXPECT_EQ(m->chatLog[0].text, joined);
    EXPECT_EQ(dataFrom(2, "TSC"),
              QStringList{QStringLiteral("TSC") + S + sid() + S + "carol" + S + "000000255" + S + "carolが観戦します"});

    for (int i = 0; i < 6; ++i)
        step();
    EXPECT_EQ(c.replayed, a.record.last());
    leave();

    // In the middle: the list replays the game so far, one move per tick.
    for (int i = 0; i < 6; ++i)
        step();
    watch(c);
    ASSERT_TRUE(waitFor([&] { return c.replay.size() == 12; }));
    EXPECT_TRUE(testing_support::sameItems(c.replay, a.record));
    c.replayTick();
    EXPECT_EQ(c.record.size(), 1);
    c.busy = true; // between two turns a tick plays nothing
    c.replayTick();
    EXPECT_EQ(c.record.size(), 1);
    c.busy = false;
    spectatorFollows();
    // Live moves wait behind the listed ones.
    for (int i = 0; i < 4; ++i)
        step();
    leave();

    // After a pass: passes are in no list, the spectator's board passes by itself.
    for (int i = 0; i < 200 && !passedSoFar() && a.running; ++i)
        step();
    ASSERT_TRUE(passedSoFar()) << "this opening line has no pass";
    watch(c);
    spectatorFollows();
    EXPECT_GT(c.turn, c.record.size());
    while (a.running)
        step();
    EXPECT_FALSE(c.running);

    // A player's end message ends the watching too.
    c.sounds.clear();
    a.flow.gameEndTimedOut();
    a.flow.endButton();
    ASSERT_TRUE(waitFor([&] { return c.playState == 0 && b.playState == 0; }));
    EXPECT_TRUE(c.sounds.contains(5));
    EXPECT_EQ(c.page, 1);
    // The spectator's last leave notice is sent as its watching ends, and may
    // still be on its way to the lounge.
    ASSERT_TRUE(waitFor([&] { return dataFrom(2, "TSC").size() >= 6; }));
    ASSERT_TRUE(testing_support::drainEvents());
    EXPECT_EQ(dataFrom(2, "TSC").size(), 6); // three joins, three leaves
}

TEST_F(Spectating, TheWatchRequestAndTheAnswerCarryTheseBytes)
{
    a.drawnPiece = 1; // the owner plays white: the opponent's name comes first
    startMatch();
    for (int i = 0; i < 2; ++i) {
        MatchClient &mover = a.ownTurn() ? a : b;
        ASSERT_TRUE(mover.click(mover.firstLegal()));
        ASSERT_TRUE(waitFor([&] { return core::sameItems(a.record, b.record) && a.record.size() == i + 1; }));
    }
    watch(c);
    EXPECT_EQ(dataFrom(2, "TSK"), QStringList{QStringLiteral("TSK") + S + sid() + S + c.jibunId + S + "carol"});
    const QString moves = QString::number(a.record[0]) + "," + QString::number(a.record[1]) + ",";
    // Only the owner answers; the challenger and the spectator do not.
    EXPECT_EQ(dataFrom(0, "TSW"),
              QStringList{QStringLiteral("TSW") + S + sid() + S + a.jibunId + S + "OK1" + EOT + "標準" + EOT + EOT +
                          "300" + EOT + "0" + S + "ben" + EOT + "あきら" + EOT + moves});
    EXPECT_TRUE(dataFrom(1, "TSW").isEmpty());
    EXPECT_EQ(c.watchBlack, QStringLiteral("ben"));
    EXPECT_TRUE(c.battleBoardShape.isEmpty());
    EXPECT_TRUE(testing_support::sameItems(c.replay, a.record));

    // A second request, 10 s later, gets an answer of its own, which the
    // spectator, now watching, drops.
    fakes.clock->advanceMs(10000);
    c.send(match::watchRequestMessage(sid(), c.jibunId, QStringLiteral("carol")));
    // The second answer is byte for byte the first, so the spectator has
    // seen it once both have arrived, not at a count of one.
    ASSERT_TRUE(waitFor([&] { return dataFrom(0, "TSW").size() == 2; }));
    const QString answer = dataFrom(0, "TSW").value(1);
    EXPECT_EQ(answer, dataFrom(0, "TSW").value(0));
    ASSERT_TRUE(waitFor([&] { return c.others.count({match::Tag::TSW, answer}) == 2; }));
    EXPECT_TRUE(testing_support::sameItems(c.replay, a.record));

    // A board numbered above 52 gets no answer at all.
    c.flow.endButton();
    a.selectGame = 53;
    MatchClient d{QStringLiteral("dan"), QStringLiteral("R-D")};
    d.login(server.entry());
    ASSERT_TRUE(waitFor([&] { return !d.jibunId.isEmpty(); }));
    d.send(match::watchRequestMessage(sid(), d.jibunId, QStringLiteral("dan")));
    ASSERT_TRUE(waitFor([&] { return a.others.count({match::Tag::TSK, d.sent.last()}) == 1; }));
    ASSERT_TRUE(testing_support::drainEvents());
    EXPECT_EQ(dataFrom(0, "TSW").size(), 2);
    EXPECT_EQ(d.playState, 0);
}

TEST_F(Spectating, ACustomBoardTravelsWithItsShapeAndAMissingOneSendsNothing)
{
    a.boardChoice = QStringLiteral("オリジナル");
    a.customBoards[QStringLiteral("オリジナル")] = matchtest::smallBoardShape();
    startMatch();
    ASSERT_EQ(b.selectGame, 51);
    watch(c);
    EXPECT_EQ(c.selectGame, 51);
    EXPECT_EQ(c.battleBoardShape, matchtest::smallBoardShape());
    for (int i = 0; i < 4; ++i)
        step();

    // The owner's board name is no longer in its dictionary: the lookup
    // fails, the dispatcher reports it and no answer leaves.
    c.flow.endButton();
    a.customBoards.clear();
    const int boxes = static_cast<int>(fakes.presenter->shown.size());
    c.flow.reversiClick(&c.rooms().rows[c.roomOf(a.jibunId)]);
    ASSERT_TRUE(waitFor([&] { return static_cast<int>(fakes.presenter->shown.size()) == boxes + 1; }));
    EXPECT_EQ(fakes.presenter->shown.back().box.message, QStringLiteral("MP_TOWP_DD_TS error"));
    EXPECT_EQ(dataFrom(0, "TSW").size(), 1);
    EXPECT_EQ(a.playState, 2);
    EXPECT_EQ(c.playState, 0);
}

TEST_F(Spectating, ForgedAnswersAndMovesFromAFourthClientChangeNothing)
{
    MatchClient d{QStringLiteral("mallory"), QStringLiteral("R-M")};
    d.login(server.entry());
    ASSERT_TRUE(waitFor([&] { return !d.jibunId.isEmpty() && c.members().size() == 4; }));
    startMatch();
    step();

    // The owner does not hear the request yet; a forged answer from the
    // fourth client, with its own member ID, is dropped.
    server.hold(0);
    c.flow.reversiClick(&c.rooms().rows[c.roomOf(a.jibunId)]);
    const QString forgedTerms = QStringLiteral("OK1") + EOT + "標準" + EOT + EOT + "300" + EOT + "0";
    d.send(match::watchAnswerMessage(sid(), d.jibunId, forgedTerms, "x", "y", "19,"));
    d.send(match::watchAnswerMessage(sid(), b.jibunId, forgedTerms, "x", "y", "19,")); // the challenger's ID
    ASSERT_TRUE(waitFor([&] { return tagged(c, match::Tag::TSW) == 2; }));
    EXPECT_EQ(c.playState, 0);
    server.release(0);
    ASSERT_TRUE(waitFor([&] { return c.playState == 3 && c.chatLog.size() == 1; }));
    c.catchUp();
    ASSERT_EQ(c.board, a.board);

    // Forged moves, ends and activity notices of the session are dropped.
    const int seen = static_cast<int>(c.received.size());
    d.send(match::moveMessage(sid(), d.jibunId, c.firstLegal(), c.turn));
    d.send(match::endMessage(sid(), d.jibunId));
    d.send(match::activityMessage(sid(), d.jibunId, true));
    // A player's move with a cell outside the board, or no number, is dropped too.
    server.inject(2, ("MSDD" + match::moveMessage(sid(), a.jibunId, 100, c.turn)).toUtf8());
    server.inject(2, ("MSDD" + QStringLiteral("TST") + S + sid() + S + b.jibunId + S + "4x" + S + "1").toUtf8());
    ASSERT_TRUE(waitFor([&] { return c.received.size() == seen + 5; }));
    EXPECT_EQ(c.playState, 3);
    EXPECT_TRUE(c.replay.isEmpty());
    EXPECT_FALSE(c.alert);
    // Activity notices of the watched session from a player do reach it.
    a.send(match::activityMessage(sid(), a.jibunId, true));
    ASSERT_TRUE(waitFor([&] { return c.alert; }));

    for (int i = 0; i < 3; ++i)
        step();
    c.flow.endButton();

    // An answer from the owner whose list holds bad entries: they are
    // dropped, and the queue is capped.
    watch(c);
    c.flow.endButton();
    c.sessionId = sid();
    const QString list = QStringLiteral("37,x,100,-1,,4 3,43,+5,9");
    server.inject(2, ("MSDD" + match::watchAnswerMessage(sid(), a.jibunId, forgedTerms, "p", "q", list)).toUtf8());
    ASSERT_TRUE(waitFor([&] { return c.playState == 3; }));
    EXPECT_EQ(c.replay, (QVector<int>{37, 43}));
    c.flow.endButton();
    c.sessionId = sid();
    QString longList;
    for (int i = 0; i < 300; ++i)
        longList += QStringLiteral("44,");
    server.inject(2, ("MSDD" + match::watchAnswerMessage(sid(), a.jibunId, forgedTerms, "p", "q", longList)).toUtf8());
    ASSERT_TRUE(waitFor([&] { return c.playState == 3; }));
    EXPECT_EQ(c.replay.size(), match::kMaxReplayQueue);
    // Terms that are no "OK" answer, or whose numbers are out of range, end
    // the would-be spectator's session; it stays in the lounge and sends no
    // leave notice.
    c.flow.endButton();
    ASSERT_TRUE(waitFor([&] { return dataFrom(2, "TSC").size() == 8; })); // four joins, four leaves
    for (const QString &terms : {QStringLiteral("NO"), QStringLiteral("OK1"),
                                 QStringLiteral("OK100") + EOT + "x" + EOT + EOT + "300" + EOT + "0",
                                 QStringLiteral("OK1") + EOT + "x" + EOT + EOT + "0" + EOT + "0"}) {
        c.sessionId = sid();
        server.inject(2, ("MSDD" + match::watchAnswerMessage(sid(), a.jibunId, terms, "p", "q", "")).toUtf8());
        ASSERT_TRUE(waitFor([&] { return c.sessionId.isEmpty(); })) << terms.toStdString();
        EXPECT_EQ(c.playState, 0);
        EXPECT_EQ(c.page, 1);
        EXPECT_FALSE(c.running);
    }
    ASSERT_TRUE(testing_support::drainEvents());
    EXPECT_EQ(dataFrom(2, "TSC").size(), 8);
}

TEST_F(Spectating, ChatLinesFromBothPlayersAndASpectator)
{
    startMatch();
    watch(c);
    ASSERT_TRUE(waitFor([&] { return a.chatLog.size() == 1 && b.chatLog.size() == 1 && c.chatLog.size() == 1; }));
    EXPECT_TRUE(a.spectate.sendChat(QStringLiteral("hi")));
    ASSERT_TRUE(waitFor([&] { return c.chatLog.size() == 2; }));
    EXPECT_TRUE(b.spectate.sendChat(QStringLiteral("yo\x07")));
    ASSERT_TRUE(waitFor([&] { return c.chatLog.size() == 3; }));
    EXPECT_TRUE(c.spectate.sendChat(QStringLiteral("<b>nice</b>")));
    EXPECT_FALSE(c.spectate.sendChat(QStringLiteral("\x01")));
    ASSERT_TRUE(waitFor([&] { return a.chatLog.size() == 4 && b.chatLog.size() == 4 && c.chatLog.size() == 4; }));
    const QStringList expected{QStringLiteral("[09:05:07] carol :  carolが観戦します"),
                               QStringLiteral("[09:05:07] あきら :  hi"), QStringLiteral("[09:05:07] ben :  yo"),
                               QStringLiteral("[09:05:07] carol :  <b>nice</b>")};
    for (MatchClient *m : {&a, &b, &c}) {
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(m->chatLog[i].text, expected[i]);
            EXPECT_EQ(m->chatLog[i].greyLength, 11);
            EXPECT_EQ(m->chatLog[i].colour, (match::Rgb{0, 0, 255}));
        }
        EXPECT_EQ(m->sounds.count(6), 4);
    }
    EXPECT_EQ(dataFrom(0, "TSC"),
              QStringList{QStringLiteral("TSC") + S + sid() + S + "あきら" + S + "000000255" + S + "hi"});
    EXPECT_EQ(dataFrom(1, "TSC").value(0), QStringLiteral("TSC") + S + sid() + S + "ben" + S + "000000255" + S + "yo");

    // Another session's chat, and chat in the lounge, are dropped; a
    // colour from a peer is read group by group and clamped.
    MatchClient d{QStringLiteral("dan"), QStringLiteral("R-D")};
    d.login(server.entry());
    ASSERT_TRUE(waitFor([&] { return !d.jibunId.isEmpty(); }));
    d.send(match::chatMessage(QStringLiteral("9\b9") + QChar(3) + "9\b8", "dan", "255000000", "elsewhere"));
    d.send(match::chatMessage(sid(),
                              QStringLiteral("d\x01"
                                             "an"),
                              "2559", "line\r\nbreak"));
    ASSERT_TRUE(waitFor([&] { return c.chatLog.size() == 5; }));
    EXPECT_EQ(c.chatLog[4].text, QStringLiteral("[09:05:07] dan :  linebreak"));
    EXPECT_EQ(c.chatLog[4].colour, (match::Rgb{255, 9, 0}));
    EXPECT_TRUE(d.chatLog.isEmpty());

    // With a board number outside 1..99 no line is shown, but the sound plays.
    a.selectGame = 0;
    c.sounds.clear();
    a.sounds.clear();
    b.spectate.sendChat(QStringLiteral("late"));
    ASSERT_TRUE(waitFor([&] { return c.chatLog.size() == 6 && a.sounds.count(6) == 1; }));
    EXPECT_EQ(a.chatLog.size(), 5);
    // Nothing is sent outside a match or watched game.
    EXPECT_FALSE(d.spectate.sendChat(QStringLiteral("x")));
}

TEST(SpectateText, MoveListsAndColours)
{
    EXPECT_EQ(match::moveListText({}), QString());
    EXPECT_EQ(match::moveListText({37, 43}), QStringLiteral("37,43,"));

    const struct {
        const char *list;
        QVector<int> cells;
    } lists[] = {
        {"", {}},          {"37,43,", {37, 43}}, {"37,43", {37}}, {"0,99,100,", {0, 99}},
        {"-1,+5, 5,", {}}, {"a,,4x,", {}},       {"007,", {7}},
    };
    for (const auto &row : lists)
        EXPECT_TRUE(testing_support::sameItems(match::moveListCells(QString::fromLatin1(row.list)), row.cells))
            << row.list;
    EXPECT_EQ(match::moveListCells(QStringLiteral("1,2,3,"), 2), (QVector<int>{1, 2}));

    const struct {
        const char *text;
        match::Rgb rgb;
    } colours[] = {
        {"255000000", {255, 0, 0}},
        {"000128255", {0, 128, 255}},
        {"2550", {255, 0, 0}},
        {"25", {25, 0, 0}},
        {"", {0, 0, 0}},
        {"999300256", {255, 255, 255}},
        {"12a04b-01", {12, 4, 0}},
        {"0000000071234", {0, 0, 7}},
    };
    for (const auto &row : colours)
        EXPECT_EQ(match::colourOf(QString::fromLatin1(row.text)), row.rgb) << row.text;

    const match::ChatLine line = match::chatLine(QStringLiteral("09:05:07"), QStringLiteral("player1"),
                                                 QStringLiteral("hi"), "255000000");
    EXPECT_EQ(line.text, QStringLiteral("[09:05:07] player1 :  hi"));
    EXPECT_EQ(line.text.left(line.greyLength), QStringLiteral("[09:05:07] "));
    EXPECT_EQ(line.colour, (match::Rgb{255, 0, 0}));
}

TEST(WatchAnswerLimit, OneAnswerPerMemberInTenSecondsEachOnItsOwn)
{
    match::WatchAnswerLimit limit;
    const std::int64_t second = 60;
    struct Case {
        const char *member;
        std::int64_t at;
        bool answered;
    };
    // One member asking again and again; others beside it are never held up
    // by its requests, however many members ask at once.
    std::vector<Case> cases = {
        {"m", 0, true},           {"m", 1, false},          {"m", 10 * second - 1, false},
        {"m", 10 * second, true}, {"n", 10 * second, true}, {"m", 15 * second, false},
    };
    for (int i = 0; i < 40; ++i)
        cases.push_back({nullptr, 20 * second, true});
    cases.push_back({"n", 20 * second, true});
    // A clock that went back holds nobody up.
    cases.push_back({"m", 5 * second, true});
    cases.push_back({"m", 6 * second, false});
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(n);
        const QString member = c.member ? QString::fromLatin1(c.member) : QStringLiteral("x%1").arg(n);
        EXPECT_EQ(limit.admit(member, c.at), c.answered);
        ++n;
    }
}

TEST_F(Spectating, WatchRequestsAreAnsweredForMembersOnlyEachAtItsOwnRate)
{
    startMatch();
    // Everything the owner sends before a chat line of its own has reached
    // the lounge once that line has.
    int marks = 0;
    auto ownerSentAll = [&] {
        const QString mark = QStringLiteral("mark %1").arg(++marks);
        a.spectate.sendChat(mark);
        return waitFor([&] { return !dataFrom(0, "TSC").isEmpty() && dataFrom(0, "TSC").last().endsWith(mark); });
    };
    int requests = 0;
    auto ask = [&](const QString &memberId, int times) {
        for (int i = 0; i < times; ++i)
            c.send(match::watchRequestMessage(sid(), memberId, QStringLiteral("carol")));
        requests += times;
        ASSERT_TRUE(waitFor([&] { return tagged(a, match::Tag::TSK) == requests; }, 60000));
        ASSERT_TRUE(ownerSentAll());
    };

    // A member flooding under its own ID: one answer in 10 s.
    ask(c.jibunId, 500);
    EXPECT_EQ(dataFrom(0, "TSW").size(), 1);
    fakes.clock->advanceMs(9999);
    ask(c.jibunId, 100);
    EXPECT_EQ(dataFrom(0, "TSW").size(), 1);

    // Requests under made-up member IDs are never answered, however many,
    // and use up nothing of anybody's.
    fakes.clock->advanceMs(1);
    for (int i = 0; i < 30; ++i)
        ask(QStringLiteral("9\b%1").arg(i), 10);
    EXPECT_EQ(dataFrom(0, "TSW").size(), 1);

    // A spectator who asks now is served at once.
    watch(c);
    EXPECT_EQ(dataFrom(0, "TSW").size(), 2);
    spectatorFollows();
}

} // namespace
