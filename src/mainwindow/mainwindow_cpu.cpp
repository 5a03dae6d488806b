// The computer account and the computer player's search thread.
#include "mainwindow/mainwindow.h"

#include "cpu/reversi_cpu.h"

// The last step of the open event: the computer player in p_ReversiCPU, set
// to the standard start position and initialised.
void MainWindow::createComputerPlayer()
{
    p_ReversiCPU = std::make_shared<cpu::ReversiCPU>();
    p_ReversiCPU->p_8x8kaitenNasi = true;
    p_ReversiCPU->MP_AllInitialize();
}

void MainWindow::resetComputerPlayer()
{
    if (p_ReversiCPU)
        p_ReversiCPU->MP_AllInitialize();
}

// Starts the search thread; its start runs CPUThread1_Run.
void MainWindow::CPUTimer_Action() { CPUThread1_Run(); }

void MainWindow::CPUThread1_Run() {}
void MainWindow::CPUTaikiTimer_Action() {}
void MainWindow::MP_CPUchangeID(qint32) {}
void MainWindow::MP_CPU(const QString &, bool) {}
void MainWindow::MP_CPUchangeName(qint32) {}
void MainWindow::MP_CPUrandam() {}
qint32 MainWindow::MP_CPULevel(qint32) { return 0; }
void MainWindow::MP_AiteRate(const QString &) {}
