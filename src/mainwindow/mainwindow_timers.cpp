// The window's non-visual members in the form's creation order: twenty
// timers, the ranking connection, the contextual edit menu and the two
// threads, interleaved with the four controls that lie outside the page
// panel. Only Timer1 runs from creation; every other timer waits for the
// operation that starts it.
#include "mainwindow/mainwindow.h"

#include "core/errors.h"

namespace mainwindow {

controls::WindowTimer *MainWindow::makeTimer(const QString &name, int mode, int period, void (MainWindow::*handler)(),
                                             controls::WindowTimer *made)
{
    auto *t = made ? made : new controls::WindowTimer(this);
    registerMember(t, name, mainwindow::NonVisual, QRect(), mainwindow::LockNone, -1);
    // Mode before period, as the form sets them; a timer made running starts at once.
    t->setPeriod(period);
    t->setMode(mode);
    if (handler)
        connect(t, &controls::WindowTimer::Action, this,
                [this, handler] { core::errors::guard([&] { (this->*handler)(); }); });
    return t;
}

void MainWindow::createMembers()
{
    m_TurnSkipTimer = makeTimer(QStringLiteral("TurnSkipTimer"), controls::TimerMode::Off, 50,
                                &MainWindow::TurnSkipTimer_Action);
    m_NextTurnTimer = makeTimer(QStringLiteral("NextTurnTimer"), controls::TimerMode::Off, 50,
                                &MainWindow::NextTurnTimer_Action);

    // Below the page panel, out of sight: the product name.
    m_PopupMenu2 = makeWidget<controls::PopupMenu>(QStringLiteral("PopupMenu2"), mainwindow::OnWindow,
                                                   QRect(44, 549, 166, 20), mainwindow::LockNone, 4);
    m_PopupMenu2->setFont(controls::osakaFont(12));
    m_PopupMenu2->addRow(QStringLiteral("クェルヴァー"));
    m_PopupMenu2->setListIndex(0);
    m_PopupMenu2->setVisible(false);

    m_ReplayTimer1 = new mainwindow::ReplayQueueTimer(this);
    registerMember(m_ReplayTimer1, QStringLiteral("ReplayTimer1"), mainwindow::NonVisual, QRect(), mainwindow::LockNone,
                   -1);
    m_ReplayTimer1->setPeriod(500);
    connect(m_ReplayTimer1, &controls::WindowTimer::Action, this,
            [this] { core::errors::guard([this] { ReplayTimer1_Action(); }); });

    m_LankingSocket1 = new mainwindow::RankingConnection(this);
    registerMember(m_LankingSocket1, QStringLiteral("LankingSocket1"), mainwindow::NonVisual, QRect(),
                   mainwindow::LockNone, -1);
    bindRankingConnection();

    m_LankingRQTimer1 = new mainwindow::RankingEndpointTimer(this);
    makeTimer(QStringLiteral("LankingRQTimer1"), controls::TimerMode::Off, 0, &MainWindow::LankingRQTimer1_Action,
              m_LankingRQTimer1);
    m_LankingListGetTimer1 = makeTimer(QStringLiteral("LankingListGetTimer1"), controls::TimerMode::Off, 5000,
                                       &MainWindow::LankingListGetTimer1_Action);
    m_Timer1 = makeTimer(QStringLiteral("Timer1"), controls::TimerMode::Multiple, 20, &MainWindow::Timer1_Action);
    m_Timer2 = makeTimer(QStringLiteral("Timer2"), controls::TimerMode::Off, 5000, &MainWindow::Timer2_Action);
    m_ResCheckTimer = makeTimer(QStringLiteral("ResCheckTimer"), controls::TimerMode::Off, 30000,
                                &MainWindow::ResCheckTimer_Action);
    m_GameEndCheckTimer = makeTimer(QStringLiteral("GameEndCheckTimer"), controls::TimerMode::Off, 8000,
                                    &MainWindow::GameEndCheckTimer_Action);
    m_Timer3 = makeTimer(QStringLiteral("Timer3"), controls::TimerMode::Off, 5000, &MainWindow::Timer3_Action);

    // The chat inputs' contextual edit menu; the system's own additions are not offered.
    m_EditCMenu1 = new mainwindow::EditMenu(this);
    registerMember(m_EditCMenu1, QStringLiteral("EditCMenu1"), mainwindow::NonVisual, QRect(), mainwindow::LockNone,
                   -1);

    m_BattleTurnResTimer = makeTimer(QStringLiteral("BattleTurnResTimer"), controls::TimerMode::Off, 5000,
                                     &MainWindow::BattleTurnResTimer_Action);
    // The turn clock's tick reaches its handler with the time-out flag and
    // the seconds left; its own class supplies them.
    m_TimeLimitTimer = new mainwindow::TurnClock(this);
    registerMember(m_TimeLimitTimer, QStringLiteral("TimeLimitTimer"), mainwindow::NonVisual, QRect(),
                   mainwindow::LockNone, -1);
    m_TimeLimitTimer->setPeriod(100);
    connect(m_TimeLimitTimer, &mainwindow::TurnClock::Action, this, [this](bool timedOut, int secondsLeft) {
        core::errors::guard([&] { TimeLimitTimer_Action(timedOut, secondsLeft); });
    });
    m_AitekakuninTimeOutTimer = makeTimer(QStringLiteral("AitekakuninTimeOutTimer"), controls::TimerMode::Off, 30000,
                                          &MainWindow::AitekakuninTimeOutTimer_Action);

    // Beyond the right edge, out of sight: the edit menu's scratch area.
    m_EditField5 = makeWidget<QPlainTextEdit>(QStringLiteral("EditField5"), mainwindow::OnWindow,
                                              QRect(541, 422, 80, 22), mainwindow::LockNone, 19);
    m_EditField5->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_EditField5->setTabChangesFocus(true);
    m_EditField5->setVisible(false);

    m_TurnKakuninTimer = makeTimer(QStringLiteral("TurnKakuninTimer"), controls::TimerMode::Off, 1000,
                                   &MainWindow::TurnKakuninTimer_Action);
    m_PingTimer = makeTimer(QStringLiteral("PingTimer"), controls::TimerMode::Off, 10000,
                            &MainWindow::PingTimer_Action);
    m_Timer4 = makeTimer(QStringLiteral("Timer4"), controls::TimerMode::Off, 5000, &MainWindow::Timer4_Action);
    m_TaskCashTimer1 = new mainwindow::PendingMoveTimer(this);
    registerMember(m_TaskCashTimer1, QStringLiteral("TaskCashTimer1"), mainwindow::NonVisual, QRect(),
                   mainwindow::LockNone, -1);
    m_TaskCashTimer1->setPeriod(1000);
    connect(m_TaskCashTimer1, &controls::WindowTimer::Action, this,
            [this] { core::errors::guard([this] { TaskCashTimer1_Action(); }); });
    m_CPUTimer = makeTimer(QStringLiteral("CPUTimer"), controls::TimerMode::Off, 1000, &MainWindow::CPUTimer_Action);
    m_CPUTaikiTimer = makeTimer(QStringLiteral("CPUTaikiTimer"), controls::TimerMode::Off, 5000,
                                &MainWindow::CPUTaikiTimer_Action);

    m_CPUThread1 = new mainwindow::CPUThread(this);
    registerMember(m_CPUThread1, QStringLiteral("CPUThread1"), mainwindow::NonVisual, QRect(), mainwindow::LockNone,
                   -1);

    m_TaisenTimeOutTimer = makeTimer(QStringLiteral("TaisenTimeOutTimer"), controls::TimerMode::Off, 60000,
                                     &MainWindow::TaisenTimeOutTimer_Action);

    m_myThread1 = new mainwindow::myThread(this);
    registerMember(m_myThread1, QStringLiteral("myThread1"), mainwindow::NonVisual, QRect(), mainwindow::LockNone, -1);
    m_myThread1->onRun = [this] { myThread1_Run(); };

    // Beyond the right edge: the ID-recovery request button the ranking replies re-enable.
    m_PushButton9 = makeButton(QStringLiteral("PushButton9"), mainwindow::OnWindow, QRect(534, 14, 80, 20),
                               mainwindow::LockNone, 20, QStringLiteral("ID復帰"), &MainWindow::PushButton9_Action);
    // Off view, so it must not be reachable by the keyboard either.
    m_PushButton9->setFocusPolicy(Qt::NoFocus);

    m_Separator1 = makeWidget<controls::Separator>(QStringLiteral("Separator1"), mainwindow::OnWindow,
                                                   QRect(-2, -2, 504, 4), mainwindow::LockNone, 7);
    m_Separator1->setVisible(false);
}

} // namespace mainwindow
