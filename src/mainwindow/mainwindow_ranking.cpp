// The ranking service: the ranking list, special boards, registration and ID recovery.
#include "mainwindow/mainwindow.h"

void MainWindow::bindRankingConnection() {}

void MainWindow::PushButton7_Action() {}
void MainWindow::PushButton9_Action() {}
void MainWindow::PushButton10_Action() {}
void MainWindow::PushButton11_Action() {}
void MainWindow::LankingSocket1_BanmenListLoad(const QString &) {}
void MainWindow::LankingSocket1_BanmenToroku(const QString &) {}
void MainWindow::LankingSocket1_IDfukki(const QString &) {}
void MainWindow::LankingSocket1_IDToroku(const QString &) {}
void MainWindow::LankingSocket1_LankingReload(const QString &) {}
void MainWindow::LankingRQTimer1_Action() {}
void MainWindow::LankingListGetTimer1_Action() {}
void MainWindow::myThread1_Run() {}
void MainWindow::MP_SpecialBoard(const QString &, bool) {}
void MainWindow::MP_Lanking(const QString &) {}
