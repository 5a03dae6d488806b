// Spectating and the match chat, handed to the window's spectating part.
#include "mainwindow/spectatehost.h"

#include "core/errors.h"
#include "core/global.h"
#include "game/reversi.h"
#include "mainwindow/mainwindow.h"

#include <QTextCursor>
#include <QTextEdit>

namespace mainwindow {

void appendMatchChatLine(QTextEdit &log, const match::ChatLine &line)
{
    auto format = [](const match::Rgb &c) {
        QTextCharFormat f;
        f.setForeground(QColor(c.red, c.green, c.blue));
        return f;
    };
    QTextCursor end(log.document());
    end.movePosition(QTextCursor::End);
    if (!log.document()->isEmpty())
        end.insertBlock();
    // insertText never reads markup: the peer's text stays text.
    end.insertText(line.text.left(line.greyLength), format(match::kChatGrey));
    end.insertText(line.text.mid(line.greyLength), format(line.colour));
    log.moveCursor(QTextCursor::End);
    log.ensureCursorVisible();
}

QString MainWindowSpectateHost::memberName() const { return w_.TOWPSocket1()->p_MemberName; }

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
