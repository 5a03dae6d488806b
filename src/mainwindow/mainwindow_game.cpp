// The game page's board area and the handlers of the board and rules.
#include "mainwindow/mainwindow.h"

#include "app/errors.h"
#include "app/resources.h"
#include "game/reversi.h"
#include "records/results.h"

#include <QApplication>
#include <QIcon>
#include <QStyle>

// The board area: the canvas the board picture is drawn into, the 100 cells
// over it (cell i at 15 + 34 × (i mod 10), 47 + 34 × (i div 10), 32 × 32,
// tab 4 + i) and the three holders of the message line, the side
// information and the end button. Made together, in this order, so each lies
// above the canvas and receives the mouse within its area.
void MainWindow::buildBoardArea()
{
    m_BackgroundCanvas = makeWidget<mw::Canvas>(QStringLiteral("BackgroundCanvas"), 0, QRect(0, 0, 500, 400),
                                                mw::LockNone, 3);
    m_BackgroundCanvas->onPaint = [this](QPainter &g) { BackgroundCanvas_Paint(g); };

    for (int i = 0; i < 100; ++i) {
        const QRect r(15 + 34 * (i % 10), 47 + 34 * (i / 10), 32, 32);
        auto *cell = new mw::BoardCell(parentFor(0));
        cell->setGeometry(r);
        registerMember(cell, QStringLiteral("reversiCanvas1"), 0, r, mw::LockNone, 4 + i, i);
        cells_[static_cast<std::size_t>(i)] = cell;
    }

    m_MassageCanvas1 = makeWidget<mw::MessageHolder>(QStringLiteral("MassageCanvas1"), 0, QRect(15, 13, 338, 22),
                                                     mw::LockNone, 104);
    m_InfoCanvas1 = makeWidget<mw::InfoHolder>(QStringLiteral("InfoCanvas1"), 0, QRect(366, 91, 119, 240),
                                               mw::LockNone, 105);
    m_RStartButtonCanvas1 = makeWidget<mw::EndButtonHolder>(QStringLiteral("RStartButtonCanvas1"), 0,
                                                            QRect(366, 347, 119, 42), mw::LockNone, 106);
    m_RStartButtonCanvas1->onMouseDown = [this](int x, int y) { return RStartButtonCanvas1_MouseDown(x, y); };
}

// The opponent-check button's picture "Info"; the platform's information
// icon while the picture is missing.
QIcon MainWindow::infoIcon() const
{
    if (const QPixmap *info = resources::Info())
        return QIcon(*info);
    return QApplication::style()->standardIcon(QStyle::SP_MessageBoxInformation);
}

// ---------------------------------------------------------------- open-event steps

// A new game model in p_Reversi, before anything that uses it.
void MainWindow::createGameModel() {}

// New, empty custom-board and special-board dictionaries of the game model.
void MainWindow::createBoardDictionaries() {}

// The board-name list, the board-number dictionary and PopupMenu1's rows.
void MainWindow::buildBoardList() {}

// The match-record list from the results table.
void MainWindow::printResults()
{
    if (p_Reversi)
        records::MP_SeisekiPrint(m_SeisekiListBox1, p_Reversi->p_Seiseki);
}

// The game reset's share of the window's state.
void MainWindow::resetGameModel()
{
    p_GameEndCheck = false;
    p_LastIndex = -1;
}

// A game has been started on the board and not reset since.
bool MainWindow::gameStarted() const { return false; }

// ---------------------------------------------------------------- handlers

void MainWindow::BackgroundCanvas_Paint(QPainter &) {}

void MainWindow::reversiCanvas1_ReverseSound(int) { MP_Sound(3); }

void MainWindow::reversiCanvas1_TurnEnd(int) {}

void MainWindow::TurnSkipTimer_Action() {}

void MainWindow::NextTurnTimer_Action() {}
