// The lounge page: page switching, the painted banner, heading and list
// colours, the room list, and the lounge page's buttons.
#include "mainwindow/mainwindow.h"

#include "core/play_state.h"
#include "core/seams.h"
#include "game/reversi.h"
#include "lounge/chat_text.h"
#include "lounge/lounge_paint.h"
#include "match/match_controller.h"
#include "match/room_list.h"
#include "records/data_files.h"

#include <QGuiApplication>
#include <QPainter>

namespace mainwindow {

namespace {

bool shiftHeld() { return QGuiApplication::queryKeyboardModifiers() & Qt::ShiftModifier; }

QList<match::RoomRow> roomRows(const controls::ListBox &list)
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
    core::seams::Box box;
    box.icon = core::seams::BoxIcon::Caution;
    box.message = message;
    core::seams::presenter().show(parent, box);
}

} // namespace

// The log-in toggle is taken again 5 s after each press.
void MainWindow::Timer2_Action() { m_BevelButton5->setEnabled(true); }
void MainWindow::BevelButton5_Action() { MP_LoginLogout(); }
void MainWindow::PushButton8_Action() { records::DataFiles().MP_KifuFolderOpen(); }
void MainWindow::BevelButton8_Action() { m_EditField1->clear(); }

// ------------------------------------------------------------------ page switching

// The board canvas lives on the game page, so the panel shows and hides it
// with its page.
void MainWindow::PagePanel1_Change()
{
    if (m_PagePanel1->value() == 0) {
        m_PushButton2->setEnabled(true);
        m_EditField3->clear();
    }
    // A request left running on the registration pages never locks their buttons.
    if (m_PushButton10)
        m_PushButton10->setEnabled(true);
    if (m_PushButton11)
        m_PushButton11->setEnabled(true);
    updateNewsTimer();
}

void MainWindow::PagePanel1_MouseEnter()
{
    const int page = m_PagePanel1->value();
    if (page == 4 || page == 5)
        update();
}

// Each page button by its row of the page-button table; the two "切替"
// buttons act only while a match or a watched game is on.
void MainWindow::switchPage(const QString &button)
{
    const lounge::PageButton *rule = lounge::pageButton(button);
    if (!rule)
        return;
    if (rule->onlyDuringMatch && session().p_GamePlayCheck != core::PlayState::Playing &&
        session().p_GamePlayCheck != core::PlayState::Spectating)
        return;
    m_PagePanel1->setValue(rule->page);
    if (rule->sound >= 0)
        MP_Sound(rule->sound);
    if (rule->redraw == lounge::Redraw::Window)
        update();
    else if (rule->redraw == lounge::Redraw::PagePanel)
        m_PagePanel1->update();
}

void MainWindow::PushButton2_Action() { switchPage(QStringLiteral("PushButton2")); }
void MainWindow::PushButton3_Action() { switchPage(QStringLiteral("PushButton3")); }
void MainWindow::BevelButton2_Action() { switchPage(QStringLiteral("BevelButton2")); }
void MainWindow::BevelButton3_Action() { switchPage(QStringLiteral("BevelButton3")); }
void MainWindow::PushButton5_Action() { switchPage(QStringLiteral("PushButton5")); }
void MainWindow::PushButton6_Action() { switchPage(QStringLiteral("PushButton6")); }

// ------------------------------------------------------------------ painting

void MainWindow::Canvas2_Paint(QPainter &g) { lounge::paintTitleBanner(g, m_Canvas2->size()); }
void MainWindow::Canvas3_Paint(QPainter &g) { lounge::paintLoungeHeading(g, m_Canvas3->size()); }

// The row's colour tells the member's play state; the list still draws the
// text and the selection over it.
bool MainWindow::MemberListBox1_CellBackgroundPaint(QPainter &g, const QRect &cell, int row, int)
{
    const int rows = m_MemberListBox1->rowCount();
    if (row < 0 || row >= rows)
        return false;
    lounge::paintMemberRow(g, cell, rows, row, m_MemberListBox1->cell(row, 3));
    return false;
}

// The name in the member's own colour; the list draws it in the pen set here.
bool MainWindow::MemberListBox1_CellTextPaint(QPainter &g, const QRect &, int row, int column, int, int)
{
    if (column != 0 || row < 0 || row >= m_MemberListBox1->rowCount())
        return false;
    g.setPen(lounge::colourFromText(m_MemberListBox1->cell(row, 2)));
    return false;
}

// A heading click never sorts the list.
bool MainWindow::MemberListBox1_HeaderPressed(int) { return true; }

bool MainWindow::SeisekiListBox1_CellBackgroundPaint(QPainter &g, const QRect &cell, int row, int)
{
    if (const std::optional<QColor> fill = lounge::stripeFill(row))
        g.fillRect(cell, *fill);
    return false;
}

bool MainWindow::LankingListBox1_CellBackgroundPaint(QPainter &g, const QRect &cell, int row, int)
{
    if (const std::optional<QColor> fill = lounge::stripeFill(row))
        g.fillRect(cell, *fill);
    return false;
}

// ------------------------------------------------------------------ room list

// Rebuilt whole from the member table after every member list; no
// selection survives it.
void MainWindow::rebuildRoomList()
{
    const QStringList names = p_Reversi ? p_Reversi->p_ReversiGameIDList.mid(0, 50) : QStringList();
    const match::RoomList list = match::buildRoomList(p_Member.rows(), names, session().p_GamePlayCheck);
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
                                                     session().p_GamePlayCheck);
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
        match_->roomBoardChosen(board);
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
    auto random = core::seams::makeRandom();
    return match::randomWaitingRoom(p_Member.rows(), roomRows(*m_ReversiListBox1),
                                    [&](int lo, int hi) { return random->inRange(lo, hi); });
}

} // namespace mainwindow
