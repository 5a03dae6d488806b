// The computer account and the computer player's search thread.
//
// A move of the computer is searched on a worker thread (CPUThread1) on a
// copy of p_ReversiCPU taken on the GUI thread, which takes over the
// player's search memory instead of copying it (it can hold millions of
// entries); the window's own player is never touched off the GUI thread.
// When the window plays the chosen cell, the player takes back from the copy
// what a level keeps for the next move (the active weight table and the
// search memory); a stale or killed run gives nothing back. The worker reads two atomic flags only:
// the thread's stop flag (set by kill, at the end of a session) and the copy's
// own time-out flag. Everything the search has to say - log lines, arming and
// disarming the time-out timer, the chosen cell - goes back as queued calls
// through SearchRun::toGui, which drops them once the run is no longer the
// current one, so a killed or superseded search can never play a move.
#include "mainwindow/mainwindow.h"

#include "core/errors.h"
#include "core/global.h"
#include "core/play_state.h"
#include "core/seams.h"
#include "cpu/cpu_levels.h"
#include "cpu/opening_book.h"
#include "cpu/reversi_cpu.h"
#include "cpu/timeout_timer.h"
#include "game/reversi.h"
#include "game/reversicanvas.h"
#include "match/match_controller.h"
#include "records/text_util.h"

#include <QScrollBar>
#include <QTextCursor>
#include <QTimer>

#include <algorithm>
#include <limits>
#include <mutex>

namespace mainwindow {

namespace {

const QChar STX(2);

// The account every computer level is known under in the lounge.
struct CpuAccount {
    qint32 level;
    const char *id;
    const char16_t *name;
};

const CpuAccount kAccounts[] = {
    {0, "R_COM_LEVEL_00", u"COM LV.?"},
    {1, "R_COM_LEVEL_01", u"COM LV.1"},
    {2, "R_COM_LEVEL_02", u"COM LV.2"},
    {3, "R_COM_LEVEL_03", u"COM LV.3"},
    {4, "R_COM_LEVEL_04", u"COM LV.4"},
    {5, "R_COM_LEVEL_05", u"COM LV.5"},
    {6, "R_COM_LEVEL_06", u"COM LV.6"},
    {7, "R_COM_LEVEL_07", u"COM LV.7"},
    {8, "R_COM_LEVEL_08", u"COM LV.8"},
    {9, "R_COM_LEVEL_09", u"COM LV.9"},
    {10, "R_COM_LEVEL_10", u"COM LV.10"},
    {11, "R_COM_LEVEL_11", u"COM LV.11"},
    {12, "R_COM_LEVEL_12", u"COM LV.12"},
    {13, "R_COM_KESTRAVO", u"COM LV.ケストラヴォ"},
    {14, "R_COM_MURVELTA", u"COM LV.ムルヴェルタ"},
    {15, "R_COM_PALDUR00", u"COM LV.パルドゥル"},
    {16, "R_COM_QUENTIR0", u"COM LV.クエンティル"},
    {17, "R_COM_VOSSIMER", u"COM LV.ヴォッシメル"},
    {18, "R_COM_BRANDELO", u"COM LV.ブランデロ"},
    {19, "R_COM_FALKIR00", u"COM LV.ファルキル"},
    {20, "R_COM_ZEMOR000", u"COM LV.ゼモール"},
    {21, "R_COM_TALVEN00", u"COM LV.タルヴェン"},
    {22, "R_COM_ORION000", u"COM LV.オリオン"},
    {23, "R_COM_SPICA000", u"COM LV.スピカ"},
    {24, "R_COM_ALDEBARA", u"COM LV.アルデバラン"},
    {25, "R_COM_CASSIOPE", u"COM LV.カシオペヤ"},
    {26, "R_COM_SIRIUS00", u"COM LV.シリウス"},
    {27, "R_COM_DENEB000", u"COM LV.デネブ"},
    {28, "R_COM_POLLUX00", u"COM LV.ポルックス"},
    {29, "R_COM_ANDROMED", u"COM LV.アンドロメダ"},
    {30, "R_COM_ANDROMED", u"COM LV.アンドロメダ"},
    {31, "R_COM_CANOPUS0", u"COM LV.カノープス"},
    {32, "R_COM_RIGEL000", u"COM LV.リゲル"},
    {1000, "R_COM_LV_JOKER", u"JOKER"},
};

const CpuAccount *accountOf(qint32 level)
{
    for (const CpuAccount &a : kAccounts)
        if (a.level == level)
            return &a;
    return nullptr;
}

// Decimal text read the lenient way: leading blanks, a sign, digits; 0 when
// there are none. Clamped to 32 bits so an absurd number stays absurd (and
// is refused) instead of wrapping into a valid level.
qint32 leadingValue(const QString &text)
{
    const qint64 v = records::readNumber(text);
    return static_cast<qint32>(
        std::clamp<qint64>(v, std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max()));
}

} // namespace

// What one search owns: its own computer player (a copy of the window's,
// holding the window's search memory, which is handed over rather than
// copied), and whether its timed solve is armed. The GUI thread's time-out
// tick sets the copy's flag only while armed, under the lock, so a tick that
// arrives after the solve disarmed can never leave the flag set behind the
// level's back.
struct MainWindow::SearchJob {
    explicit SearchJob(cpu::ReversiCPU &owner) { cpu::lendForSearch(owner, player); }
    cpu::ReversiCPU player;
    std::mutex lock;
    bool armed = false;
    cpu::search::CPUTimeoutTimer counter;

    void setArmed(bool on)
    {
        std::lock_guard guard(lock);
        armed = on;
    }
    // Sets the copy's time-out flag if the solve is still armed.
    void timeOut()
    {
        std::lock_guard guard(lock);
        if (armed)
            player.p_TimeOutCheck = true;
    }
};

// The last step of the open event: the computer player in p_ReversiCPU, set
// to the standard start position and initialised.
void MainWindow::createComputerPlayer()
{
    p_ReversiCPU = std::make_shared<cpu::ReversiCPU>();
    p_ReversiCPU->p_8x8kaitenNasi = true;
    p_ReversiCPU->MP_AllInitialize();
}

// A reset makes any search of the old position void: it is stopped and
// whatever it already queued (even a finished run's cell) is dropped.
void MainWindow::resetComputerPlayer()
{
    if (m_CPUThread1)
        m_CPUThread1->kill();
    disarmSearchTimeout(nullptr);
    if (p_ReversiCPU)
        p_ReversiCPU->MP_AllInitialize();
}

// Starts the search thread; a start while a search still runs is ignored.
void MainWindow::CPUTimer_Action()
{
    if (m_CPUThread1->isRunning())
        return;
    CPUThread1_Run();
}

void MainWindow::CPUThread1_Run()
{
    if (!session().p_CPUCheck || !p_ReversiCPU || !p_Reversi)
        return;
    qint32 level = session().p_CPULevel;
    if (level == 1000)
        level = MP_CPULevel(p_AiteRate); // for this move only
    const int colour = p_Reversi->p_JibunPiece;
    const int turn = p_Reversi->p_TurnCount;

    auto job = std::make_shared<SearchJob>(*p_ReversiCPU);
    MainWindow *window = this;
    m_CPUThread1->start([window, job, colour, level, turn](const mainwindow::SearchRun &run) {
        cpu::CpuLevelHooks hooks;
        hooks.stop = &run.stopFlag();
        hooks.log = [window, run](const std::string &line) {
            const QString text = QString::fromStdString(line);
            run.toGui([window, text] { window->MP_LogPrint(text); });
        };
        hooks.armTimeout = [window, run, job](cpu::ReversiCPU &, int limit) {
            job->setArmed(true);
            const quint64 generation = run.generation();
            run.toGui([window, job, generation, limit] { window->armSearchTimeout(job, generation, limit); });
        };
        hooks.stopTimeout = [window, run, job] {
            job->setArmed(false);
            run.toGui([window, job] { window->disarmSearchTimeout(job.get()); });
        };
        int cell = 0;
        try {
            cpu::CpuMover mover(job->player, hooks);
            cell = mover.MP_CPU(colour, level);
        } catch (const cpu::search::SearchStopped &) {
            return; // the session that asked is gone
        }
        run.toGui([window, job, cell, turn, colour] { window->playSearchResult(cell, turn, colour, job.get()); });
    });
}

// The chosen cell, on the GUI thread: played as a click is, but only while
// the game that asked for it is still waiting for this very move. Only then
// does the player take over what the search's copy leaves for the next move.
void MainWindow::playSearchResult(int cell, int turn, int piece, SearchJob *job)
{
    if (cell <= 0 || cell > 99)
        return;
    if (!session().p_CPUCheck || session().p_GamePlayCheck != core::PlayState::Playing || !p_Reversi ||
        !p_Reversi->p_StartCheck)
        return;
    if (p_Reversi->p_TurnCount != turn || p_Reversi->p_JibunPiece != piece)
        return;
    const int toMove = (p_Reversi->p_TurnCount % 2 > 0) ? 1 : 2;
    if (toMove != piece)
        return;
    // Before the move is played: a game end it causes resets the player,
    // and that reset must stand.
    if (job && p_ReversiCPU)
        carryBackSearchState(*job);
    reversiCanvas1(cell)->MP_Action(false);
}

// A level leaves its active weight table and its search memory to the next
// move (levels that keep the table, and searches that look up what earlier
// ones stored). The memory is handed back, not copied; the job is done with
// it. A run whose cell is dropped keeps the memory it took: the next search
// then starts from an empty one, as after a reset.
void MainWindow::carryBackSearchState(SearchJob &job) { cpu::takeBackFromSearch(*p_ReversiCPU, job.player); }

void MainWindow::armSearchTimeout(const std::shared_ptr<SearchJob> &job, quint64 generation, int limit)
{
    if (!m_CPUTimeoutTimer) {
        m_CPUTimeoutTimer = new QTimer(this);
        m_CPUTimeoutTimer->setObjectName(QStringLiteral("CPUTimeoutTimer"));
        m_CPUTimeoutTimer->setInterval(1000);
        connect(m_CPUTimeoutTimer, &QTimer::timeout, this,
                [this] { core::errors::guard([this] { CPUTimeoutTimer_Action(); }); });
    }
    // The solve may already be over by the time this call arrives.
    {
        std::lock_guard guard(job->lock);
        if (!job->armed)
            return;
    }
    m_timeoutJob = job;
    m_timeoutGeneration = generation;
    job->counter = cpu::search::CPUTimeoutTimer{};
    job->counter.arm(nullptr, limit);
    m_CPUTimeoutTimer->start();
}

// Stops the time-out timer of that search (nullptr: of any search).
void MainWindow::disarmSearchTimeout(const SearchJob *job)
{
    if (!m_timeoutJob || (job && m_timeoutJob.get() != job))
        return;
    m_timeoutJob.reset();
    if (m_CPUTimeoutTimer)
        m_CPUTimeoutTimer->stop();
}

void MainWindow::CPUTimeoutTimer_Action()
{
    // A search that was killed or superseded has nothing left to time out.
    if (!m_timeoutJob || m_timeoutGeneration != m_CPUThread1->generation()) {
        disarmSearchTimeout(nullptr);
        return;
    }
    if (!m_timeoutJob->counter.Event_Action()) {
        m_timeoutJob->timeOut();
        disarmSearchTimeout(nullptr);
    }
}

void MainWindow::MP_LogPrint(const QString &text)
{
    // Appended at the end whatever the reader has selected; CR LF makes one
    // line break, so the first line of an empty area follows an empty line.
    QTextCursor end(m_EditField4->document());
    end.movePosition(QTextCursor::End);
    // In the default colour, whatever colour the last chat line had.
    end.insertText(QStringLiteral("\r\n") + text, QTextCharFormat());
    m_EditField4->moveCursor(QTextCursor::End);
    m_EditField4->ensureCursorVisible();
}

// Every five seconds in computer mode: an idle account in the lounge opens
// its room again, first drawing a new level when it plays random levels.
void MainWindow::CPUTaikiTimer_Action()
{
    if (!loungeConnected() || session().p_GamePlayCheck != core::PlayState::InLounge)
        return;
    if (p_CPURandamCheck)
        MP_CPUrandam();
    m_BevelButton1->setValue(true);
    MP_Taisenmachi();
}

void MainWindow::MP_CPUchangeID(qint32 level)
{
    core::Preference &pref = core::myGlobal::Pref();
    if (pref.CPUID.isEmpty())
        pref.CPUID = pref.AppID;
    if (level == -1)
        pref.AppID = pref.CPUID;
    else if (const CpuAccount *a = accountOf(level))
        pref.AppID = QString::fromLatin1(a->id);
    else
        pref.AppID = QStringLiteral("R_COM_LEVEL_") + QString::number(level);
}

void MainWindow::MP_CPUchangeName(qint32 level)
{
    core::Preference &pref = core::myGlobal::Pref();
    if (level == -1)
        pref.UserName = pref.KiokuUserName;
    else if (!computerName_.isEmpty())
        pref.UserName = computerName_;
    else if (const CpuAccount *a = accountOf(level))
        pref.UserName = QString::fromUtf16(a->name);
}

void MainWindow::MP_CPU(const QString &command, bool on)
{
    core::Preference &pref = core::myGlobal::Pref();
    if (on) {
        QString levelText = command.mid(8);
        levelText.remove(QLatin1Char('r'), Qt::CaseInsensitive);
        const qint32 level = leadingValue(levelText);
        // A level no strategy plays would leave an account in the lounge
        // that accepts matches and never moves.
        if (!cpu::isSettableCpuLevel(level)) {
            core::myGlobal::MG_MsgPrint(QStringLiteral("CPUレベル %1 は設定できません").arg(level),
                                        QStringLiteral("0から32まで、または1000を指定してください"));
            return;
        }
        match_->computerOn(level);
        p_CPURandamCheck = command.endsWith(QLatin1Char('r'), Qt::CaseInsensitive);
        MP_CPUchangeID(level);
        MP_CPUchangeName(level);
        m_EditField1->setPlainText(QStringLiteral("CPU Set Level = ") + QString::number(session().p_CPULevel) +
                                   (p_CPURandamCheck ? QStringLiteral(" Random") : QString()));
        m_EditField2->clear();
        if ((session().p_CPULevel >= 10 || session().p_CPULevel == 0) && !cpu::book::g_JosekiCheck())
            cpu::book::MG_JosekiYomikomi();
        m_CPUTaikiTimer->setMode(controls::TimerMode::Multiple);
        if (pref.CPUTrueID.isEmpty())
            pref.CPUTrueID = pref.TrueID;
        pref.TrueID = QStringLiteral("CPU");
    } else {
        match_->computerOff();
        p_CPURandamCheck = false;
        MP_CPUchangeID(-1);
        MP_CPUchangeName(-1);
        m_EditField1->setPlainText(QStringLiteral("CPU Stop"));
        m_EditField2->clear();
        m_CPUTaikiTimer->setMode(controls::TimerMode::Off);
        if (!pref.CPUTrueID.isEmpty())
            pref.TrueID = pref.CPUTrueID;
    }
    match_->useHandle(pref.UserName);
    m_TOWPSocket1->p_MemberName = session().p_HandleName;
    m_TOWPSocket1->MP_MCRN(pref.UserName + STX + pref.UserColor + STX + pref.TrueID + STX + pref.AppID);
}

// A new level by the random-level odds, switched to at once.
void MainWindow::MP_CPUrandam()
{
    const std::unique_ptr<core::seams::Random> tests = core::seams::makeRandom();
    const std::unique_ptr<core::seams::Random> levels = core::seams::makeRandom();
    struct Step {
        int testHi;
        int levelLo, levelHi;
    };
    static constexpr Step kSteps[] = {{5, 22, 32},  {30, 13, 15},  {50, 17, 17},  {50, 16, 16},
                                      {80, 21, 21}, {100, 19, 19}, {150, 18, 18}, {200, 20, 20}};
    int level = -1;
    for (const Step &s : kSteps) {
        if (tests->inRange(0, s.testHi) == 1) {
            level = s.levelLo == s.levelHi ? s.levelLo : levels->inRange(s.levelLo, s.levelHi);
            break;
        }
    }
    if (level < 0)
        level = levels->inRange(0, 10);
    MP_CPU(QStringLiteral("/autocpu") + QString::number(level) + QStringLiteral("r"), true);
}

// The level that plays an opponent of that rating.
qint32 MainWindow::MP_CPULevel(qint32 rating)
{
    struct Band {
        qint32 below;
        qint32 level;
    };
    // 1720 to 1780 is split at 1735 and 1750 into levels 16, 7 and 31.
    static constexpr Band kBands[] = {
        {1000, 1},  {1200, 2},  {1300, 3},  {1350, 4},  {1380, 22}, {1420, 5},  {1500, 24},
        {1530, 23}, {1560, 13}, {1600, 25}, {1630, 6},  {1660, 17}, {1690, 21}, {1720, 28},
        {1735, 16}, {1750, 7},  {1780, 31}, {1800, 8},  {1820, 9},  {1840, 14}, {1860, 20},
        {1880, 10}, {1900, 19}, {1920, 18}, {1950, 15}, {2000, 26}, {2050, 29}, {2100, 27},
    };
    for (const Band &b : kBands)
        if (rating < b.below)
            return b.level;
    return 29;
}

// The opponent's rating from its name: "[1234]name" gives 1234, "[New]" or
// "[]" or an unknown member 1500. Read byte by byte as the names travel.
void MainWindow::MP_AiteRate(const QString &memberId)
{
    QString name;
    for (int row = 0; row < p_Member.rowCount(); ++row) {
        if (p_Member.cell(row, 0) == memberId) {
            name = p_Member.cell(row, 1);
            break;
        }
    }
    QByteArray bytes = name.toUtf8().mid(1);
    const qsizetype close = bytes.indexOf(']');
    if (close >= 0)
        bytes.truncate(close);
    // Latin-1 keeps one character per byte, so a broken multi-byte start
    // reads as no number, as it would byte-wise.
    QString text = QString::fromLatin1(bytes);
    text.remove(QStringLiteral("New"), Qt::CaseInsensitive);
    p_AiteRate = text.isEmpty() ? 1500 : leadingValue(text);
}

} // namespace mainwindow
