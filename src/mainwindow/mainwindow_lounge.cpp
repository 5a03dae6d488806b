// The lounge page, the chat inputs and the page switching.
#include "mainwindow/mainwindow.h"

#include "records/data_files.h"

void MainWindow::PagePanel1_Change() {}
void MainWindow::PagePanel1_MouseEnter() {}
bool MainWindow::EditField2_MouseDown(int, int) { return false; }
bool MainWindow::EditField2_KeyDown(const QString &) { return false; }
void MainWindow::PushButton1_Action() {}
void MainWindow::Canvas2_Paint(QPainter &) {}
bool MainWindow::MemberListBox1_CellBackgroundPaint(QPainter &, const QRect &, int, int) { return false; }
bool MainWindow::MemberListBox1_CellTextPaint(QPainter &, const QRect &, int, int, int, int) { return false; }
// A heading click never sorts the list.
bool MainWindow::MemberListBox1_HeaderPressed(int) { return true; }
void MainWindow::Canvas3_Paint(QPainter &) {}
void MainWindow::PushButton2_Action() {}
void MainWindow::PushButton3_Action() {}
bool MainWindow::EditField3_MouseDown(int, int) { return false; }
bool MainWindow::EditField3_KeyDown(const QString &) { return false; }
void MainWindow::PushButton4_Action() {}
bool MainWindow::ReversiListBox1_CellBackgroundPaint(QPainter &, const QRect &, int, int) { return false; }
bool MainWindow::ReversiListBox1_CellTextPaint(QPainter &, const QRect &, int, int, int, int) { return false; }
void MainWindow::ReversiListBox1_DoubleClick() {}
bool MainWindow::ReversiListBox1_HeaderPressed(int) { return true; }
void MainWindow::ReversiListBox1_Change() {}
void MainWindow::BevelButton1_Action() {}
void MainWindow::PopupMenu1_Change() {}
void MainWindow::BevelButton2_Action() {}
bool MainWindow::SeisekiListBox1_CellBackgroundPaint(QPainter &, const QRect &, int, int) { return false; }
void MainWindow::PushButton5_Action() {}
void MainWindow::BevelButton3_Action() {}
void MainWindow::BevelButton4_Action() {}
bool MainWindow::LankingListBox1_CellBackgroundPaint(QPainter &, const QRect &, int, int) { return false; }
void MainWindow::PushButton6_Action() {}
void MainWindow::BevelButton5_Action() {}
bool MainWindow::LoungeInfoCanvas1_MouseDown(int, int) { return false; }
void MainWindow::PushButton8_Action() { records::DataFiles().MP_KifuFolderOpen(); }
void MainWindow::BevelButton7_Action() {}
void MainWindow::BevelButton8_Action() {}
void MainWindow::Timer1_Action() {}
void MainWindow::Timer2_Action() {}
void MainWindow::MP_TOWP_DD_CT(const QString &) {}
qint32 MainWindow::MP_RandomTaisen() { return -1; }
void MainWindow::MP_Taisenmachi() {}
