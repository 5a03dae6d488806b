// The match messages' bytes, the match terms and their range checks, the
// acceptance rule per tag, and the room list with its colours.

#include "match/match_messages.h"
#include "match/room_list.h"

#include <gtest/gtest.h>

using namespace match;

namespace {

const QString S = QString(QChar(2));
const QString E = QString(QChar(4));
const QString OWNER = QStringLiteral("1") + QChar(8) + QStringLiteral("1");
const QString CHAL = QStringLiteral("1") + QChar(8) + QStringLiteral("2");
const QString THIRD = QStringLiteral("1") + QChar(8) + QStringLiteral("3");
const QString SID = OWNER + QChar(3) + CHAL;

} // namespace

// Every builder writes a three-letter tag and then its fields, each field preceded by S, so no
// message ends with a separator unless its last field is empty.
TEST(MatchMessages, BuildersWriteTheBytesPeersExpect)
{
    EXPECT_EQ(challengeMessage(OWNER, 0, CHAL, QStringLiteral("ben"), QStringLiteral("R9")),
              QStringLiteral("TSR") + S + OWNER + S + "0" + S + CHAL + S + "ben" + S + "R9");
    EXPECT_EQ(startMessage(SID, OWNER, 2), QStringLiteral("TSS") + S + SID + S + OWNER + S + "2");
    EXPECT_EQ(endMessage(SID, CHAL), QStringLiteral("TSE") + S + SID + S + CHAL);
    EXPECT_EQ(moveMessage(SID, CHAL, 45, 12), QStringLiteral("TST") + S + SID + S + CHAL + S + "45" + S + "12");
    EXPECT_EQ(lineCheckMessage(SID, OWNER), QStringLiteral("TSI") + S + SID + S + OWNER + S);
    EXPECT_EQ(lineCheckAnswerMessage(SID, OWNER, 37), QStringLiteral("TSU") + S + SID + S + OWNER + S + "37");
    // With no value the answer keeps its separator and leaves the last field empty, so the message
    // shape does not change.
    EXPECT_EQ(lineCheckAnswerMessage(SID, OWNER, std::nullopt), QStringLiteral("TSU") + S + SID + S + OWNER + S);
    EXPECT_EQ(stopMessage(SID, OWNER, true), QStringLiteral("TSM") + S + SID + S + OWNER + S + "1");
    EXPECT_EQ(stopMessage(SID, OWNER, false), QStringLiteral("TSM") + S + SID + S + OWNER + S + "0");
    EXPECT_EQ(goOnMessage(SID, CHAL), QStringLiteral("TSA") + S + SID + S + CHAL + S + "1");
    EXPECT_EQ(activityMessage(SID, CHAL, true), QStringLiteral("TSF") + S + SID + S + CHAL + S + "1");
    EXPECT_EQ(watchRequestMessage(SID, THIRD, QStringLiteral("c")),
              QStringLiteral("TSK") + S + SID + S + THIRD + S + "c");
    // An empty boardShape still takes its slot, which is why two E separators stand together in
    // the expected text; the text opens with "OK" directly followed by the board number.
    Terms t{7, QStringLiteral("標準"), QString(), 180, 0};
    EXPECT_EQ(termsText(t), QStringLiteral("OK7") + E + "標準" + E + E + "180" + E + "0");
    EXPECT_EQ(answerMessage(SID, OWNER, termsText(t), QStringLiteral("あ"), QStringLiteral("R1")),
              QStringLiteral("TSO") + S + SID + S + OWNER + S + termsText(t) + S + "あ" + S + "R1");
    // The result report uses the LKS tag, and recordPart ends each of its three fields with a tab,
    // not a leading S.
    EXPECT_EQ(resultReport(1, QStringLiteral("0"), QStringLiteral("a"), QStringLiteral("R1"), QStringLiteral("b"),
                           QStringLiteral("R2"),
                           recordPart(QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("f5d6"))),
              QStringLiteral("LKS") + S + "1" + S + "0" + S + "a" + S + "R1" + S + "b" + S + "R2" + S + "a\tb\tf5d6\t");
    // With no moves the record part is empty even though both names are given, so a report can go
    // out without a record.
    EXPECT_EQ(recordPart(QStringLiteral("a"), QStringLiteral("b"), QString()), QString());
    EXPECT_EQ(sessionId(OWNER, CHAL), SID);
    // ownerOf and challengerOf split SID back into the two IDs that sessionId joined.
    EXPECT_EQ(ownerOf(SID), OWNER);
    EXPECT_EQ(challengerOf(SID), CHAL);
}

// Who reports a game's result, and the report's bytes: the winner, or on a
// draw the room owner, with the code 0 (won) or 1 (drawn).
TEST(MatchMessages, TheResultReportComesFromTheWinnerOrOnADrawFromTheOwner)
{
    // The record part puts the opponent first and the reporter second.
    const QString part = recordPart(QStringLiteral("opp"), QStringLiteral("me"), QStringLiteral("f5d6c3"));
    ASSERT_EQ(part, QStringLiteral("opp\tme\tf5d6c3\t"));
    // Both expected reports end in S, so the record part is appended straight after it with no
    // extra separator.
    const QString won = QStringLiteral("LKS") + S + "7" + S + "0" + S + "me" + S + "R-ME" + S + "opp" + S + "R-OPP" + S;
    const QString drawn = QStringLiteral("LKS") + S + "7" + S + "1" + S + "me" + S + "R-ME" + S + "opp" + S + "R-OPP" +
                          S;
    // Together the six cases give the rule: a win is reported whether or not the member owns the
    // room, a draw only by the owner, and a loss never. Code 0 marks a win and 1 a draw.
    const struct {
        records::GameResult result;
        bool roomOwner;
        std::optional<QString> report; // without the record part
    } cases[] = {
        {records::Won, false, won},  {records::Won, true, won},  {records::Drawn, true, drawn},
        {records::Drawn, false, {}}, {records::Lost, false, {}}, {records::Lost, true, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "result " << int(c.result) << " owner " << c.roomOwner);
        // Each case runs once with no record and once with one, which shows gameEndReport appends
        // recordBytes unchanged and never decides on its own whether to report.
        for (const QString &recordBytes : {QString(), part}) {
            const std::optional<QString> report = gameEndReport(c.result, c.roomOwner, 7, QStringLiteral("me"),
                                                                QStringLiteral("R-ME"), QStringLiteral("opp"),
                                                                QStringLiteral("R-OPP"), recordBytes);
            if (c.report)
                EXPECT_EQ(report, std::optional<QString>(*c.report + recordBytes));
            else
                EXPECT_EQ(report, std::nullopt);
        }
    }
}

TEST(MatchMessages, TermsReadBackAndOutOfRangeNumbersAreRefused)
{
    // The board shape holds commas and a space, and it must come back byte for byte, so parseTerms
    // does not trim or split that field.
    const Terms t{51, QStringLiteral("mine"), QStringLiteral("1,0, 144,"), 30, 1};
    const auto back = parseTerms(termsText(t));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->board, 51);
    EXPECT_EQ(back->boardName, t.boardName);
    EXPECT_EQ(back->boardShape, t.boardShape);
    EXPECT_EQ(back->timeLimit, 30);
    EXPECT_EQ(back->timeLimitMode, 1);
    // Only a message that is not terms text counts as a refusal; a valid terms text does not.
    EXPECT_TRUE(isRefusal(QStringLiteral("NO")));
    EXPECT_FALSE(isRefusal(termsText(t)));
    // A time limit of 0 would divide the remaining-time display.
    for (const QString &bad :
         {QStringLiteral("OK0") + E + "n" + E + E + "180" + E + "0",
          QStringLiteral("OK100") + E + "n" + E + E + "180" + E + "0",
          QStringLiteral("OK1") + E + "n" + E + E + "0" + E + "0",
          QStringLiteral("OK1") + E + "n" + E + E + "-5" + E + "0",
          QStringLiteral("OK1") + E + "n" + E + E + "180" + E + "2",
          QStringLiteral("OKx") + E + "n" + E + E + "180" + E + "0",
          QStringLiteral("OK1") + E + "n" + E + E + "99999999999" + E + "0", QStringLiteral("NO"), QString()})
        EXPECT_FALSE(parseTerms(bad)) << bad.toStdString();
}

TEST(MatchMessages, PeerNumbersAreRangeChecked)
{
    EXPECT_EQ(cellIndex(QStringLiteral("0")), 0);
    EXPECT_EQ(cellIndex(QStringLiteral("99")), 99);
    // cellIndex takes only plain decimal digits from 0 to 99, so a leading space, a sign, an
    // exponent, trailing letters and an overflowing number all read as absent.
    for (const char *bad : {"100", "-1", "", " 5", "5x", "1e2", "+5", "99999999999999"})
        EXPECT_FALSE(cellIndex(QString::fromLatin1(bad))) << bad;
    EXPECT_EQ(turnNumber(QStringLiteral("0")), 0);
    // turnNumber accepts 0 through kMaxTurn inclusive; both kMaxTurn + 1 and negatives are
    // refused.
    EXPECT_EQ(turnNumber(QString::number(kMaxTurn)), kMaxTurn);
    EXPECT_FALSE(turnNumber(QString::number(kMaxTurn + 1)));
    EXPECT_FALSE(turnNumber(QStringLiteral("-2")));
}

TEST(MatchMessages, TagsAreTakenFromTheFirstThreeBytes)
{
    // Characters after the third are ignored, the match is case sensitive, and anything shorter
    // than three characters has no tag.
    EXPECT_EQ(tagOf(QStringLiteral("TSTx")), Tag::TST);
    EXPECT_EQ(tagOf(QStringLiteral("LKG")), Tag::LKG);
    EXPECT_EQ(tagOf(QStringLiteral("LKS") + S + "1"), Tag::None); // the result report has no handler
    EXPECT_EQ(tagOf(QStringLiteral("TS")), Tag::None);
    EXPECT_EQ(tagOf(QString()), Tag::None);
    EXPECT_EQ(tagOf(QStringLiteral("tst")), Tag::None);
}

// The acceptance rule per tag: who may send it, in which play state.
TEST(MatchMessages, EachMessageIsTakenOnlyFromTheMemberItMustComeFrom)
{
    // Each view is named for the situation its cases describe. Playing and owner differ only in
    // which of the two IDs is their own, the watching view has no opponent, and only the
    // challenger view sets the boolean.
    SessionView playing{2, SID, CHAL, OWNER, false, 1};
    SessionView owner{2, SID, OWNER, CHAL, false, 1};
    SessionView watching{3, SID, THIRD, QString(), false, 1};
    SessionView challenger{0, SID, CHAL, OWNER, true, 0};
    SessionView waiting{1, QString(), OWNER, QString(), false, 1};
    SessionView lounge{0, QString(), THIRD, QString(), false, 0};
    const QString move = QStringLiteral("TST") + S + SID + S;
    const struct {
        const char *what;
        QString message;
        SessionView view;
        bool taken;
    } cases[] = {
        {"move from the opponent", move + OWNER + S + "45" + S + "0", playing, true},
        {"own move relayed back", move + CHAL + S + "45" + S + "0", playing, false},
        {"move forged by a third member", move + THIRD + S + "45" + S + "0", playing, false},
        {"move of another session", QStringLiteral("TST") + S + "x" + S + OWNER + S + "45" + S + "0", playing, false},
        {"spectator takes either player's move", move + CHAL + S + "45" + S + "1", watching, true},
        {"spectator drops a third member's move", move + THIRD + S + "45" + S + "1", watching, false},
        {"move in the lounge", move + OWNER + S + "45" + S + "0", challenger, false},
        {"end from the opponent", QStringLiteral("TSE") + S + SID + S + OWNER, playing, true},
        {"own end relayed back", QStringLiteral("TSE") + S + SID + S + CHAL, playing, true},
        {"end forged by a third member", QStringLiteral("TSE") + S + SID + S + THIRD, playing, false},
        {"end without a sender", QStringLiteral("TSE") + S + SID, playing, false},
        {"spectator takes a player's end", QStringLiteral("TSE") + S + SID + S + OWNER, watching, true},
        {"spectator drops a third member's end", QStringLiteral("TSE") + S + SID + S + CHAL + "x", watching, false},
        {"terms from the room owner", QStringLiteral("TSO") + S + SID + S + OWNER + S + "OK1", challenger, true},
        {"terms forged by a third member", QStringLiteral("TSO") + S + SID + S + THIRD + S + "OK1", challenger, false},
        {"terms with no challenge pending", QStringLiteral("TSO") + S + SID + S + OWNER + S + "OK1", lounge, false},
        {"start from the room owner", QStringLiteral("TSS") + S + SID + S + OWNER + S + "1", challenger, true},
        {"start forged", QStringLiteral("TSS") + S + SID + S + THIRD + S + "1", challenger, false},
        {"challenge to the waiting owner", QStringLiteral("TSR") + S + OWNER + S + "0" + S + CHAL, waiting, true},
        {"challenge naming another board above 99", QStringLiteral("TSR") + S + OWNER + S + "100" + S + CHAL, waiting,
         false},
        {"challenge to another member", QStringLiteral("TSR") + S + THIRD + S + "0" + S + CHAL, waiting, false},
        {"challenge while playing", QStringLiteral("TSR") + S + OWNER + S + "0" + S + THIRD, owner, false},
        {"resignation from the opponent", QStringLiteral("TSM") + S + SID + S + OWNER + S + "1", playing, true},
        {"resignation forged", QStringLiteral("TSM") + S + SID + S + THIRD + S + "1", playing, false},
        {"go on from the opponent", QStringLiteral("TSA") + S + SID + S + OWNER + S + "1", playing, true},
        {"go on with another code", QStringLiteral("TSA") + S + SID + S + OWNER + S + "0", playing, false},
        {"line check from the opponent", QStringLiteral("TSI") + S + SID + S + OWNER + S, playing, true},
        {"line check forged", QStringLiteral("TSI") + S + SID + S + THIRD + S, playing, false},
        // Without a session an empty session field and sender must not match.
        {"line check with empty fields in the lounge", QStringLiteral("TSI") + S + S + S, lounge, false},
        {"answer with empty fields in the lounge", QStringLiteral("TSU") + S + S + S + "45", lounge, false},
        {"activity from the opponent", QStringLiteral("TSF") + S + "x" + S + OWNER + S + "1", playing, true},
        {"activity from a third member", QStringLiteral("TSF") + S + SID + S + THIRD + S + "1", playing, false},
        {"server notice while playing", QStringLiteral("TSD") + S + S + "text", playing, true},
        {"server notice in the lounge", QStringLiteral("TSD") + S + S + "text", lounge, false},
        {"watch request to the owner", QStringLiteral("TSK") + S + SID + S + THIRD, owner, true},
        {"watch request to the challenger", QStringLiteral("TSK") + S + SID + S + THIRD, playing, false},
        {"match chat while waiting", QStringLiteral("TSC") + S + SID + S + "n", waiting, false},
    };
    // The tag is derived from the message itself, so each case also checks that tagOf and accepts
    // agree on it.
    for (const auto &c : cases)
        EXPECT_EQ(accepts(tagOf(c.message), c.message, c.view), c.taken) << c.what;
}

namespace {

// In order, the columns are: ID, name, colour digits, board, state, opponent, a per-member string,
// the hide flag, the time limit and the time mode. Only the board, the state and optionally the
// hide flag and mode vary between tests.
MemberColumns member(const QString &id, const QString &board, const QString &state, const QString &hide = "0",
                     const QString &mode = "0")
{
    return {id,
            QStringLiteral("n") + id,
            QStringLiteral("255000010"),
            board,
            state,
            QStringLiteral("opp"),
            QStringLiteral("s") + id,
            hide,
            QStringLiteral("180"),
            mode};
}

} // namespace

TEST(RoomList, ListsBoardsOneToNinetyNineWithTheirNamesAndLimits)
{
    const QStringList names{QStringLiteral("標準"), QStringLiteral("二番")};
    // Boards 0, 100, "abc" and "" are dropped, and "051" is kept. States 1, 2, 3 and 7 are all
    // listed, so the board alone decides inclusion here.
    const QList<MemberColumns> table = {
        member("a", "0", "0"),   member("b", "1", "1"),  member("c", "2", "2", "1", "1"), member("d", "51", "2"),
        member("e", "52", "3"),  member("f", "53", "1"), member("g", "051", "1"),         member("h", "100", "1"),
        member("i", "abc", "1"), member("j", "", "1"),   member("k", "99", "7", "", ""),
    };
    const RoomList list = buildRoomList(table, names, 0);
    QStringList ids, boards;
    for (const RoomRow &r : list.rows) {
        // Column 2 holds the member ID, and column 1 holds the board name.
        ids << r[2];
        boards << r[1];
    }
    EXPECT_EQ(ids, (QStringList{"b", "c", "d", "e", "f", "g", "k"}));
    // Boards 1 and 2 take the given names in order, 51 and 52 take fixed labels, and 53 takes
    // none. "051" is listed but named like 53 rather than like 51.
    EXPECT_EQ(boards, (QStringList{QStringLiteral("標準"), QStringLiteral("二番"), QStringLiteral("オリジナル"),
                                   QStringLiteral("スペシャル"), "", "", ""}));
    // A hidden member shows "???" and no colour; every other column is filled.
    EXPECT_EQ(list.rows[1][0], QStringLiteral("???"));
    // Row 1 is member c, whose hide flag is "1"; column 4 carries the colour digits for visible
    // members.
    EXPECT_EQ(list.rows[1][4], QString());
    EXPECT_EQ(list.rows[1][7], QStringLiteral("手180秒"));
    EXPECT_EQ(list.rows[0][0], QStringLiteral("nb"));
    EXPECT_EQ(list.rows[0][7], QStringLiteral("総180秒"));
    EXPECT_EQ(list.rows[6][7], QStringLiteral("総180秒")); // an empty mode reads total time
    // The last listed row is no waiting room: play-anyone ends disabled.
    EXPECT_EQ(list.playAnyone, false);
}

TEST(RoomList, PlayAnyoneFollowsTheLastListedRowAndTheOwnState)
{
    const QList<MemberColumns> waitingLast = {member("a", "1", "2"), member("b", "1", "1")};
    const QList<MemberColumns> waitingFirst = {member("a", "1", "1"), member("b", "1", "2")};
    // Play-anyone is true only when the last listed row has state 1 and the member's own state,
    // the third argument, is 0. With no rows listed it has no value at all.
    EXPECT_EQ(buildRoomList(waitingLast, {}, 0).playAnyone, true);
    EXPECT_EQ(buildRoomList(waitingFirst, {}, 0).playAnyone, false);
    EXPECT_EQ(buildRoomList(waitingLast, {}, 1).playAnyone, false);
    EXPECT_FALSE(buildRoomList({}, {}, 0).playAnyone.has_value());
    // Rows behind an empty member ID are never looked at.
    const QList<MemberColumns> cut = {member("", "1", "1"), member("b", "1", "1")};
    // The empty ID ends the scan before b, so nothing is listed and play-anyone stays unset.
    EXPECT_TRUE(buildRoomList(cut, {}, 0).rows.isEmpty());
    EXPECT_FALSE(buildRoomList(cut, {}, 0).playAnyone.has_value());
}

TEST(RoomList, ColoursAndCaption)
{
    // The background follows the state column: 1, 2 and 3 each have their own colour, and any
    // other text falls back to white.
    EXPECT_EQ(rowBackground(QStringLiteral("1")), QColor(200, 255, 200));
    EXPECT_EQ(rowBackground(QStringLiteral("2")), QColor(255, 210, 200));
    EXPECT_EQ(rowBackground(QStringLiteral("3")), QColor(200, 200, 255));
    EXPECT_EQ(rowBackground(QStringLiteral("x")), QColor(255, 255, 255));
    // The colour digits are read three at a time: "255000010" gives 255, 0 and 10.
    EXPECT_EQ(nameColour(QStringLiteral("255000010")), QColor(255, 0, 10));
    EXPECT_EQ(nameColour(QString()), QColor(0, 0, 0));
    // For "9999", "999" reads as 255, the remaining "9" as 9, and the missing third part as 0;
    // empty text gives black.
    EXPECT_EQ(nameColour(QStringLiteral("9999")), QColor(255, 9, 0));
    const QList<RoomRow> rooms = buildRoomList({member("a", "1", "1"), member("b", "1", "2")}, {}, 0).rows;
    // Caption arguments are rows, the selected row and the member's own state. Row 0 is waiting
    // (state 1), so with own state 0 it offers to play. No selection or the non-waiting row 1
    // offers to create a room, and own state 2 gives no caption.
    EXPECT_EQ(roomButtonCaption(rooms, -1, 1), QStringLiteral("部屋を作る"));
    EXPECT_EQ(roomButtonCaption(rooms, 0, 0), QStringLiteral("対戦する"));
    EXPECT_EQ(roomButtonCaption(rooms, 1, 0), QStringLiteral("部屋を作る"));
    EXPECT_EQ(roomButtonCaption(rooms, 0, 2), QString());
}

TEST(RoomList, RandomWaitingRoomDrawsAmongWaitingRooms)
{
    const QList<MemberColumns> table = {member("a", "1", "2"), member("b", "0", "1"), member("c", "5", "1"),
                                        member("d", "1", "1")};
    // Member b is dropped for board 0; among the listed rows only c and d have state 1.
    const QList<RoomRow> rooms = buildRoomList(table, {}, 0).rows; // a, c, d
    // Draws over the whole table: the first candidate whose draw hits its own row wins.
    QList<int> draws = {0, 1, 2};
    // Every call must ask for the range 0 to 3, and the queued values are handed out in order, so
    // the draw sequence is fixed.
    auto draw = [&](int lo, int hi) {
        EXPECT_EQ(lo, 0);
        EXPECT_EQ(hi, 3);
        return draws.takeFirst();
    };
    EXPECT_EQ(randomWaitingRoom(table, rooms, draw), 1); // c's room-list row, after two sweeps
    // A table with no waiting member gives -1.
    EXPECT_EQ(randomWaitingRoom({member("a", "1", "2")}, {}, draw), -1);
}
