// Spectating and the match chat, handed to the window's spectating part.
#include "mainwindow/spectatehost.h"

#include "core/errors.h"
#include "core/global.h"
#include "game/reversi.h"
#include "lounge/context_text_area.h"
#include "mainwindow/mainwindow.h"

#include <algorithm>

namespace mainwindow {

void appendMatchChatLine(lounge::ContextTextArea &log, const match::ChatLine &line)
{
    const match::Rgb &c = line.colour;
    log.appendStampedLine(line.text.left(line.greyLength),
                          QColor(match::kChatGrey.red, match::kChatGrey.green, match::kChatGrey.blue),
                          line.text.mid(line.greyLength), QColor(c.red, c.green, c.blue));
}

QString MainWindowSpectateHost::memberName() const { return w_.TOWPSocket1()->p_MemberName; }

bool MainWindowSpectateHost::isMember(const QString &memberId) const
{
    const auto &rows = w_.p_Member.rows();
    return !memberId.isEmpty() &&
           std::any_of(rows.begin(), rows.end(), [&](const auto &row) { return row[0] == memberId; });
}

void MainWindowSpectateHost::setWatchNames(const QString &black, const QString &white)
{
    game::reversi &m = *core::errors::checkedPtr(w_.p_Reversi.get(), "game model");
    m.p_WatchSenkouName = black;
    m.p_WatchKoukouName = white;
}

void MainWindowSpectateHost::initReplay() { w_.ReplayTimer1()->MP_Initialize(); }
QString MainWindowSpectateHost::timeText() const { return core::myGlobal::MG_Time(); }
void MainWindowSpectateHost::appendChatLine(const match::ChatLine &line)
{
    appendMatchChatLine(*w_.EditField4(), line);
}

void MainWindow::MP_BattleChat(const QString &data) { spectate_->chat(data); }
void MainWindow::MP_BattleWatchCall(const QString &data) { spectate_->watchCall(data); }
void MainWindow::MP_BattleWatchCallRes(const QString &data) { spectate_->watchCallRes(data); }

} // namespace mainwindow
