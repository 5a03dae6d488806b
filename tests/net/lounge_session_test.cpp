// The session texts: login record, machine ID, status record, member table.

#include "net/lounge_session.h"
#include "net/lounge_text.h"

#include <gtest/gtest.h>

using namespace net;

namespace {

// BS joins the two parts of a member or session ID, ETX separates login-record fields, and SOH
// ends each status-record field.
const QChar BS(0x08);
const QChar ETX(0x03);
const QChar SOH(0x01);

TEST(LoungeSessionTexts, LoginRecordHasFourSeparatorsAndNoneAtTheEnds)
{
    const QString r = loginRecord(QStringLiteral("名前"), QStringLiteral("R1"), QStringLiteral("M"),
                                  QStringLiteral("T1"));
    // The third field is the fixed text "MacOSX", not a parameter. The record has five fields and
    // no separator at either end.
    EXPECT_EQ(r, QStringLiteral("名前") + ETX + "R1" + ETX + "MacOSX" + ETX + "M" + ETX + "T1");
    // A handle with separators of its own cannot add fields to the record
    // nor to the TAB-separated login line.
    const QString evil = loginRecord(QStringLiteral("a\x03"
                                                    "b\tc\n\nd"),
                                     QStringLiteral("R1"), QStringLiteral("M"), QStringLiteral("T1"));
    // The name "a\x03b\tc\n\nd" loses its ETX, TAB and line breaks and becomes "abcd". Only the
    // record's own four ETX remain.
    EXPECT_EQ(evil.count(ETX), 4);
    EXPECT_TRUE(evil.startsWith(QStringLiteral("abcd") + ETX));
}

TEST(LoungeSessionTexts, MachineIdIsTheDigestInHexOrTheCpuLevel)
{
    // The digest of the empty text has bytes below 16; each keeps two digits.
    EXPECT_EQ(machineId(QString(), false, 0), QStringLiteral("d41d8cd98f00b204e9800998ecf8427e"));
    // When the CPU flag is off, an address gives 32 hex digits whatever the level.
    EXPECT_EQ(machineId(QStringLiteral("192.168.1.20"), false, 7).size(), 32);
    // When the CPU flag is on, the address is ignored and the result is "CPU" followed by the
    // level. Level 1000 is kept as is, not capped.
    EXPECT_EQ(machineId(QStringLiteral("192.168.1.20"), true, 7), QStringLiteral("CPU7"));
    EXPECT_EQ(machineId(QString(), true, 12), QStringLiteral("CPU12"));
    EXPECT_EQ(machineId(QString(), true, 1000), QStringLiteral("CPU1000"));
    // memberId joins its two numbers with BS, the same form the member table gives in its first
    // column.
    EXPECT_EQ(memberId(3, 15), QStringLiteral("3") + BS + "15");
}

TEST(LoungeSessionTexts, StatusRecordEndsEveryFieldWithSoh)
{
    // The arguments, in order, are board, state, opponent, session, a flag written as "1" or "0",
    // time limit and time-limit mode. Empty texts leave two SOH side by side.
    EXPECT_EQ(statusRecord(12, 1, QString(), QString(), true, 300, 1),
              QStringLiteral("12") + SOH + "1" + SOH + SOH + SOH + "1" + SOH + "300" + SOH + "1" + SOH);
    // Peer texts cannot add fields; a session ID keeps its own separators.
    const QString session = QStringLiteral("1") + BS + "5" + ETX + "1" + BS + "6";
    // The opponent "op\x01pon\rent" becomes "opponent". The session keeps its BS and ETX but loses
    // the trailing SOH, so there are exactly seven SOH, one per field.
    const QString r = statusRecord(3, 2, QStringLiteral("op\x01pon\rent"), session + "\x01", false, 0, 0);
    EXPECT_EQ(r.count(SOH), 7);
    EXPECT_EQ(r, QStringLiteral("3") + SOH + "2" + SOH + "opponent" + SOH + session + SOH + "0" + SOH + "0" + SOH +
                     "0" + SOH);
}

// Builds a status record from raw fields with an SOH after each, so the member tests can feed
// values that statusRecord itself would clean.
QString status(const QStringList &fields)
{
    QString s;
    for (const QString &f : fields)
        s += f + SOH;
    return s;
}

// Builds one TAB-separated member-list record. memberTable joins its first two fields with BS to
// form the row's ID.
QString record(const QString &sid, const QString &cid, const QString &st, const QString &name, const QString &color)
{
    return sid + "\t" + cid + "\t" + st + "\t" + name + "\t" + color;
}

// The one cut every peer text takes where it enters.
TEST(LoungePeerText, ControlCharactersOutThenTheFirstCapCharacters)
{
    const QString smile = QStringLiteral("\U0001F600");
    struct Case {
        QString text;
        int cap;
        QString keep;
        QString want;
    };
    // Each case gives the input, the cap, the control characters to keep, and the result.
    // Oversized inputs of 1 << 20 characters are cut to the cap, not copied whole.
    const Case cases[] = {
        {QStringLiteral("ann"), 64, {}, QStringLiteral("ann")},
        {QString(64, u'x'), 64, {}, QString(64, u'x')},
        {QString(1 << 20, u'x'), 64, {}, QString(64, u'x')},
        {QString(1 << 20, u'字'), 128, {}, QString(128, u'字')},
        // Control characters do not count towards the cap, however many.
        {QString(100000, QChar(1)) + QStringLiteral("ann"), 64, {}, QStringLiteral("ann")},
        {QStringLiteral("a\x01"
                        "b\tc"),
         64,
         {},
         QStringLiteral("abc")},
        {QStringLiteral("1\b5\x03"
                        "1\b6\x02"),
         64, QStringLiteral("\b\x03"),
         QStringLiteral("1\b5\x03"
                        "1\b6")},
        // A character of two UTF-16 units counts once and is never split.
        {QString(63, u'a') + smile + smile, 64, {}, QString(63, u'a') + smile},
        {smile.repeated(100), 64, {}, smile.repeated(64)},
        {QStringLiteral("abc"), 0, {}, QString()},
    };
    for (const Case &c : cases) {
        // Only the first 20 characters are traced, so a megabyte-long input does not flood the
        // failure output.
        SCOPED_TRACE(c.text.left(20).toStdString());
        EXPECT_EQ(net::peerText(c.text, c.cap, c.keep), c.want);
    }
}

// A chat text is cut to what a log shows, and a cut one says so.
TEST(LoungePeerText, AChatTextIsCutToWhatALogShowsAndMarkedAsCut)
{
    const QString smile = QStringLiteral("\U0001F600");
    // chatText cuts to kMaxChatText characters and appends kChatCutMark only when something was
    // cut.
    const QString cut(QChar(net::kChatCutMark));
    const int cap = net::kMaxChatText;
    const struct {
        QString text;
        QString want;
    } cases[] = {
        {QStringLiteral("good game"), QStringLiteral("good game")},
        {QString(cap, u'x'), QString(cap, u'x')},
        {QString(cap + 1, u'x'), QString(cap, u'x') + cut},
        {QString(1 << 20, u'x'), QString(cap, u'x') + cut},
        {QStringLiteral("ab ").repeated(1 << 18), QStringLiteral("ab ").repeated(cap).left(cap) + cut},
        // Control characters are dropped before the count, however many.
        {QString(cap, u'x') + QString(100000, QChar(1)), QString(cap, u'x')},
        {QString(1 << 20, QChar(1)), QString()},
        // A character of two UTF-16 units counts once and is never split.
        {QString(cap - 1, u'a') + smile + smile, QString(cap - 1, u'a') + smile + cut},
        {smile.repeated(cap), smile.repeated(cap)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text.size());
        EXPECT_EQ(net::chatText(c.text), c.want);
    }
}

TEST(LoungeMemberList, RecordsBecomeRowsInOrder)
{
    // An "a" record on board 52 with the flag field "1"; b's trailing "\textra" field is expected
    // to be ignored.
    const QString a = record("1", "5", status({"52", "1", "", "", "1", "180", "0"}), "alice", "255000000");
    const QString b = record("1", "6", status({"0", "0", "", "", "0", "0", "0"}), "bob", "000000255") + "\textra";
    const QList<MemberRow> t = memberTable(a + "\r" + b);
    ASSERT_EQ(t.size(), 2);
    // A row holds the joined ID, name, colour, then the seven status fields in columns 3 to 9.
    EXPECT_EQ(t[0],
              (MemberRow{QStringLiteral("1") + BS + "5", "alice", "255000000", "52", "1", "", "", "1", "180", "0"}));
    EXPECT_EQ(t[1][0], QStringLiteral("1") + BS + "6");
    EXPECT_EQ(t[1][2], QStringLiteral("000000255"));
    const QList<MemberListRow> rows = memberListRows(t);
    ASSERT_EQ(rows.size(), 2);
    // A hidden member on a special board: "リバ", no play state shown.
    EXPECT_EQ(rows[0].name, QStringLiteral("alice"));
    EXPECT_EQ(rows[0].game, QStringLiteral("リバ"));
    EXPECT_EQ(rows[0].color, QStringLiteral("255000000"));
    EXPECT_EQ(rows[0].state, QString());
    EXPECT_EQ(rows[1].game, QString());
    EXPECT_EQ(rows[1].state, QStringLiteral("0"));
}

TEST(LoungeMemberList, EmptyRecordsGiveEmptyRowsAndEndTheList)
{
    const QString a = record("1", "5", status({"0", "0", "", "", "0", "0", "0"}), "a", "0");
    const QString b = record("1", "6", status({"0", "0", "", "", "0", "0", "0"}), "b", "0");
    struct Row {
        QString list;
        int tableRows;
        int listRows;
    };
    // Each case gives the list, its table rows and its list rows. "a\r\rb" makes three table rows,
    // but the empty middle one ends the list, so only a is listed. An empty string still splits
    // into one empty row.
    for (const Row &r :
         std::vector<Row>{{a + "\r\r" + b, 3, 1}, {a + "\r" + b + "\r", 3, 2}, {QString(), 1, 0}, {"\r", 2, 0}}) {
        SCOPED_TRACE(r.list.toStdString());
        const QList<MemberRow> t = memberTable(r.list);
        EXPECT_EQ(t.size(), r.tableRows);
        EXPECT_EQ(memberListRows(t).size(), r.listRows);
    }
    const QList<MemberRow> t = memberTable(a + "\r\r" + b);
    // The empty record becomes a default MemberRow, while b stays in the table at index 2.
    EXPECT_EQ(t[1], MemberRow{});
    EXPECT_EQ(t[2][1], QStringLiteral("b"));
}

TEST(LoungeMemberList, BoardNumberHideFlagAndShortRecords)
{
    struct Row {
        QString board, hide, game, state;
    };
    // Each case gives board, flag, expected game and expected state. In these cases boards 1, 12
    // and 99 show "リバ" while 0, 100 and "abc" show nothing. The state is hidden only when the flag
    // field is exactly "1".
    for (const Row &r : std::vector<Row>{{"0", "0", "", "2"},
                                         {"1", "0", "リバ", "2"},
                                         {"99", "x", "リバ", "2"},
                                         {"100", "", "", "2"},
                                         {"abc", "1", "", ""},
                                         {"12", "11", "リバ", "2"}}) {
        SCOPED_TRACE((r.board + "/" + r.hide).toStdString());
        const QList<MemberRow> t = memberTable(
            record("1", "5", status({r.board, "2", "", "", r.hide, "0", "0"}), "m", "0"));
        const QList<MemberListRow> rows = memberListRows(t);
        ASSERT_EQ(rows.size(), 1);
        EXPECT_EQ(rows[0].game, r.game);
        EXPECT_EQ(rows[0].state, r.state);
    }
    // A short status record and a record with only two fields.
    const QList<MemberRow> t = memberTable(record("1", "5", QStringLiteral("3") + SOH + "1", "m", "0") + "\r1\t7");
    EXPECT_EQ(t[0][3], QStringLiteral("3"));
    EXPECT_EQ(t[0][4], QStringLiteral("1"));
    // Status fields missing from a short record are left as empty texts, not taken from elsewhere.
    for (int c = 5; c < 10; ++c)
        EXPECT_EQ(t[0][static_cast<size_t>(c)], QString()) << c;
    EXPECT_EQ(t[1][0], QStringLiteral("1") + BS + "7");
    EXPECT_EQ(t[1][1], QString());
}

TEST(LoungeMemberList, PeerTextsLoseControlCharacters)
{
    const QString session = QStringLiteral("1") + BS + "5" + ETX + "1" + BS + "6";
    // The name "na\x02me\x08" loses even its BS and becomes "name". The session keeps BS and ETX
    // but loses its \x04.
    const QList<MemberRow> t = memberTable(
        record("1", "5", status({"1", "2", QStringLiteral("op\x02x"), session + "\x04", "0", "60", "1"}),
               QStringLiteral("na\x02me\x08"),
               QStringLiteral("000\x03"
                              "000000")));
    EXPECT_EQ(t[0][1], QStringLiteral("name"));
    // The ETX inside the colour is removed, leaving nine digits.
    EXPECT_EQ(t[0][2], QStringLiteral("000000000"));
    EXPECT_EQ(t[0][5], QStringLiteral("opx"));
    EXPECT_EQ(t[0][6], session);
}

// What the lounge may send is bounded before it is stored: rows past the
// cap are left out and every text is cut (its speed is measured in bench/).
TEST(LoungeMemberList, AHugeListIsCappedInRowsAndTextLength)
{
    QStringList records;
    // 20000 records are built, far more than kMaxMemberRows.
    for (int i = 0; i < 20000; ++i)
        records << record("1", QString::number(i), status({"1", "1", "", "", "0", "300", "0"}),
                          QStringLiteral("m") + QString::number(i), "000000000");
    // The first record is overlong in every text field.
    records[0] = record(QString(300, u'7'), "0",
                        status({"1", "2", QString(500, u'o'), QString(500, u's'), "0", "300", "0"}),
                        QString(1000, u'n'), QString(200, u'c'));
    const QList<MemberRow> t = memberTable(records.join(QLatin1Char('\r')));
    ASSERT_EQ(t.size(), kMaxMemberRows);
    // The session-ID part is cut to kMaxMemberText before BS and the client ID are appended.
    EXPECT_EQ(t[0][0], QString(kMaxMemberText, u'7') + BS + "0");
    EXPECT_EQ(t[0][1], QString(kMaxMemberText, u'n'));
    EXPECT_EQ(t[0][2], QString(kMaxMemberText, u'c'));
    EXPECT_EQ(t[0][5], QString(kMaxMemberText, u'o'));
    // The session field alone has a cap of 2 * kMaxMemberText + 1 characters, so its 500 s's are
    // cut to that length.
    EXPECT_EQ(t[0][6], QString(2 * kMaxMemberText + 1, u's'));
    // The last row kept is record 1999 unchanged: the rows kept are the first ones, in order.
    EXPECT_EQ(t.last(),
              (MemberRow{QStringLiteral("1") + BS + "1999", "m1999", "000000000", "1", "1", "", "", "0", "300", "0"}));
    EXPECT_EQ(memberListRows(t).size(), kMaxMemberRows);
}

} // namespace
