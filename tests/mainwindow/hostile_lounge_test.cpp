// The real main window against a hostile lounge: for a bounded time the
// scripted lounge mixes valid traffic with forged, cut, oversized, empty and
// random messages and huge member lists while the window sits in the lounge,
// waits for a watch answer, owns a room (and takes a challenge under a huge
// name) and plays a match. Afterwards a plain match still runs to its
// recorded result on the same window, memory stayed under its cap, every
// status record the window published stayed small, and every file the
// window wrote reads back whole. QVO_HOSTILE_SECONDS sets the hostile time
// (default 4), QVO_HOSTILE_SEED the traffic.

#include "online_fixture.h"

#include "support/hostile_traffic.h"

#include "lounge/news_line.h"
#include "match/match_messages.h"
#include "records/results.h"

#include <QElapsedTimer>
#include <QFile>

using mwtest::waitFor;

namespace {

// The process's resident memory now, in MiB (0 where /proc is missing).
qint64 residentMiB()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong() / 1024;
    return 0;
}

// How far the resident memory may grow over the hostile time. ASan keeps
// freed memory in a quarantine of up to 256 MiB, which counts here too; an
// unbounded queue or table fed by a stranger passes this within seconds.
constexpr qint64 kGrowthCapMiB = 768;

// A status record with its seven fields at their longest: two member IDs
// and an ETX as the session, two names and a slash as the opponent.
constexpr qsizetype kMaxStatusRecordBytes = 4 * (2 * 64 + 1) + 64 + 32;

class HostileLoungeTest : public mwtest::OnlineWindowTest {
protected:
    int hostileMs() const
    {
        const int s = qEnvironmentVariableIntValue("QVO_HOSTILE_SECONDS");
        return (s > 0 ? s : 4) * 1000;
    }
    std::uint32_t seed() const
    {
        bool ok = false;
        const uint s = qEnvironmentVariable("QVO_HOSTILE_SEED").toUInt(&ok);
        return ok ? s : 20261214u;
    }

    // Hostile bursts for ms milliseconds, with `each` run between them.
    void hostileFor(testing_support::HostileTraffic &h, int ms, const std::function<void()> &each = {})
    {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms) {
            h.burst();
            QTest::qWait(2);
            if (each)
                each();
            peakMiB = std::max(peakMiB, residentMiB());
            ASSERT_TRUE(w->loungeConnected()) << "the window lost the lounge after " << h.sent() << " messages";
        }
        drain();
    }

    // Waits until the window has read everything the lounge sent it so far:
    // the heavy messages can leave a backlog that the checks after a phase
    // must not race.
    void drain()
    {
        const QString marker = QStringLiteral("drained%1").arg(++drains);
        // A cut message or a stray line feed sent last can spoil the first
        // marker; the second then follows a clean terminator.
        lounge.server.sendRaw(windowClient(), "\n\n");
        lounge.server.inject(windowClient(), "MSSN" + marker.toUtf8());
        lounge.server.inject(windowClient(), "MSSN" + marker.toUtf8());
        ASSERT_TRUE(waitFor([&] { return w->TOWPSocket1()->p_ServerName == marker; }, 120000));
    }

    // Every status record the window sent so far is small.
    void expectSmallStatusRecords()
    {
        for (const QByteArray &m : lounge.server.receivedWith(windowClient(), "MCPR"))
            EXPECT_LE(m.size(), kMaxStatusRecordBytes) << m.left(80).toStdString();
    }

    mainwindow::MainWindow *w = nullptr;
    qint64 peakMiB = 0;
    int drains = 0;
};

} // namespace

TEST_F(HostileLoungeTest, TheWindowWithstandsAHostileLoungeAndStillPlaysAPlainMatch)
{
    mainwindow::MainWindow &win = open();
    w = &win;
    ASSERT_TRUE(logIn(win));
    const qint64 startMiB = residentMiB();
    const int ms = hostileMs();
    SCOPED_TRACE("QVO_HOSTILE_SEED=" + std::to_string(seed()));

    testing_support::HostileTraffic hostile(lounge.server, windowClient(),
                                            {[&] { return win.session().p_JibunID; },
                                             [&] { return win.session().p_AiteID; },
                                             [&] { return win.session().p_SessionID; }},
                                            seed());

    // In the lounge.
    hostileFor(hostile, ms / 4);
    EXPECT_EQ(win.session().p_GamePlayCheck, 0);

    // Waiting for a watch answer: a stranger's match is in the room list and
    // the window asks to watch it; answers forged under that owner's ID with
    // huge names come among the rest.
    const QByteArray strangerMatch = "\r1\t950\t1\x01"
                                     "2\x01"
                                     "y\x01"
                                     "1\b950\x03"
                                     "1\b951\x01"
                                     "0\x01"
                                     "300\x01"
                                     "0\x01\tstranger\t000000000";
    const QString strangerSession = QStringLiteral("1\b950\x03"
                                                   "1\b951");
    lounge.server.inject(windowClient(), "MSMM" + lounge.server.memberList() + strangerMatch);
    // A room list of one row may still be the last hostile one: the wait is
    // for the stranger's match itself.
    ASSERT_TRUE(waitFor([&] {
        return win.ReversiListBox1()->rowCount() == 1 && win.ReversiListBox1()->cell(0, 3) == QStringLiteral("2") &&
               win.ReversiListBox1()->cell(0, 6) == strangerSession;
    }));
    win.ReversiListBox1()->setListIndex(0);
    win.ReversiListBox1_DoubleClick();
    ASSERT_EQ(win.session().p_SessionID, strangerSession);
    hostile.forgedWatchAnswer();
    ASSERT_TRUE(waitFor([&] { return win.session().p_GamePlayCheck == 3; }));
    EXPECT_EQ(win.session().p_AiteName.size(), 2 * 64 + 1);
    hostileFor(hostile, ms / 4);
    EXPECT_LE(win.session().p_AiteName.size(), 2 * 64 + 1);
    expectSmallStatusRecords();
    win.MP_SessionEnd();
    endSessions(win);

    // Owning a room.
    win.BevelButton1()->setValue(true);
    win.BevelButton1_Action();
    ASSERT_EQ(win.session().p_GamePlayCheck, 1);
    hostileFor(hostile, ms / 4);
    EXPECT_EQ(win.session().p_GamePlayCheck, 1) << "a forged message took the room";

    // A member challenges the room under a name and AppID of a megabyte,
    // then resigns: what is kept, published and recorded is cut.
    const QString phantom = QStringLiteral("1\b960");
    const QString huge(400000, u'N'); // two of them fill most of a message
    lounge.server.inject(
        windowClient(),
        ("MSDD" + match::challengeMessage(win.session().p_JibunID, win.session().p_SelectGame, phantom, huge, huge))
            .toUtf8());
    ASSERT_TRUE(waitFor([&] { return win.session().p_GamePlayCheck == 2; }));
    EXPECT_EQ(win.session().p_AiteName, QString(64, u'N'));
    lounge.server.inject(windowClient(),
                         ("MSDD" + match::stopMessage(win.session().p_SessionID, phantom, true)).toUtf8());
    ASSERT_TRUE(waitFor([&] { return win.session().p_GamePlayCheck == 0; }));
    bool recorded = false;
    for (const QStringList &row : win.p_Reversi->p_Seiseki)
        if (row.value(records::SeisekiColumn::AppID) == QString(64, u'N')) {
            recorded = true;
            EXPECT_EQ(row.value(records::SeisekiColumn::Name), QString(64, u'N'));
        }
    EXPECT_TRUE(recorded) << "the phantom's resignation is recorded under its cut AppID";
    expectSmallStatusRecords();
    win.MP_SessionEnd();
    endSessions(win);
    // The lounge's member list shows the window back in the lounge.
    ASSERT_TRUE(waitFor(
        [&] {
            for (const auto &m : peer.members())
                if (m[0] == win.session().p_JibunID)
                    return m[4] == QStringLiteral("0");
            return false;
        },
        30000));

    // Playing a match, moves and hostile traffic interleaved.
    ASSERT_TRUE(startMatch(win));
    int moves = 0;
    const auto step = [&] {
        if (windowRunning(win) && peer.running && stepMatch(win))
            ++moves;
    };
    // A loaded machine may fit no move into one round of the flood; the
    // match must still move under it, so rounds go on until one has.
    for (int round = 0; round == 0 || (moves == 0 && round < 20); ++round)
        hostileFor(hostile, ms / 2, step);
    EXPECT_GT(moves, 0);
    // Forged messages stay out of the match: both sides saw the same moves.
    // Raw bytes the lounge wrote just before a relayed move can spoil that
    // move's message; the line check is what brings it back. The flood is
    // over and both sides run on this thread: once the events are drained,
    // a move that has not arrived never will.
    ASSERT_TRUE(testing_support::drainEvents());
    if (!synced(win) && win.session().p_GamePlayCheck == 2)
        win.TaisenTimeOutTimer_Action();
    EXPECT_TRUE(waitFor([&] { return synced(win); }))
        << win.p_Reversi->p_Record.size() << " moves against " << peer.record.size();
    endSessions(win);
    expectReset(win);

    // The lounge calms down: the real member list again, then a plain match.
    lounge.server.broadcastMemberList();
    ASSERT_TRUE(waitFor([&] { return win.p_Member.rowCount() == 2 && peer.roomOf(win.session().p_JibunID) < 0; }));
    plainMatch(win);

    const qint64 grown = peakMiB - startMiB;
    std::fprintf(stderr, "hostile lounge: %d messages in %d ms, %d moves, resident %lld -> peak %lld MiB\n",
                 hostile.sent(), ms, moves, static_cast<long long>(startMiB), static_cast<long long>(peakMiB));
    EXPECT_LT(grown, kGrowthCapMiB);
    // The window's own stores stay bounded by what one message can hold.
    EXPECT_LE(win.TOWPSocket1()->bufferedBytes(), net::TOWPSocket::kMaxMessageBytes);
    EXPECT_LE(win.TaskCashTimer1()->myTrun.size(), 0);
    expectSmallStatusRecords();
    // The news queue holds no line longer than the strip can show.
    for (const QString &line : win.LoungeInfoCanvas1()->InfoText.mid(1))
        EXPECT_LE(line.size(), 2 * lounge::kNewsLineLimit);

    EXPECT_GE(testing_support::readFile(records::DataFiles::wthorFilePath()).size(),
              records::kWthorHeaderSize + records::kWthorRecordSize)
        << "the plain match's record is stored";
    expectFilesValid();
}
