// The game page's board area and the handlers of the board and rules.
#include "mainwindow/mainwindow.h"

#include "core/errors.h"
#include "core/global.h"
#include "core/resources.h"
#include "game/reversi.h"
#include "match/match_controller.h"
#include "records/notation.h"
#include "records/results.h"
#include "view/piecepictures.h"

#include <QApplication>
#include <QIcon>
#include <QSignalBlocker>
#include <QStyle>

namespace mainwindow {

// The board area: the canvas the board picture is drawn into, the 100 cells
// over it (cell i at 15 + 34 × (i mod 10), 47 + 34 × (i div 10), 32 × 32,
// tab 4 + i) and the three holders of the message line, the side
// information and the end button. Made together, in this order, so each lies
// above the canvas and receives the mouse within its area.
void MainWindow::buildBoardArea()
{
    m_BackgroundCanvas = new mainwindow::BoardCanvas(this, parentFor(0));
    m_BackgroundCanvas->setGeometry(QRect(0, 0, 500, 400));
    registerMember(m_BackgroundCanvas, QStringLiteral("BackgroundCanvas"), 0, QRect(0, 0, 500, 400),
                   mainwindow::LockNone, 3);

    for (int i = 0; i < 100; ++i) {
        const QRect r(15 + 34 * (i % 10), 47 + 34 * (i / 10), 32, 32);
        auto *cell = new mainwindow::BoardCell(this, i, parentFor(0));
        cell->setGeometry(r);
        registerMember(cell, QStringLiteral("reversiCanvas1"), 0, r, mainwindow::LockNone, 4 + i, i);
        cells_[static_cast<std::size_t>(i)] = cell;
    }

    m_MassageCanvas1 = makeWidget<mainwindow::MessageHolder>(QStringLiteral("MassageCanvas1"), 0,
                                                             QRect(15, 13, 338, 22), mainwindow::LockNone, 104);
    m_InfoCanvas1 = makeWidget<mainwindow::InfoHolder>(QStringLiteral("InfoCanvas1"), 0, QRect(366, 91, 119, 240),
                                                       mainwindow::LockNone, 105);
    m_InfoCanvas1->setBackdrop(m_BackgroundCanvas);
    m_RStartButtonCanvas1 = new mainwindow::EndButtonHolder(this, parentFor(0));
    m_RStartButtonCanvas1->setGeometry(QRect(366, 347, 119, 42));
    registerMember(m_RStartButtonCanvas1, QStringLiteral("RStartButtonCanvas1"), 0, QRect(366, 347, 119, 42),
                   mainwindow::LockNone, 106);
    connect(m_RStartButtonCanvas1, &view::RStartButtonCanvas::MouseDown, this,
            [this](int x, int y) { core::errors::guard([&] { RStartButtonCanvas1_MouseDown(x, y); }); });
}

// The opponent-check button's picture "Info"; the platform's information
// icon while the picture is missing.
QIcon MainWindow::infoIcon() const
{
    if (const QPixmap *info = core::resources::Info())
        return QIcon(*info);
    return QApplication::style()->standardIcon(QStyle::SP_MessageBoxInformation);
}

// ---------------------------------------------------------------- open-event steps

// A new game model in p_Reversi, before anything that uses it.
void MainWindow::createGameModel() { p_Reversi = std::make_shared<game::reversi>(*this); }

// New, empty custom-board and special-board dictionaries of the game model.
void MainWindow::createBoardDictionaries()
{
    p_Reversi->p_OriginalBoard.emplace();
    p_Reversi->p_SpecialBoard.emplace();
}

// The board-name list, the board-number dictionary and PopupMenu1's rows.
void MainWindow::buildBoardList() { p_Reversi->MP_CreateReversiGameListMenu(); }

// The match-record list from the results table.
void MainWindow::printResults()
{
    if (p_Reversi)
        records::MP_SeisekiPrint(m_SeisekiListBox1, p_Reversi->p_Seiseki);
}

// The game reset's share of the window's state.
void MainWindow::resetGameModel()
{
    if (p_Reversi)
        p_Reversi->MP_AllInitialize();
    // Also without a game model the session forgets the last game's end.
    match_->boardCleared();
}

// A game has been started on the board and not reset since.
bool MainWindow::gameStarted() const { return p_Reversi && p_Reversi->p_StartCheck; }

// ---------------------------------------------------------------- handlers

// Kept as the form names it: the board calls its host's handlers directly,
// so nothing calls this one or reversiCanvas1_TurnEnd.
void MainWindow::BackgroundCanvas_Paint(QPainter &) { paintBoard(); }

void MainWindow::reversiCanvas1_ReverseSound(int index) { cellReverseSound(*reversiCanvas1(index)); }

void MainWindow::reversiCanvas1_TurnEnd(int index) { cellTurnEnd(*reversiCanvas1(index)); }

void MainWindow::TurnSkipTimer_Action() { turnSkipAction(); }

void MainWindow::NextTurnTimer_Action() { nextTurnAction(); }

// ---------------------------------------------------------------- the board's host

game::reversiCanvas *MainWindow::boardCell(int index)
{
    return (index >= 0 && index < 100) ? cells_[static_cast<std::size_t>(index)] : nullptr;
}

core::Preference &MainWindow::pref() { return core::myGlobal::Pref(); }

QImage MainWindow::resourcePicture(const QString &name) { return view::piecePictures::appResource(name); }

void MainWindow::setTimeLabelText(const QString &text) { m_StaticText3->setText(text); }
void MainWindow::setTimeLabelVisible(bool visible) { m_StaticText3->setVisible(visible); }

void MainWindow::setTimeBarValue(int value)
{
    m_ProgressBar1->setMaximum(100);
    m_ProgressBar1->setValue(qBound(0, value, 100));
}

void MainWindow::setTimeBarVisible(bool visible) { m_ProgressBar1->setVisible(visible); }

void MainWindow::messagePrint(const QString &message, const QString &explanation)
{
    core::myGlobal::MG_MsgPrint(message, explanation);
}

// Rebuilt silently, keeping the board chosen while it is still listed: a
// rebuild (special boards arriving) must never move an open room.
void MainWindow::setBoardChoice(const QStringList &rows)
{
    const QString chosen = m_PopupMenu1->listIndex() >= 0 ? m_PopupMenu1->currentText() : QString();
    const QSignalBlocker quiet(m_PopupMenu1);
    m_PopupMenu1->clear();
    for (const QString &row : rows)
        m_PopupMenu1->addRow(row);
    const int keep = chosen.isEmpty() ? -1 : static_cast<int>(rows.indexOf(chosen));
    m_PopupMenu1->setListIndex(keep >= 0 ? keep : 0);
}

QString MainWindow::gameRecordString() { return records::MP_GetKifu(p_Reversi->p_Record); }

// The game end's hand-off to the game-record files.
void MainWindow::kifuWrite(const QString &record, const QString &players)
{
    if (appLinks().writeKifu)
        appLinks().writeKifu(record, players);
}

void MainWindow::seisekiWrite(const QString &aiteAppId, const QString &aiteName, int resultCode)
{
    records::MP_SeisekiWrite(
        p_Reversi->p_Seiseki, aiteAppId, aiteName, resultCode,
        [this](qsizetype row) { records::MP_SeisekiPrintRow(m_SeisekiListBox1, p_Reversi->p_Seiseki, row); },
        [&] {
            if (appLinks().recordResult)
                appLinks().recordResult(aiteAppId, aiteName, resultCode);
        });
}

// The board's part of a move (last-move marks), then the match's.
void MainWindow::cellAction(game::reversiCanvas &cell)
{
    game::GameHost::cellAction(cell);
    reversiCanvas1_Action(cell.index());
}

} // namespace mainwindow
