// The ranking requests as bytes: where a request ends, what each form reads
// as, which fields are refused, and the replies' exact bytes.

#include "wire/match_wire.h"
#include "wire/ranking_wire.h"

#include <gtest/gtest.h>

using namespace qvl::wire;

namespace {

// Builds a 10 by 10 grid of flags, cell i at row i/10 and column i%10, with rows and columns 1 to
// 8 set to "1," and a border of "0,", giving 200 characters; a space then follows at index 200,
// and then four start entries, each a one-digit piece followed by its cell, such as 144 for piece
// 1 on cell 44.
std::string shape8x8()
{
    std::string s;
    for (int i = 0; i < 100; ++i) {
        const int r = i / 10, c = i % 10;
        s += (r >= 1 && r <= 8 && c >= 1 && c <= 8) ? "1," : "0,";
    }
    return s + " 144,245,254,155,";
}

} // namespace

TEST(RankingScan, ARequestEndsAtItsFirstTerminatorWithinTheBound)
{
    // The terminator is "\n\r\n\r"; this input stops one byte short of it, so the scan asks for
    // more rather than failing.
    EXPECT_EQ(scanRequest("LKG\n\r\n", 64).status, RequestScan::NeedMore);
    const RequestScan whole = scanRequest("LKG\n\r\n\rtrailing", 64);
    EXPECT_EQ(whole.status, RequestScan::Complete);
    // The length counts only the request's bytes before the terminator, 3 for "LKG"; the
    // terminator and anything after it are left out.
    EXPECT_EQ(whole.length, 3u);
    // Sixty-four bytes with no terminator fill the bound, so no later byte could complete the
    // request.
    EXPECT_EQ(scanRequest(std::string(64, 'x'), 64).status, RequestScan::TooLong);
    // A terminator that would end past the bound does not count.
    EXPECT_EQ(scanRequest(std::string(61, 'x') + "\n\r\n\r", 64).status, RequestScan::TooLong);
    // The bound includes the terminator: 60 bytes plus 4 ends exactly at 64 and is accepted, while
    // 61 plus 4 ends at 65 and is refused.
    EXPECT_EQ(scanRequest(std::string(60, 'x') + "\n\r\n\r", 64).status, RequestScan::Complete);
}

TEST(RankingRequest, EachFormReadsAsTheClientWritesIt)
{
    // The first three bytes pick the form; these two carry nothing after their code.
    EXPECT_EQ(parseRequest("LKG").request->code, RankingCode::List);
    EXPECT_EQ(parseRequest("SPC").request->code, RankingCode::Boards);

    // For registration the AppID follows the code with no separator, then TAB-separated TrueID,
    // mail, password and name, five fields in all.
    const auto tid = parseRequest("TIDRAPPIDAAAAAAA\tTTRUEAAAAAAAA\ttaro@example.jp\tpass1234\tたろう");
    ASSERT_TRUE(tid.request);
    EXPECT_EQ(tid.request->code, RankingCode::Register);
    EXPECT_EQ(tid.request->account.appId, "RAPPIDAAAAAAA");
    EXPECT_EQ(tid.request->account.trueId, "TTRUEAAAAAAAA");
    EXPECT_EQ(tid.request->account.mail, "taro@example.jp");
    EXPECT_EQ(tid.request->account.password, "pass1234");
    EXPECT_EQ(tid.request->account.name, "たろう");

    // An ID recovery whose address lacked the at sign: three TABs in a row.
    const auto gid = parseRequest("GIDRAPPIDAAAAAAA\tTTRUEAAAAAAAA\t\t\tたろう");
    ASSERT_TRUE(gid.request);
    EXPECT_EQ(gid.request->code, RankingCode::Recover);
    EXPECT_TRUE(gid.request->account.mail.empty());

    // For a board the AppID is followed by STX, then the name and the shape split by \x04.
    const auto spt = parseRequest("SPTRAPPIDAAAAAAA\x02"
                                  "星\x04" +
                                  shape8x8());
    ASSERT_TRUE(spt.request);
    EXPECT_EQ(spt.request->appId, "RAPPIDAAAAAAA");
    EXPECT_EQ(spt.request->board.name, "星");
    EXPECT_EQ(spt.request->board.shape, shape8x8());
}

// Each refused case still reports the form it named, read from its first three bytes, so the error
// can be answered under the right code.
TEST(RankingRequest, FieldsOutOfFormAreRefusedBeforeTheStore)
{
    const std::string ok8 = shape8x8();
    struct Case {
        std::string bytes;
        RankingCode code;
    } cases[] = {
        {"TIDRA\tT\tnoatsign\tpass1\tname", RankingCode::Register},
        {"TIDRA\tT\ta@b\tabc\tname", RankingCode::Register},          // a password of three characters
        {"TIDRA\tT\ta@b\tpass1\t", RankingCode::Register},            // no name
        {"TID\tT\ta@b\tpass1\tname", RankingCode::Register},          // no AppID
        {"TIDRA\tT\ta@b\tpass1\tna\rme", RankingCode::Register},      // a control character
        {"TIDRA\tT\ta@b\tpass1\tname\textra", RankingCode::Register}, // six fields
        {"TIDRA\tT\ta@b\tpass1", RankingCode::Register},              // four fields
        {"TIDRA\tT\ta@b\tpass1\t\xff\xfe", RankingCode::Register},    // no UTF-8
        {"TIDR A\tT\ta@b\tpass1\tname", RankingCode::Register},       // a space in the AppID
        {"TIDRA\tT\ta@b\t" + std::string(200, 'p') + "\tname", RankingCode::Register},
        {"TIDRA\tT\t" + std::string(300, 'm') + "@b\tpass1\tname", RankingCode::Register},
        {"GIDR\x01\tT\ta@b\tpass1\tname", RankingCode::Recover},
        {"SPTRA" + std::string("\x04") + ok8, RankingCode::RegisterBoard},      // no STX
        {"SPTRA\x02\x04" + ok8, RankingCode::RegisterBoard},                    // no name
        {"SPTRA\x02name\x04" + ok8 + "\x04x", RankingCode::RegisterBoard},      // three fields
        {"SPTRA\x02name\x04" + ok8.substr(0, 199), RankingCode::RegisterBoard}, // cut short
        {"SPTRA\x02name\x04" + std::string(200, '0') + " ", RankingCode::RegisterBoard},
        {"SPT\x02name\x04" + ok8, RankingCode::RegisterBoard},        // no AppID
        {"SPTRA\x02name\x05x\x04" + ok8, RankingCode::RegisterBoard}, // a list separator in the name
        {"LKGextra", RankingCode::List},
    };
    for (const Case &c : cases) {
        const ParsedRequest p = parseRequest(c.bytes);
        EXPECT_FALSE(p.request) << c.bytes;
        EXPECT_EQ(p.error.kind, RequestError::BadField) << c.bytes;
        EXPECT_EQ(p.error.code, c.code) << c.bytes;
    }
    // Names a client would not take into its board choice.
    for (const std::string &name : {std::string("-"), std::string(15, 'n'), std::string("盤面盤面盤")})
        EXPECT_FALSE(parseRequest("SPTRA\x02" + name + "\x04" + ok8).request) << name;
    EXPECT_TRUE(parseRequest("SPTRA\x02" + std::string(14, 'n') + "\x04" + ok8).request);
    // Input matching no known three-byte code, including empty, short and lower-case input, fails
    // as UnknownCode rather than BadField.
    for (const char *unknown : {"", "LK", "XYZ", "lkg", "\n\r"})
        EXPECT_EQ(parseRequest(unknown).error.kind, RequestError::UnknownCode) << unknown;
}

TEST(RankingRequest, ABoardShapeMustBeOneEveryClientLays)
{
    // The first 201 characters are the 200 flag characters and the space, so the start pieces can
    // be swapped for each case.
    const std::string flags8 = shape8x8().substr(0, 201);
    EXPECT_TRUE(parseBoardShape(flags8 + "144,245,254,155,"));
    EXPECT_TRUE(parseBoardShape(flags8));               // no start pieces
    EXPECT_FALSE(parseBoardShape(flags8 + "100,"));     // a piece off the board
    EXPECT_FALSE(parseBoardShape(flags8 + "144,244,")); // one cell twice
    EXPECT_FALSE(parseBoardShape(flags8 + "344,"));     // no such piece
    EXPECT_FALSE(parseBoardShape(flags8 + "1044,"));    // a cell past 99
    EXPECT_FALSE(parseBoardShape(flags8 + "1044"));     // no comma
    // Piece 1 followed by cell 04: a cell may not be written with a leading zero.
    EXPECT_FALSE(parseBoardShape(flags8 + "104,"));     // a leading zero
    // Two hundred bare zeros are not comma-separated flags; the hand-built case below is well
    // formed but marks no cell as part of the board, and is refused too.
    EXPECT_FALSE(parseBoardShape(std::string(200, '0') + " "));
    std::string noCell;
    for (int i = 0; i < 100; ++i)
        noCell += "0,";
    EXPECT_FALSE(parseBoardShape(noCell + " "));
}

TEST(RankingReply, TheListsAreWrittenAsTheClientReadsThem)
{
    // A reply is the code, then the payload, then the terminator, with nothing between them.
    EXPECT_EQ(rankingReply(RankingCode::List, ""), "LKG\n\r\n\r");
    EXPECT_EQ(rankingReply(RankingCode::Recover, "NG"), "GIDNG\n\r\n\r");
    const std::vector<RankingLine> lines = {{1816, "alice", 3, 1, 5}, {1500, "bob", 0, 0, 1}, {1390, "carol", 1, 7, 0}};
    // Lines are joined by \r with none at the end; the second column is a letter the payload
    // derives from each line, here A, C and D for 1816, 1500 and 1390, and the remaining numbers
    // are written in the order they were given.
    EXPECT_EQ(rankingListPayload(lines), "1816\tA\talice\t3\t1\t5\r1500\tC\tbob\t0\t0\t1\r1390\tD\tcarol\t1\t7\t0");
    EXPECT_EQ(rankingListPayload({}), "");
    // The board list always starts with STX, so an empty list is STX alone; entries are name \x04
    // shape, separated by \x05.
    EXPECT_EQ(boardListPayload({}), "\x02");
    EXPECT_EQ(boardListPayload({{"a", "s1"}, {"b", "s2"}}), "\x02"
                                                            "a\x04s1\x05"
                                                            "b\x04s2");
}

TEST(MatchWire, MessagesAreReadOnlyWithTheirFieldsInRange)
{
    // A session is the owner's ID, \x03, then the challenger's ID, each ID being server, \x08,
    // client.
    const std::string sid = "1\x08"
                            "5\x03"
                            "1\x08"
                            "6";
    // The readers' fields are views into the message: it must outlive them.
    const std::string move = "TST\x02" + sid +
                             "\x02"
                             "1\x08"
                             "6\x02"
                             "34\x02"
                             "0";
    // The fields after the tag are session, sender, cell and turn.
    const auto mv = readMove(move);
    ASSERT_TRUE(mv);
    EXPECT_EQ(mv->session, sid);
    EXPECT_EQ(mv->cell, 34);
    EXPECT_EQ(mv->turn, 0);
    // Refused in turn: cell 100, cell -1, turn 1001, a missing turn, an empty session and the tag
    // TSTX.
    for (const std::string &bad : std::vector<std::string>{"TST\x02" + sid +
                                                               "\x02x\x02"
                                                               "100\x02"
                                                               "0",
                                                           "TST\x02" + sid +
                                                               "\x02x\x02"
                                                               "-1\x02"
                                                               "0",
                                                           "TST\x02" + sid +
                                                               "\x02x\x02"
                                                               "34\x02"
                                                               "1001",
                                                           "TST\x02" + sid +
                                                               "\x02x\x02"
                                                               "34",
                                                           "TST\x02\x02x\x02"
                                                           "34\x02"
                                                           "0",
                                                           "TSTX\x02" + sid +
                                                               "\x02x\x02"
                                                               "34\x02"
                                                               "0"})
        EXPECT_FALSE(readMove(bad));
    // Only the board number between OK and the first \x04 is checked here; all three answers
    // parse, but NO and an out-of-range OK100 give no board.
    EXPECT_EQ(readAnswer("TSO\x02" + sid +
                         "\x02"
                         "1\x08"
                         "5\x02"
                         "OK7\x04n\x04\x04"
                         "60\x04"
                         "1")
                  ->board,
              7);
    EXPECT_EQ(readAnswer("TSO\x02" + sid +
                         "\x02"
                         "1\x08"
                         "5\x02"
                         "NO")
                  ->board,
              std::nullopt);
    EXPECT_EQ(readAnswer("TSO\x02" + sid +
                         "\x02"
                         "1\x08"
                         "5\x02"
                         "OK100")
                  ->board,
              std::nullopt);
    // Piece 3 is refused; the script's start sends 2 for black or 1 for white.
    EXPECT_FALSE(readStart("TSS\x02" + sid +
                           "\x02"
                           "1\x08"
                           "5\x02"
                           "3"));
    // A stop's last field of 1 reads as a resignation; 2 is refused.
    EXPECT_TRUE(readStop("TSM\x02" + sid +
                         "\x02"
                         "1\x08"
                         "5\x02"
                         "1")
                    ->resign);
    EXPECT_FALSE(readStop("TSM\x02" + sid +
                          "\x02"
                          "1\x08"
                          "5\x02"
                          "2"));
    // Board, draw flag, then name and AppID for the reporter and for the opponent, ending with an
    // empty field.
    const std::string report = "LKS\x02"
                               "1\x02"
                               "0\x02"
                               "alice\x02RA\x02"
                               "bob\x02RB\x02";
    const auto r = readReport(report);
    ASSERT_TRUE(r);
    EXPECT_FALSE(r->draw);
    EXPECT_EQ(r->appId, "RA");
    EXPECT_EQ(r->opponentAppId, "RB");
    // This report and the next carry a draw flag of 2 and a board of 0, and also lack the empty
    // field that the accepted one ends with.
    EXPECT_FALSE(readReport("LKS\x02"
                            "1\x02"
                            "2\x02"
                            "alice\x02RA\x02"
                            "bob\x02RB"));
    EXPECT_FALSE(readReport("LKS\x02"
                            "0\x02"
                            "0\x02"
                            "alice\x02RA\x02"
                            "bob\x02RB"));
    // The tag must match exactly: extra bytes after LKS make it Other.
    EXPECT_EQ(matchTagOf("LKSx"), MatchTag::Other);
    EXPECT_EQ(matchTagOf("LKS"), MatchTag::Report);
}
