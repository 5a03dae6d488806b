// The lounge page, the chat inputs and the page switching.
#include "mainwindow/mainwindow.h"

#include "core/seams.h"
#include "game/reversi.h"
#include "match/match_controller.h"
#include "match/room_list.h"
#include "records/data_files.h"

#include <QGuiApplication>
#include <QPainter>

namespace {

bool shiftHeld() { return QGuiApplication::queryKeyboardModifiers() & Qt::ShiftModifier; }

QList<match::RoomRow> roomRows(const mw::ListBox &list)
{
    QList<match::RoomRow> out;
    for (int r = 0; r < list.rowCount(); ++r) {
        match::RoomRow row;
        for (int c = 0; c < static_cast<int>(row.size()); ++c)
            row[static_cast<size_t>(c)] = list.cell(r, c);
        out << row;
    }
    return out;
}

void showCaution(QWidget *parent, const QString &message)
{
    seams::Box box;
    box.icon = seams::BoxIcon::Caution;
    box.message = message;
    seams::presenter().show(parent, box);
}

} // namespace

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
bool MainWindow::EditField3_MouseDown(int, int) { return false; }
bool MainWindow::EditField3_KeyDown(const QString &) { return false; }
void MainWindow::PushButton4_Action() {}
void MainWindow::BevelButton2_Action() {}
bool MainWindow::SeisekiListBox1_CellBackgroundPaint(QPainter &, const QRect &, int, int) { return false; }
void MainWindow::PushButton5_Action() {}
void MainWindow::BevelButton3_Action() {}
bool MainWindow::LankingListBox1_CellBackgroundPaint(QPainter &, const QRect &, int, int) { return false; }
void MainWindow::PushButton6_Action() {}
void MainWindow::BevelButton5_Action() { MP_LoginLogout(); }
bool MainWindow::LoungeInfoCanvas1_MouseDown(int, int) { return false; }
void MainWindow::PushButton8_Action() { records::DataFiles().MP_KifuFolderOpen(); }
void MainWindow::BevelButton8_Action() {}
void MainWindow::Timer1_Action() {}
// The log-in toggle is taken again 5 s after each press.
void MainWindow::Timer2_Action() { m_BevelButton5->setEnabled(true); }
void MainWindow::MP_TOWP_DD_CT(const QString &) {}

// ------------------------------------------------------------------ page switching

// The board canvas lives on the game page, so the panel shows and hides it
// with its page.
void MainWindow::PagePanel1_Change()
{
    if (m_PagePanel1->value() == 0) {
        m_PushButton2->setEnabled(true);
        m_EditField3->clear();
    }
}

// The two "切替" buttons move between lounge and board only while a match
// or a watched game is on.
void MainWindow::PushButton2_Action()
{
    if (p_GamePlayCheck != 2 && p_GamePlayCheck != 3)
        return;
    m_PagePanel1->setValue(0);
    MP_Sound(10);
}

void MainWindow::PushButton3_Action()
{
    if (p_GamePlayCheck != 2 && p_GamePlayCheck != 3)
        return;
    m_PagePanel1->setValue(1);
    MP_Sound(10);
    update();
}

// ------------------------------------------------------------------ room list

// Rebuilt whole from the member table after every member list; no
// selection survives it.
void MainWindow::rebuildRoomList()
{
    const QStringList names = p_Reversi ? p_Reversi->p_ReversiGameIDList.mid(0, 50) : QStringList();
    const match::RoomList list = match::buildRoomList(p_Member.rows(), names, p_GamePlayCheck);
    m_ReversiListBox1->deleteAllRows();
    for (const match::RoomRow &row : list.rows) {
        m_ReversiListBox1->addRow(QStringList(row.begin(), row.end()));
        // The name in the member's own colour.
        if (QTreeWidgetItem *item = m_ReversiListBox1->topLevelItem(m_ReversiListBox1->rowCount() - 1))
            item->setForeground(0, match::nameColour(row[4]));
    }
    if (list.playAnyone)
        m_BevelButton7->setEnabled(*list.playAnyone);
}

bool MainWindow::ReversiListBox1_CellBackgroundPaint(QPainter &g, const QRect &cell, int row, int)
{
    if (row < 0 || row >= m_ReversiListBox1->rowCount())
        return false;
    g.fillRect(cell, match::rowBackground(m_ReversiListBox1->cell(row, 3)));
    g.setPen(match::rowSeparator());
    g.drawLine(cell.left(), cell.bottom(), cell.right() + 1, cell.bottom());
    // The platform still draws its highlight over the selected row.
    return false;
}

// The name's colour is the row's own foreground, set when the row is made.
bool MainWindow::ReversiListBox1_CellTextPaint(QPainter &, const QRect &, int, int, int, int) { return false; }

void MainWindow::ReversiListBox1_DoubleClick() { reversiClick(); }

// A heading click never sorts the list.
bool MainWindow::ReversiListBox1_HeaderPressed(int) { return true; }

void MainWindow::ReversiListBox1_Change()
{
    const QString caption = match::roomButtonCaption(roomRows(*m_ReversiListBox1), m_ReversiListBox1->listIndex(),
                                                     p_GamePlayCheck);
    if (!caption.isEmpty())
        m_BevelButton1->setText(caption);
}

// Acts on the selected room: a challenge, a watch request or a refusal.
void MainWindow::reversiClick()
{
    const QList<match::RoomRow> rows = roomRows(*m_ReversiListBox1);
    const int selected = m_ReversiListBox1->listIndex();
    match_->reversiClick(selected >= 0 && selected < rows.size() ? &rows[selected] : nullptr);
}

void MainWindow::BevelButton1_Action() { MP_Taisenmachi(); }

void MainWindow::MP_Taisenmachi()
{
    const QList<match::RoomRow> rows = roomRows(*m_ReversiListBox1);
    const int selected = m_ReversiListBox1->listIndex();
    match_->taisenmachi(selected >= 0 && selected < rows.size() ? &rows[selected] : nullptr, shiftHeld());
}

// The board choice moves an open room to the chosen board.
void MainWindow::PopupMenu1_Change()
{
    if (m_PopupMenu1->currentText() == QStringLiteral("-")) {
        m_PopupMenu1->setListIndex(0);
        return;
    }
    if (!m_BevelButton1->Value() || !p_Reversi)
        return;
    const int board = p_Reversi->boardNumber(m_PopupMenu1->currentText());
    if (board > 0)
        p_SelectGame = board;
    MP_PropertyChange(shiftHeld());
}

void MainWindow::BevelButton4_Action()
{
    if (m_ReversiListBox1->listIndex() < 0) {
        showCaution(this, QStringLiteral("対戦中の相手をリストで選択してください"));
        return;
    }
    reversiClick();
}

void MainWindow::BevelButton7_Action()
{
    const int row = MP_RandomTaisen();
    if (row < 0)
        return;
    m_ReversiListBox1->setListIndex(row);
    if (m_ReversiListBox1->listIndex() >= 0)
        reversiClick();
}

qint32 MainWindow::MP_RandomTaisen()
{
    auto random = seams::makeRandom();
    return match::randomWaitingRoom(p_Member.rows(), roomRows(*m_ReversiListBox1),
                                    [&](int lo, int hi) { return random->inRange(lo, hi); });
}
