// The real main window on the lounge page, offscreen, running its own event
// loop: the share of one core the process uses at rest, with the longest
// news line a member can queue, and at rest again after a hostile lounge;
// the time a burst of relayed chat lines holds the event loop; and the time
// one long chat line takes, lounge or match, until its log is drawn.
//
// The CPU share is the process's CPU time (all its threads) over the wall
// time of the loop, reported as the counter cpu_pct; run pinned, e.g.
// taskset -c 3 bench_lounge_window.

#include "core/global.h"
#include "core/resources.h"
#include "lounge/chat_text.h"
#include "lounge/news_line.h"
#include "mainwindow/mainwindow.h"
#include "match/match_messages.h"
#include "net/towp_socket.h"
#include "support/fakes.h"
#include "support/hostile_traffic.h"
#include "support/lounge_server.h"
#include "support/session_access.h"

#include <benchmark/benchmark.h>

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QImage>
#include <QTextBlock>
#include <QTimer>

#include <ctime>
#include <memory>

namespace {

constexpr int kMeasureMs = 3000;

double processCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

void runLoop(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// The process's share of one core while the event loop runs for ms.
double cpuShare(int ms)
{
    QElapsedTimer wall;
    const double before = processCpuSeconds();
    wall.start();
    runLoop(ms);
    const double used = processCpuSeconds() - before;
    return 100.0 * used / (static_cast<double>(wall.nsecsElapsed()) / 1e9);
}

// A fresh window over temp folders, shown on the lounge page.
struct Window {
    Window()
    {
        mainwindow::MainWindow::appLinks() = mainwindow::MainWindow::AppLinks{};
        core::myGlobal::g_ServerList().clear();
        core::resources::resetForTesting();
        core::Preference &p = core::myGlobal::createPref();
        p.UserName = QStringLiteral("tester");
        p.SoundCheck = 0;
        w = &mainwindow::MainWindow::instance();
        w->show();
        w->PagePanel1()->setValue(1);
        runLoop(200); // settle the first paints
    }
    ~Window()
    {
        delete mainwindow::MainWindow::existing();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        mainwindow::MainWindow::appLinks() = mainwindow::MainWindow::AppLinks{};
        core::myGlobal::g_ServerList().clear();
        core::myGlobal::releasePref();
        core::resources::resetForTesting();
    }
    testing_support::FakeServices fakes;
    mainwindow::MainWindow *w = nullptr;
};

// The longest news line a member can send, in wide characters: the lounge
// lets a message of nearly 1 MiB through.
QString longestNewsMessage() { return QStringLiteral("CTI") + QString(300000, u'字'); }

void BM_LoungePageAtRest(benchmark::State &state)
{
    Window win;
    double share = 0;
    for (auto _ : state)
        share = cpuShare(kMeasureMs);
    state.counters["cpu_pct"] = share;
}
BENCHMARK(BM_LoungePageAtRest)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_LoungePageLongestNewsLine(benchmark::State &state)
{
    Window win;
    win.w->MP_TOWP_DD_CT(longestNewsMessage());
    double share = 0;
    for (auto _ : state)
        share = cpuShare(kMeasureMs);
    state.counters["cpu_pct"] = share;
    state.counters["queued_chars"] = static_cast<double>(win.w->LoungeInfoCanvas1()->InfoText.value(0).size());
}
BENCHMARK(BM_LoungePageLongestNewsLine)->Iterations(1)->Unit(benchmark::kMillisecond);

// What the lounge page costs beside its news line: the strip paused (the
// 20 ms timer still ticks, nothing is drawn), and the window on the records
// page with no news queued (the timer stopped).
void BM_LoungePageStripPaused(benchmark::State &state)
{
    Window win;
    win.w->LoungeInfoCanvas1()->SclStop = true;
    double share = 0;
    for (auto _ : state)
        share = cpuShare(kMeasureMs);
    state.counters["cpu_pct"] = share;
}
BENCHMARK(BM_LoungePageStripPaused)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_RecordsPageAtRest(benchmark::State &state)
{
    Window win;
    win.w->PagePanel1()->setValue(2);
    runLoop(200);
    double share = 0;
    for (auto _ : state)
        share = cpuShare(kMeasureMs);
    state.counters["cpu_pct"] = share;
}
BENCHMARK(BM_RecordsPageAtRest)->Iterations(1)->Unit(benchmark::kMillisecond);

// One tick of the strip on the real lounge page with what it sets off (the
// strip's repaint), in CPU time: what the 20 ms timer costs beside waking
// the process. Paused, the tick draws nothing; the difference is the strip's
// drawing.
void stripTicks(benchmark::State &state, bool paused, bool longest)
{
    Window win;
    if (longest)
        win.w->MP_TOWP_DD_CT(longestNewsMessage());
    win.w->LoungeInfoCanvas1()->SclStop = paused;
    for (auto _ : state) {
        win.w->Timer1_Action();
        QCoreApplication::processEvents();
    }
}
void BM_StripTick(benchmark::State &state) { stripTicks(state, false, false); }
void BM_StripTickLongestNewsLine(benchmark::State &state) { stripTicks(state, false, true); }
void BM_StripTickPaused(benchmark::State &state) { stripTicks(state, true, false); }
BENCHMARK(BM_StripTick)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StripTickLongestNewsLine)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StripTickPaused)->Unit(benchmark::kMicrosecond);

// Logged in to the scripted lounge, two seconds of hostile traffic (long
// news lines, forged watch answers, request floods among the rest), then
// the lounge calms down and the window rests.
void BM_LoungePageAtRestAfterHostileLounge(benchmark::State &state)
{
    Window win;
    testing_support::LoungeServer server;
    server.listen();
    const QString record = QStringLiteral("tester\x03R20261214A\x03MacOSX\x03") + QString(32, u'a') +
                           QStringLiteral("\x03T20261214B");
    win.w->TOWPSocket1()->MP_Start(QStringLiteral("ffff"), record, QString(), 0, 0, server.entry());
    QElapsedTimer t;
    t.start();
    while (!(win.w->loungeConnected() && server.loggedInCount() == 1) && t.elapsed() < 10000)
        runLoop(5);
    if (!win.w->loungeConnected()) {
        state.SkipWithError("could not log in to the scripted lounge");
        return;
    }
    mainwindow::MainWindow &w = *win.w;
    testing_support::HostileTraffic hostile(server, 0,
                                            {[&] { return w.session().p_JibunID; },
                                             [&] { return w.session().p_AiteID; },
                                             [&] { return w.session().p_SessionID; }},
                                            20261215u);
    t.restart();
    while (t.elapsed() < 2000) {
        hostile.burst();
        runLoop(2);
    }
    server.broadcastMemberList();
    runLoop(1000);
    double share = 0;
    for (auto _ : state)
        share = cpuShare(kMeasureMs);
    state.counters["cpu_pct"] = share;
    state.counters["hostile_msgs"] = hostile.sent();
    state.counters["news_queued"] = static_cast<double>(w.LoungeInfoCanvas1()->InfoText.size());
}
BENCHMARK(BM_LoungePageAtRestAfterHostileLounge)->Iterations(1)->Unit(benchmark::kMillisecond);

// 10,000 relayed chat lines as the lounge connection reads them: framed as
// relayed data messages and handed to the connection in reads of its read
// size, as one burst that the event loop cannot serve while it lasts. Each
// read's lines go into the log as one batch.
QByteArray chatBurst()
{
    QByteArray stream;
    for (int i = 0; i < 10000; ++i)
        stream += "MSDD" +
                  lounge::loungeChatMessage(QStringLiteral("メンバー%1").arg(i % 50),
                                            QStringLiteral("1\b%1").arg(i % 50), QStringLiteral("000128255"),
                                            QStringLiteral("チャットの一行 http://example.com/%1 です").arg(i))
                      .toUtf8() +
                  "\n\n";
    return stream;
}

void BM_ChatBurst(benchmark::State &state)
{
    Window win;
    const QByteArray stream = chatBurst();
    net::TOWPSocket &lounge = *win.w->TOWPSocket1();
    for (auto _ : state) {
        for (qsizetype at = 0; at < stream.size(); at += net::TOWPSocket::kReadChunkBytes)
            lounge.MP_kiriwake(stream.mid(at, net::TOWPSocket::kReadChunkBytes));
    }
    state.counters["log_bytes"] = static_cast<double>(win.w->EditField1()->byteLength());
}
BENCHMARK(BM_ChatBurst)->Iterations(3)->Unit(benchmark::kMillisecond);

// The same lines one per read, as a slow sender's arrive: each line is laid
// out on its own.
void BM_ChatLinesOnePerRead(benchmark::State &state)
{
    Window win;
    const QByteArray stream = chatBurst();
    net::TOWPSocket &lounge = *win.w->TOWPSocket1();
    for (auto _ : state) {
        for (qsizetype at = 0; at < stream.size();) {
            const qsizetype end = stream.indexOf("\n\n", at) + 2;
            lounge.MP_kiriwake(stream.mid(at, end - at));
            at = end;
        }
    }
}
BENCHMARK(BM_ChatLinesOnePerRead)->Iterations(1)->Unit(benchmark::kMillisecond);

// One long chat line from a member, lounge (CTR) or match (TSC), from the
// bytes the lounge connection reads to the log laid out and painted: the
// message in reads of the read size, then the log's text laid out to its
// end and its visible part drawn offscreen. Arguments: the log (0 lounge,
// 1 match), the text (0 words, 1 one unbroken run) and its length in
// characters.
void BM_LongChatLine(benchmark::State &state)
{
    const bool matchLog = state.range(0) == 1;
    const bool unbroken = state.range(1) == 1;
    const int length = static_cast<int>(state.range(2));
    Window win;
    mainwindow::MainWindow &w = *win.w;
    QString text;
    text.reserve(length);
    while (text.size() < length)
        text += unbroken ? QStringLiteral("xxxxxxxx") : QStringLiteral("xxxxxxx ");
    text.truncate(length);
    QString message;
    if (matchLog) {
        match::Session &s = testing_support::session(w);
        s.p_GamePlayCheck = core::PlayState::Playing;
        s.p_SessionID = QStringLiteral("1\x03"
                                       "2");
        s.p_SelectGame = 1;
        w.PagePanel1()->setValue(0);
        message = match::chatMessage(s.p_SessionID, QStringLiteral("member"), QStringLiteral("000128255"), text);
    } else {
        message = lounge::loungeChatMessage(QStringLiteral("member"), QStringLiteral("1\b2"),
                                            QStringLiteral("000128255"), text);
    }
    runLoop(200);
    const QByteArray stream = "MSDD" + message.toUtf8() + "\n\n";
    lounge::ContextTextArea &log = matchLog ? *w.EditField4() : *w.EditField1();
    net::TOWPSocket &lounge = *w.TOWPSocket1();
    QImage picture(log.viewport()->size(), QImage::Format_RGB32);
    for (auto _ : state) {
        for (qsizetype at = 0; at < stream.size(); at += net::TOWPSocket::kReadChunkBytes)
            lounge.MP_kiriwake(stream.mid(at, net::TOWPSocket::kReadChunkBytes));
        QTextDocument &doc = *log.document();
        benchmark::DoNotOptimize(doc.documentLayout()->blockBoundingRect(doc.lastBlock()));
        log.viewport()->render(&picture);
        QCoreApplication::processEvents();
    }
    state.counters["log_chars"] = static_cast<double>(log.document()->characterCount());
}
BENCHMARK(BM_LongChatLine)
    ->ArgNames({"match", "unbroken", "chars"})
    ->ArgsProduct({{0, 1}, {0, 1}, {10000, 100000, 1000000}})
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
