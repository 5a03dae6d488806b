#pragma once
// The classes of the window's members that other subsystems provide, each
// under a name that says what the window holds it for.

#include "controls/controls.h"
#include "controls/text_fields.h"
#include "game/gametimers.h"
#include "game/reversicanvas.h"
#include "lounge/context_text_area.h"
#include "lounge/news_line.h"
#include "net/lanking_rq_timer.h"
#include "net/lanking_socket.h"
#include "net/towp_socket.h"
#include "view/displaycontrols.h"

#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QTcpSocket>
#include <QTextEdit>

namespace mainwindow {

// Lounge and ranking clients: TOWPSocket and LankingSocket.
using LoungeConnection = net::TOWPSocket;
using RankingConnection = net::LankingSocket;

// Board view and rules: reversiCanvas, MassageCanvas, InfoCanvas,
// RStartButtonCanvas, and the timers that hold the turn clock
// (myTimeLimitTimer), the replay queue (ReplayTimer) and the pending-move
// queue (TaskCashTimer).
using BoardCell = game::reversiCanvas;
using BoardCanvas = view::BackgroundCanvas;
using MessageHolder = view::MassageCanvas;
using InfoHolder = view::InfoCanvas;
using EndButtonHolder = view::RStartButtonCanvas;
using TurnClock = game::myTimeLimitTimer;
using ReplayQueueTimer = game::ReplayTimer;
using PendingMoveTimer = game::TaskCashTimer;

// Lounge and ranking clients: LankingRQTimer, the holder of the ranking endpoint.
using RankingEndpointTimer = net::LankingRQTimer;

// Lounge screen and chat: allEditfield, ContextTextArea, LoungeInfoCanvas, EditCMenu.
using InputField = controls::allEditfield;
using ChatLog = lounge::ContextTextArea;
using NewsLine = lounge::LoungeInfoCanvas;
using EditMenu = controls::EditCMenu;

} // namespace mainwindow
