/*
 * Checks the lounge wire layer, message by message: the Framer that cuts a byte stream at two line
 * feeds under a bound on size, the login line and its verdicts, the split of a command into code
 * and payload, status records, renames, the creator code on MCDD data, and the exact bytes of each
 * server message. The cut helper drives a Framer through feed and then next until it needs more
 * bytes, so each test can hand it bytes in any split it likes.
 */
#include "wire/lounge_wire.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace qvl::wire;

namespace {

// The messages completed by one feed, and whether the framer refused.
struct Cut {
    std::vector<std::string> messages;
    bool tooLong = false;
};

// Draining stops at the first TooLong, so any message after a refusal is never collected.
Cut cut(Framer &f, std::string_view bytes)
{
    Cut c;
    f.feed(bytes);
    std::string m;
    for (;;) {
        const auto r = f.next(m);
        if (r == Framer::Result::NeedMore)
            return c;
        if (r == Framer::Result::TooLong) {
            c.tooLong = true;
            return c;
        }
        c.messages.push_back(m);
    }
}

// Laid out as "M", the version 210, the creator code ffff, five ETX-separated record fields
// (handle, appId, platform, machineId, trueId) and then three TAB-led fields (property, broadcast,
// closeAction), as the next test reads them back.
const std::string kLogin = std::string("M210ffff") + "Hana\x03Rabc\x03MacOSX\x03" + "0a1b\x03Tdef\t255000128\t0\t0";

} // namespace

TEST(Framer, CutsAtTwoLineFeedsWhateverTheReadsAre)
{
    Framer f(64);
    EXPECT_TRUE(cut(f, "MCRA\n").messages.empty());
    // The first message is finished only when the second line feed comes in a later read.
    EXPECT_EQ(cut(f, "\nMCDDffffab").messages, std::vector<std::string>{"MCRA"});
    // In "P\n\n\n\n" the cut comes at each pair, so an empty message follows "P"; in
    // "MCMM\n\n\nX\n\n" the third line feed begins the next message, which gives "\nX".
    EXPECT_EQ(cut(f, "c\n\nP\n\n\n\nMCMM\n\n\nX\n\n").messages,
              (std::vector<std::string>{"MCDDffffabc", "P", "", "MCMM", "\nX"}));
    // Nothing is held once the last message is complete.
    EXPECT_EQ(f.pending(), 0u);
}

TEST(Framer, ABoundOnEveryMessageWholeOrUnfinished)
{
    // Exactly the bound, so it shows that the bound counts the message and not its two line feeds.
    const std::string exact(16, 'a');
    {
        Framer f(16);
        const Cut c = cut(f, exact + "\n\n");
        EXPECT_FALSE(c.tooLong);
        EXPECT_EQ(c.messages, std::vector<std::string>{exact});
    }
    {
        Framer f(16); // the bound and the first line feed may wait for the second
        EXPECT_FALSE(cut(f, exact + "\n").tooLong);
        EXPECT_EQ(cut(f, "\n").messages, std::vector<std::string>{exact});
    }
    {
        Framer f(16);
        // Seventeen bytes are refused even though the message is finished.
        EXPECT_TRUE(cut(f, exact + "a\n\n").tooLong);
    }
    {
        Framer f(16); // never finished: refused as soon as it cannot fit
        // Sixteen unfinished bytes still fit, because the line feeds may yet come.
        EXPECT_FALSE(cut(f, exact).tooLong);
        const Cut c = cut(f, "ab");
        EXPECT_TRUE(c.tooLong);
        // After a refusal every later feed is refused too and nothing stays buffered, so one bad
        // stream cannot grow the buffer.
        EXPECT_TRUE(cut(f, "\n\nMCRA\n\n").tooLong); // and stays refused
        EXPECT_EQ(f.pending(), 0u);
    }
}

TEST(Framer, HoldsLittleAcrossManySmallReads)
{
    Framer f(64);
    std::size_t count = 0;
    // Ten thousand messages, each split across two reads; a pending count of at most 8 shows that
    // consumed bytes are dropped and do not pile up, and each message is counted exactly once.
    for (int i = 0; i < 10000; ++i) {
        count += cut(f, "MCRA\n").messages.size();
        count += cut(f, "\n").messages.size();
        EXPECT_LE(f.pending(), 8u);
    }
    EXPECT_EQ(count, 10000u);
}

TEST(LoginLine, TheClientsLineIsAccepted)
{
    const LoginParse p = parseLoginLine(kLogin);
    ASSERT_EQ(p.verdict, LoginVerdict::Accepted);
    EXPECT_EQ(p.line.version, "210");
    EXPECT_EQ(p.line.creatorCode, "ffff");
    EXPECT_EQ(p.line.record.handle, "Hana");
    EXPECT_EQ(p.line.record.appId, "Rabc");
    EXPECT_EQ(p.line.record.platform, "MacOSX");
    EXPECT_EQ(p.line.record.machineId, "0a1b");
    EXPECT_EQ(p.line.record.trueId, "Tdef");
    EXPECT_EQ(p.line.property, "255000128");
    EXPECT_EQ(p.line.broadcast, "0");
    EXPECT_EQ(p.line.closeAction, "0");
}

TEST(LoginLine, VerdictsForEveryShape)
{
    struct Case {
        std::string line;
        LoginVerdict verdict;
    };
    // The literal is cut after each \x03 because a hex escape would take the letters after it (A,
    // C, M), so "\x03A" would be one byte.
    const std::string rec = "H\x03"
                            "A\x03"
                            "MacOSX\x03"
                            "CPU7\x03"
                            "CPU";
    // A line that starts with M and has three more bytes of another version is OtherVersion
    // whatever follows, and "M21" is too short for that. Otherwise, exactly five record fields and
    // three TAB fields are needed; the handle must be UTF-8 with no C0 or C1 controls, and 65
    // bytes is refused; broadcast and closeAction must be numbers, though the colour text may be
    // empty.
    const std::vector<Case> cases = {
        {"M210ffff" + rec + "\t\t0\t0", LoginVerdict::Accepted},            // empty colour text
        {"M210ffff" + rec + "\t000000000\t-1\t12", LoginVerdict::Accepted}, // any decimal numbers
        {"M210ffff日本語\x03"
         "A\x03"
         "P\x03"
         "M\x03"
         "T\t0\t0\t0",
         LoginVerdict::Accepted},
        {"M209ffff" + rec + "\t0\t0\t0", LoginVerdict::OtherVersion},
        {"M300", LoginVerdict::OtherVersion},
        {"M211anything at all", LoginVerdict::OtherVersion},
        {"", LoginVerdict::NotLogin},
        {"GET / HTTP/1.0", LoginVerdict::NotLogin},
        {"MCRA", LoginVerdict::NotLogin},
        {"M21", LoginVerdict::NotLogin},
        {"M210fff", LoginVerdict::NotLogin},
        {"M210ffff", LoginVerdict::NotLogin},
        {"M210ffff" + rec, LoginVerdict::NotLogin},                  // no fields after it
        {"M210ffff" + rec + "\t0\t0", LoginVerdict::NotLogin},       // one field short
        {"M210ffff" + rec + "\t0\t0\t0\t0", LoginVerdict::NotLogin}, // one too many
        {"M210ffffH\x03"
         "A\x03"
         "P\x03"
         "M\t0\t0\t0",
         LoginVerdict::NotLogin}, // four record fields
        {"M210ffffH\x03"
         "A\x03"
         "P\x03"
         "M\x03"
         "T\x03"
         "X\t0\t0\t0",
         LoginVerdict::NotLogin}, // six
        {"M210ffffH\x01x\x03"
         "A\x03"
         "P\x03"
         "M\x03"
         "T\t0\t0\t0",
         LoginVerdict::NotLogin}, // control character
        {"M210ffffH\r\x03"
         "A\x03"
         "P\x03"
         "M\x03"
         "T\t0\t0\t0",
         LoginVerdict::NotLogin},
        {"M210ffff\xff\xfe\x03"
         "A\x03"
         "P\x03"
         "M\x03"
         "T\t0\t0\t0",
         LoginVerdict::NotLogin}, // not UTF-8
        {"M210ffff\xc2\x85\x03"
         "A\x03"
         "P\x03"
         "M\x03"
         "T\t0\t0\t0",
         LoginVerdict::NotLogin}, // a C1 control
        {"M210ffff" + std::string(65, 'n') +
             "\x03"
             "A\x03"
             "P\x03"
             "M\x03"
             "T\t0\t0\t0",
         LoginVerdict::NotLogin},
        {"M210ffff" + rec + "\t0\tx\t0", LoginVerdict::NotLogin}, // broadcast no number
        {"M210ffff" + rec + "\t0\t0\t", LoginVerdict::NotLogin},
        {"M210ff\tf" + rec + "\t0\t0\t0", LoginVerdict::NotLogin}, // TAB in the code
    };
    // PrintToString shows a failing line with its control bytes escaped.
    for (const Case &c : cases)
        EXPECT_EQ(parseLoginLine(c.line).verdict, c.verdict) << testing::PrintToString(c.line);
}

TEST(Commands, SplitIntoCodeAndPayload)
{
    // The first four bytes are the code and the rest is the payload, control bytes and all.
    Command c = splitCommand("MCDDffffTSX\x01"
                             "1");
    EXPECT_EQ(c.kind, Command::Kind::Command);
    EXPECT_EQ(c.code, "MCDD");
    EXPECT_EQ(c.payload, "ffffTSX\x01"
                         "1");
    c = splitCommand("MCRA");
    EXPECT_EQ(c.kind, Command::Kind::Command);
    EXPECT_EQ(c.payload, "");
    // A P followed by anything is still a keep-alive.
    EXPECT_EQ(splitCommand("P").kind, Command::Kind::KeepAlive);
    EXPECT_EQ(splitCommand("Pxyz").kind, Command::Kind::KeepAlive);
    // The codes must be exactly uppercase MC: lowercase, the server's MS prefix, anything under
    // four bytes, and a leading line feed (which the Framer test shows a third line feed leaves)
    // are all Unknown.
    for (const char *m : {"", "MC", "MCR", "mcra", "MSOK", "MCr1", "\nMCRA", "XCRA"})
        EXPECT_EQ(splitCommand(m).kind, Command::Kind::Unknown) << m;
}

TEST(StatusRecord, WellFormedOnesPassAndTheRestAreRefused)
{
    // Every field, the last one included, ends in SOH, which matches the default record.
    const auto rec = [](std::vector<std::string> f) {
        std::string s;
        for (const auto &x : f)
            s += x + '\x01';
        return s;
    };
    EXPECT_TRUE(isValidStatusRecord(defaultStatusRecord()));
    // Seven fields: board, play state, name, session, hide flag, a number and one more; empty name
    // and session are allowed.
    EXPECT_TRUE(isValidStatusRecord(rec({"12", "1", "", "", "1", "300", "1"})));
    EXPECT_TRUE(isValidStatusRecord(rec({"52", "2", "相手",
                                         "1\x08"
                                         "4\x03"
                                         "1\x08"
                                         "12",
                                         "0", "180", "0"})));
    // One refused case for each rule: the field count, the final SOH, numbers, an empty play
    // state, control bytes in the name and session, a hide flag other than 0 or 1, a number that
    // is too long, and a name of 65 bytes.
    const std::vector<std::string> bad = {
        "",
        rec({"12", "1", "", "", "1", "300"}),            // six fields
        rec({"12", "1", "", "", "1", "300", "1", "9"}),  // eight
        rec({"12", "1", "", "", "1", "300", "1"}) + "x", // not ending in SOH
        rec({"x", "1", "", "", "1", "300", "1"}),        // board not a number
        rec({"12", "", "", "", "1", "300", "1"}),        // play state empty
        rec({"12", "1", "a\tb", "", "1", "300", "1"}),   // TAB in the name
        rec({"12", "1", "a\rb", "", "1", "300", "1"}),   // CR
        rec({"12", "1", "",
             "1\x08"
             "2\x02",
             "1", "300", "1"}), // STX in the session
        rec({"12", "1", "",
             "1\x08"
             "2\t",
             "1", "300", "1"}),                            // TAB in the session
        rec({"12", "1", "", "", "2", "300", "1"}),         // hide flag
        rec({"12", "1", "", "", "1", "99999999999", "1"}), // number too long
        rec({"12", "1", std::string(65, 'a'), "", "1", "300", "1"}),
    };
    for (const auto &r : bad)
        EXPECT_FALSE(isValidStatusRecord(r)) << testing::PrintToString(r);
}

TEST(Rename, TwoOrFourFields)
{
    // Two STX-separated fields give a name and a colour with no appId; four fields add trueId and
    // appId.
    auto r = parseRename("Hana\x02"
                         "000255000");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->name, "Hana");
    EXPECT_EQ(r->color, "000255000");
    EXPECT_FALSE(r->appId);
    r = parseRename("CPU Lv7\x02"
                    "000000255\x02"
                    "CPU\x02"
                    "Rcpu7");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->trueId, "CPU");
    EXPECT_EQ(r->appId, "Rcpu7");
    // Refused: one field, three fields, five fields, a TAB in the name, a line feed in the colour
    // and an SOH in the trueId.
    for (const char *bad : {"Hana",
                            "Hana\x02"
                            "0\x02"
                            "T",
                            "a\x02"
                            "b\x02"
                            "c\x02"
                            "d\x02"
                            "e",
                            "H\tx\x02"
                            "0",
                            "H\x02"
                            "0\n",
                            "H\x02"
                            "0\x02"
                            "T\x01\x02"
                            "A"})
        EXPECT_FALSE(parseRename(bad)) << testing::PrintToString(std::string(bad));
}

TEST(DataMessage, TheCreatorCodeIsStrippedOrTheMessageRefused)
{
    // The payload must start with the login's creator code, and what follows it is returned; the
    // code alone gives empty data, not a refusal.
    EXPECT_EQ(dataOfMCDD("ffffTSX1", "ffff"), std::optional<std::string_view>("TSX1"));
    EXPECT_EQ(dataOfMCDD("ffff", "ffff"), std::optional<std::string_view>(""));
    EXPECT_FALSE(dataOfMCDD("fffTSX", "ffff"));
    EXPECT_FALSE(dataOfMCDD("abcdTSX", "ffff"));
}

TEST(ServerMessages, BuiltInTheFormsTheClientReads)
{
    // Each message ends in two line feeds, which is the Framer's cut, and its fields are
    // TAB-separated.
    EXPECT_EQ(buildMSOK(3, 17, 8201, "hi"), "MSOK3\t17\t8201\thi\n\n");
    EXPECT_EQ(buildMSN0(), "MSN0\n\n");
    EXPECT_EQ(buildMSN1(), "MSN1\n\n");
    EXPECT_EQ(buildMSRA("127.0.0.1"), "MSRA127.0.0.1\n\n");
    EXPECT_EQ(buildMSDD("TSX\x01"
                        "a"),
              "MSDDTSX\x01"
              "a\n\n");
    // The trailing TAB leaves a fifth, empty field.
    EXPECT_EQ(buildMSLI(1, 5, "Hana", "000000000"), "MSLI1\t5\tHana\t000000000\t\n\n");
    EXPECT_EQ(buildMSLO(1, 5, "Hana"), "MSLO1\t5\tHana\n\n");
    const std::string s = defaultStatusRecord();
    // Seven SOH-terminated fields: 0, 0, two empty ones, then 0, 0, 0.
    EXPECT_EQ(s, "0\x01"
                 "0\x01\x01\x01"
                 "0\x01"
                 "0\x01"
                 "0\x01");
    EXPECT_EQ(buildMSMM({}), "MSMM\n\n");
    // Entries are joined by CR, and an empty colour still leaves its TAB.
    EXPECT_EQ(buildMSMM({{1, 5, s, "A", "001002003"}, {1, 6, s, "B", ""}}),
              "MSMM1\t5\t" + s + "\tA\t001002003\r1\t6\t" + s + "\tB\t\n\n");
}
