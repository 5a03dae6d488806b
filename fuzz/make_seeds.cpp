// Writes the seed corpora under fuzz/corpus/ from the program's own writers,
// so every seed is a file or a byte stream the program really makes or
// reads. Run once after a format changes: qvo-fuzz-seeds <fuzz/corpus>.

#include "harness.h"

#include "game/boardshape.h"
#include "match/match_client.h"
#include "match/match_messages.h"
#include "net/lounge_session.h"
#include "records/boards_file.h"
#include "records/kifu_files.h"
#include "records/results.h"
#include "records/results_journal.h"
#include "settings/preffile.h"

// Seeds of the ranking replies, special boards, chat and news, watch answer.
#include "editor/shapetext.h"
#include "lounge/chat_text.h"
#include "match/spectate.h"
#include "net/lanking_socket.h"
#include "net/towp_socket.h"
#include "support/lounge_server.h"
#include "support/ranking_server.h"
#include "support/wait.h"

#include <QDate>
#include <QDir>
#include <QFile>

#include <tuple>

namespace {

QString g_root;

void seed(const char *target, const QString &name, const QByteArray &bytes)
{
    const QString dir = g_root + QLatin1Char('/') + QLatin1String(target);
    QDir().mkpath(dir);
    fuzz::writeFile(dir + QLatin1Char('/') + name, bytes);
}

QByteArray message(const QByteArray &m) { return m + "\n\n"; }
QByteArray data(const QString &m) { return message("MSDD" + m.toUtf8()); }

QByteArray statusOf(int board, int play, const QString &opp, const QString &session)
{
    return net::statusRecord(board, play, opp, session, false, 600, 0).toUtf8();
}

// The ranking-reply target's header: mode, cap (big-endian), pieces, first piece.
QByteArray rankingHeader(int mode, int cap, int pieces, int first)
{
    QByteArray h;
    h += char(mode + 1);
    h += char((cap >> 8) & 0xff);
    h += char(cap & 0xff);
    h += char(pieces - 1);
    h += char(first);
    return h;
}

QByteArray withoutTerminator(const QByteArray &request) { return request.left(request.size() - 4); }

void newSeeds()
{
    using Server = testing_support::RankingServer;
    // The scripted ranking service's replies, each read in the mode that asked.
    Server server;
    server.rankingList = QStringLiteral(
        "1650\t初段\tたろう\t10\t5\t1\r\r1500\t1級\tbob\t3\t4\t0\r1400\t2級\tcarol\t0\t0\t0");
    const QString shape = matchtest::smallBoardShape();
    server.specialBoards = {editor::boardRecord(QStringLiteral("六角"), shape),
                            editor::boardRecord(QStringLiteral("8x8改"), game::boardShape::builtInString(1))};
    net::ranking::Account account{QStringLiteral("R20261214ABCDEF"), QStringLiteral("T1"),
                                  QStringLiteral("a@example.org"), QStringLiteral("secret"), QStringLiteral("たろう")};
    auto serve = [&](std::int32_t mode, const QString &boardData) {
        const QByteArray request = withoutTerminator(net::ranking::requestBytes(mode, boardData, account));
        return server.serve(Server::Request{request.left(3), request}).bytes;
    };
    const int big = 0xffff;
    seed("ranking_reply", QStringLiteral("ranking-list"),
         rankingHeader(net::ranking::kRankingList, big, 1, 0) + serve(net::ranking::kRankingList, {}));
    seed("ranking_reply", QStringLiteral("ranking-list-pieces"),
         rankingHeader(net::ranking::kRankingList, big, 3, 9) + serve(net::ranking::kRankingList, {}) + "LKG");
    seed("ranking_reply", QStringLiteral("special-boards"),
         rankingHeader(net::ranking::kBoards, big, 2, 4) + serve(net::ranking::kBoards, {}));
    seed("ranking_reply", QStringLiteral("board-registration"),
         rankingHeader(net::ranking::kBoards, big, 1, 0) +
             serve(net::ranking::kBoards, net::ranking::boardRegistrationData(QStringLiteral("新盤"), shape)));
    seed("ranking_reply", QStringLiteral("user-registration"),
         rankingHeader(net::ranking::kRegistration, big, 1, 0) + serve(net::ranking::kRegistration, {}));
    seed("ranking_reply", QStringLiteral("id-recovery"),
         rankingHeader(net::ranking::kRecovery, big, 2, 1) + serve(net::ranking::kRecovery, {}));
    account.pass = QStringLiteral("wrong");
    seed("ranking_reply", QStringLiteral("id-recovery-refused"),
         rankingHeader(net::ranking::kRecovery, big, 1, 0) + serve(net::ranking::kRecovery, {}));
    seed("ranking_reply", QStringLiteral("wrong-code"),
         rankingHeader(net::ranking::kBoards, big, 1, 0) + serve(net::ranking::kRankingList, {}));
    seed("ranking_reply", QStringLiteral("past-the-cap"),
         rankingHeader(net::ranking::kRankingList, 64, 4, 16) + "LKG" + QByteArray(200, '1'));

    // Special boards: the lounge's distribution message and the service's list.
    seed("special_boards", QStringLiteral("distribution"),
         editor::distributionMessage(QStringLiteral("六角"), shape).toUtf8() + char(10));
    seed("special_boards", QStringLiteral("service-list"), serve(net::ranking::kBoards, {}).chopped(4) + char(199));
    seed("special_boards", QStringLiteral("built-in-name"),
         editor::distributionMessage(game::boardShape::builtInName(1), shape).toUtf8() + char(0));

    // Chat and news as members write them.
    seed("chat_news", QStringLiteral("chat"),
         lounge::loungeChatMessage(QStringLiteral("たろう"), QStringLiteral("1\b5"), QStringLiteral("255000128"),
                                   QStringLiteral("見て http://example.org/a?b=1 です"))
             .toUtf8());
    seed("chat_news", QStringLiteral("level-request"),
         lounge::loungeChatMessage(QStringLiteral("bob"), QStringLiteral("1\b7"), QStringLiteral("000000255"),
                                   QStringLiteral("COM Lv.7"))
             .toUtf8());
    seed("chat_news", QStringLiteral("news"), "CTI今夜メンテナンス\r\rhttp://example.org/news\rsecond line");

    // The owner's watch answer as its writer makes it from a record.
    match::Terms terms;
    terms.board = 51;
    terms.boardName = QStringLiteral("オリジナル");
    terms.boardShape = shape;
    terms.timeLimit = 600;
    const QString sid = match::sessionId(QStringLiteral("1\b7"), QStringLiteral("1\b9"));
    seed("watch_answer", QStringLiteral("custom-board"),
         match::watchAnswerMessage(sid, QStringLiteral("1\b7"), match::termsText(terms), QStringLiteral("あきら"),
                                   QStringLiteral("ben"), match::moveListText({44, 45, 54}))
             .toUtf8());
    terms.board = 1;
    terms.boardName = QStringLiteral("標準");
    terms.boardShape.clear();
    seed("watch_answer", QStringLiteral("standard"),
         match::watchAnswerMessage(sid, QStringLiteral("1\b7"), match::termsText(terms), QStringLiteral("a"),
                                   QStringLiteral("b"), match::moveListText({37, 43, 34, 29, 26, 36}))
             .toUtf8());
}

} // namespace

// The lounge server's targets, from what the program itself sends: its
// bytes on a real connection to the scripted lounge (login line, status
// record, the computer account's rename, a move, the keep-alive), its
// ranking requests, and a whole match's data messages from its builders.
QByteArray programLoungeStream(const QString &session)
{
    testing_support::LoungeServer lounge;
    if (!lounge.listen())
        fuzz::fail("no loopback port for the scripted lounge");
    net::TOWPSocket socket;
    socket.MP_Start(QStringLiteral("ffff"),
                    net::loginRecord(QStringLiteral("たろう"), QStringLiteral("R20261214ABCDEF"),
                                     net::machineId(QString(), false, 0), QStringLiteral("T20261214ABCDEF")),
                    QStringLiteral("255000000"), 0, 0, lounge.entry());
    if (!testing_support::waitFor([&] { return lounge.loggedInCount() == 1; }))
        fuzz::fail("the program did not log in to the scripted lounge");
    const QChar stx(2);
    socket.MP_MCPR(net::statusRecord(1, 2, QStringLiteral("bob"), session, false, 600, 0));
    socket.MP_MCRN(QStringLiteral("COM Lv.7") + stx + QStringLiteral("000000255") + stx + QStringLiteral("T_COM") +
                   stx + QStringLiteral("R_COM_LEVEL_07"));
    socket.MP_MCDD(match::moveMessage(session, QStringLiteral("1\b5"), 34, 0));
    socket.MP_Ping();
    if (!testing_support::waitFor([&] { return lounge.client(0).pings == 1; }))
        fuzz::fail("the scripted lounge did not hear the program out");
    return lounge.client(0).raw;
}

void serverSeeds()
{
    const QString owner = QStringLiteral("1\b5"), challenger = QStringLiteral("1\b6");
    const QString session = match::sessionId(owner, challenger);

    // The lounge stream target reads chunks, each one length byte (less one)
    // and its bytes.
    const QByteArray stream = programLoungeStream(session);
    QByteArray chunked;
    for (qsizetype at = 0; at < stream.size(); at += 200) {
        const QByteArray piece = stream.mid(at, 200);
        chunked += char(piece.size() - 1);
        chunked += piece;
    }
    seed("server_lounge_stream", QStringLiteral("program"), chunked);
    // Its records one by one, without code and terminator.
    for (const QByteArray &m : stream.split('\n')) {
        if (m.startsWith('M') && !m.startsWith("MC"))
            seed("server_status_record", QStringLiteral("program_login"), m);
        else if (m.startsWith("MCPR") || m.startsWith("MCRN"))
            seed("server_status_record", QStringLiteral("program_") + QString::fromLatin1(m.left(4)).toLower(),
                 m.mid(4));
    }

    // Ranking requests as the program writes them; the target's header byte
    // asks for them in one piece.
    net::ranking::Account account{QStringLiteral("R20261214ABCDEF"), QStringLiteral("T20261214ABCDEF"),
                                  QStringLiteral("a@example.org"), QStringLiteral("secret"), QStringLiteral("たろう")};
    const QString board = net::ranking::boardRegistrationData(QStringLiteral("六角"), matchtest::smallBoardShape());
    const struct {
        const char *name;
        std::int32_t mode;
        QString boardData;
    } requests[] = {{"program_list", 0, {}},
                    {"program_boards", 1, {}},
                    {"program_board", 1, board},
                    {"program_recover", 2, {}},
                    {"program_register", 3, {}}};
    for (const auto &r : requests)
        seed("server_ranking_request", QLatin1String(r.name),
             '\0' + net::ranking::requestBytes(r.mode, r.boardData, account));

    // A match the referee follows to a counted result: each line is the
    // sender's member (0 the owner, 1 the challenger, in the target's bits)
    // and the data message as relayed.
    match::Terms terms;
    terms.board = 1;
    terms.boardName = QStringLiteral("標準");
    terms.timeLimit = 600;
    const QString alice = QStringLiteral("RALICEAAAAAAA"), bob = QStringLiteral("RBOBBBBBBBBBB");
    const QList<std::pair<int, QString>> match = {
        {1, match::challengeMessage(owner, 1, challenger, QStringLiteral("bob"), bob)},
        {0, match::answerMessage(session, owner, match::termsText(terms), QStringLiteral("alice"), alice)},
        {0, match::startMessage(session, owner, 2)},
        {1, match::moveMessage(session, challenger, 34, 0)},
        {0, match::moveMessage(session, owner, 33, 1)},
        {1, match::stopMessage(session, challenger, true)},
        {1, match::endMessage(session, challenger)},
        {0, match::resultReport(1, QStringLiteral("0"), QStringLiteral("alice"), alice, QStringLiteral("bob"), bob,
                                QString())},
    };
    QByteArray lines;
    for (const auto &[member, message] : match)
        lines += char(member << 2) + message.toUtf8() + '\n';
    seed("server_match_messages", QStringLiteral("program_resignation"), lines);

    // Every kind the sender check reads, as the program writes it, from the
    // target's members 0 (1 BS 5, "Hana", RHANA) and 1 (1 BS 6, "Ken").
    const QString hana = QStringLiteral("Hana"), ken = QStringLiteral("Ken");
    const QList<std::tuple<const char *, int, QString>> said = {
        {"program_tsr", 1, match::challengeMessage(owner, 1, challenger, ken, QStringLiteral("RKEN"))},
        {"program_tso", 0,
         match::answerMessage(session, owner, match::termsText(terms), hana, QStringLiteral("RHANA"))},
        {"program_tss", 0, match::startMessage(session, owner, 2)},
        {"program_tst", 1, match::moveMessage(session, challenger, 34, 0)},
        {"program_tsi", 0, match::lineCheckMessage(session, owner)},
        {"program_tsu", 1, match::lineCheckAnswerMessage(session, challenger, 34)},
        {"program_tsf", 0, match::activityMessage(session, owner, true)},
        {"program_tsa", 1, match::goOnMessage(session, challenger)},
        {"program_tsm", 1, match::stopMessage(session, challenger, true)},
        {"program_tse", 1, match::endMessage(session, challenger)},
        {"program_tsk", 0, match::watchRequestMessage(session, owner, hana)},
        {"program_tsc", 0, match::chatMessage(session, hana, QStringLiteral("255000000"), QStringLiteral("gg"))},
        {"program_ctr", 1,
         lounge::loungeChatMessage(ken, challenger, QStringLiteral("000000255"), QStringLiteral("hello"))},
        {"program_lks", 0,
         match::resultReport(1, QStringLiteral("0"), hana, QStringLiteral("RHANA"), ken, QStringLiteral("RKEN"),
                             QString())},
    };
    for (const auto &[name, member, message] : said)
        seed("server_data_sender", QLatin1String(name), char(member) + message.toUtf8());
}

int main(int argc, char **argv)
{
    auto &fakes = fuzz::services();
    g_root = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("fuzz/corpus");

    // Board shapes: the built-in boards, a custom one, and broken ones.
    for (int n : {1, 2, 3, 9, 18, 22, 24, 25, 50})
        seed("board_shape", QStringLiteral("builtin-%1").arg(n), game::boardShape::builtInString(n).toUtf8());
    seed("board_shape", QStringLiteral("custom-6x6"), matchtest::smallBoardShape().toUtf8());
    seed("board_shape", QStringLiteral("cut-short"), matchtest::smallBoardShape().left(150).toUtf8());
    seed("board_shape", QStringLiteral("bad-piece"), (matchtest::smallBoardShape() + "3100,").toUtf8());

    // Results and custom-boards files.
    const records::SeisekiTable table = {
        records::seisekiRow({"R20261201x", "名前 ", "3", "2", "1", "0"}),
        records::seisekiRow({"T1", "", "0", "0", "0", "0"}),
        records::seisekiRow({"R9", "Bob", "12", "10", "1", "1"}),
    };
    seed("results", QStringLiteral("three-rows"), records::resultsFileBytes(table));
    seed("results", QStringLiteral("crlf-and-blank"), "A,alice,5,3,1,1,\r\n,,,,,,\r\nB,bob,3,,1,,\r");

    // The results file as the version before its attribute wrote it once it
    // held games of two runs' journals (entries after the six fields of its
    // first line), with an entry a hand or a cut made unreadable; and the
    // attribute's value as the program writes it, fed as a file.
    const QByteArray rows = records::resultsFileBytes(table);
    const qsizetype firstLineEnd = rows.indexOf('\n');
    seed("results", QStringLiteral("held-journals"),
         QByteArray(rows).insert(firstLineEnd, "J:4242-0a1b2c3d-1:17,J:977-5e6f7a8b-2:2,"));
    seed("results", QStringLiteral("held-torn"),
         QByteArray(rows).insert(firstLineEnd, "J:4242-0a:+1,J::3,J:x:99999999999999999999,"));
    seed("results", QStringLiteral("held-note"),
         records::ResultsJournal::note(
             {{QStringLiteral("4242-0a1b2c3d-1"), 17}, {QStringLiteral("977-5e6f7a8b-2"), 2}}));

    // Results journals as a run leaves them: games only, and a torn last
    // line; the marks of a replace where the results file keeps no attribute
    // (their SHA-1 that of the results file the target reads beside it): one
    // before its replace, a flipped one with a game after it, and one said
    // again flipped at the end where it could not be flipped in place.
    {
        const QString resultsPath = QDir::tempPath() + QStringLiteral("/qvo-seed-Record");
        const QByteArray sha1 = records::ResultsJournal::digestOf("R1,a,3,3,0,0,\n");
        const auto journalBytes = [&](const std::function<void(records::ResultsJournal &)> &steps) {
            QByteArray bytes;
            {
                records::ResultsJournal journal(resultsPath);
                steps(journal);
                bytes = fuzz::readFile(journal.path());
                QFile::remove(journal.path());
            }
            return bytes;
        };
        const QByteArray games = journalBytes([](records::ResultsJournal &j) {
            j.add({1, QStringLiteral("R1"), QStringLiteral("a"), 0});
            j.add({2, QStringLiteral("R2"), QStringLiteral("b,c\nd"), 1});
        });
        seed("results_journal", QStringLiteral("games"), games);
        seed("results_journal", QStringLiteral("mark-before-replace"), journalBytes([&](records::ResultsJournal &j) {
                 j.add({1, QStringLiteral("R1"), QStringLiteral("a"), 0});
                 j.markMerging(1, sha1);
             }));
        seed("results_journal", QStringLiteral("flipped-and-after"), journalBytes([&](records::ResultsJournal &j) {
                 j.add({1, QStringLiteral("R1"), QStringLiteral("a"), 0});
                 j.add({2, QStringLiteral("R2"), QStringLiteral("b"), 2});
                 j.markMerging(2, sha1);
                 j.add({3, QStringLiteral("R1"), QStringLiteral("a"), 0});
                 j.merged(2);
             }));
        seed("results_journal", QStringLiteral("said-again"), games + "M,0,2," + sha1 + ",?\nM,2,2," + sha1 + ",+\n");
        seed("results_journal", QStringLiteral("torn"), games.left(games.size() - 3));
    }
    records::BoardDictionary dict;
    dict.insert(QStringLiteral("オリジナル"), matchtest::smallBoardShape());
    dict.insert(QStringLiteral("8x8"), game::boardShape::builtInString(1));
    seed("custom_boards", QStringLiteral("two-boards"), records::boardsFileBytes(dict));
    seed("custom_boards", QStringLiteral("tabs-and-cr"), " alpha \t1,\r\nBeta\t\nゼータ\t2,\t3\r");

    // The preferences file as the program writes it.
    core::Preference p;
    settings::prefs::MP_PrefRead(p);
    p.AppID = QStringLiteral("R20261214ABCDEF");
    p.UserName = QStringLiteral("たろう");
    p.UserColor = QStringLiteral("000000255");
    settings::prefs::MP_PrefWrete(p);
    const QByteArray prefBytes = fuzz::readFile(settings::prefs::preferencesFile());
    seed("preferences", QStringLiteral("written"), prefBytes);
    seed("preferences", QStringLiteral("cut-short"), prefBytes.left(prefBytes.size() / 2));
    p.AppID = QStringLiteral("T1");
    p.TimeLimitMode = 1;
    p.TimeLimit = 30;
    settings::prefs::MP_PrefWrete(p);
    seed("preferences", QStringLiteral("mode-1"), fuzz::readFile(settings::prefs::preferencesFile()));

    // WTHOR: a game's record text, then the database as found.
    const QString kifu = QStringLiteral("f5d6c3d3c4f4f6f3e6e7d7c5b6e3c6b5");
    const QByteArray header = records::wthorHeader(QDate(2026, 12, 14), 1);
    seed("wthor_header", QStringLiteral("one-game"), kifu.toUtf8() + "\\" + header + records::wthorRecord(kifu));
    seed("wthor_header", QStringLiteral("empty-file"), kifu.toUtf8());
    seed("wthor_header", QStringLiteral("short-header"), "f5\\" + header.left(9));
    seed("wthor_header", QStringLiteral("torn-tail"),
         kifu.toUtf8() + "\\" + header + records::wthorRecord(kifu) + records::wthorRecord(kifu).left(30));

    // The version file's reply.
    auto http = [](const QByteArray &body) {
        return "HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\nContent-Length: " + QByteArray::number(body.size()) +
               "\r\n\r\n" + body;
    };
    seed("version", QStringLiteral("entries"), http("QVO2101\nA:h1:8200\n\nB:h2:8300\n"));
    seed("version", QStringLiteral("crlf-update"), http("QVO2111\r\nA:h:1\r\nB:h:2\r\n"));
    seed("version", QStringLiteral("japanese"), http("QVO2201\n白鯖:lounge.example:8200\n"));
    seed("version", QStringLiteral("not-found"), "HTTP/1.0 404 Not Found\r\n\r\n");

    // The lounge stream: a log-in, member lists, and a match from the
    // challenge to the result, as the relay delivers it to one member.
    const QString own = QStringLiteral("1\b5"), aite = QStringLiteral("1\b7");
    const QString session = match::sessionId(own, aite);
    match::Terms terms;
    terms.board = 1;
    terms.boardName = QStringLiteral("標準");
    terms.timeLimit = 600;
    const QByteArray login = message("MSOK1\t5\t8201\t") + message("MSRA127.0.0.1") + message("MSCL000000255") +
                             message("MSSNtest");
    const QByteArray members = message("MSMM1\t5\t" + statusOf(1, 1, {}, {}) + "\tfuzz\t000000255\r1\t7\t" +
                                       statusOf(0, 0, {}, {}) + "\tpeer\t255000000");
    const QByteArray match =
        data(match::challengeMessage(own, 1, aite, QStringLiteral("peer"), QStringLiteral("R-P"))) +
        data(match::startMessage(session, own, 1)) + data(match::moveMessage(session, aite, 37, 1)) +
        data(match::moveMessage(session, aite, 43, 3)) + data(match::lineCheckMessage(session, aite)) +
        data(match::lineCheckAnswerMessage(session, aite, 43)) + data(match::activityMessage(session, aite, true)) +
        data(match::goOnMessage(session, aite)) + data(match::stopMessage(session, aite, true)) +
        data(match::endMessage(session, aite));
    seed("lounge_stream", QStringLiteral("login"), login + message("P") + members);
    seed("lounge_stream", QStringLiteral("match"), login + members + match);
    seed("lounge_stream", QStringLiteral("split"), (login + members + match).mid(7, 300));
    seed("lounge_stream", QStringLiteral("others"),
         message("MSLI1\t9\tnew\t000000000\t10.0.0.9") + message("MSLO1\t9\tnew") + message("MSN0") + message("MSN1") +
             data(QStringLiteral("CT") + QChar(2) + QStringLiteral("hello")) + message("MSDA") + message("MSOCxrest") +
             message("MSBAnews"));

    // Match messages: the builders' bytes (the target reads them as choices).
    seed("match_messages", QStringLiteral("match"), match);
    seed("match_messages", QStringLiteral("terms"),
         data(match::answerMessage(session, own, match::termsText(terms), QStringLiteral("fuzz"),
                                   QStringLiteral("R-F"))));
    newSeeds();
    serverSeeds();
    (void)fakes;
    return 0;
}
