// How the window opens and closes, and what it does when the application
// loses or regains activation and when the pointer enters or leaves it.
#include "mainwindow/mainwindow.h"

#include "core/errors.h"
#include "core/global.h"
#include "core/play_state.h"
#include "core/seams.h"
#include "core/write_notices.h"
#include "match/match_controller.h"
#include "records/data_files.h"
#include "settings/preffile.h"

#include <QCloseEvent>
#include <QFileInfo>

#include <cstdio>

namespace mainwindow {

// ---------------------------------------------------------------- open

void MainWindow::Event_Open()
{
    m_PagePanel1->setValue(1);
    createGameModel();
    m_BackgroundCanvas->resize(m_BackgroundCanvas->width(), 400);
    createBoardDictionaries();
    if (appLinks().readCustomBoards)
        appLinks().readCustomBoards();
    buildBoardList();
    if (appLinks().readResults)
        appLinks().readResults();
    printResults();

    core::Preference &pref = core::myGlobal::Pref();
    if (pref.WindowPosTop > 0) {
        // Applied as stored, without testing them against the screens.
        move(pref.WindowPosLeft, y());
        move(x(), pref.WindowPosTop);
    }
    show();

    if (pref.UserName.isEmpty())
        m_PagePanel1->setValue(4);

    QStringList &servers = core::myGlobal::g_ServerList();
    // The site's default lounge servers, as they stand (a run-time override
    // may name others).
    if (servers.isEmpty())
        servers = core::seams::site().builtInServers;
    m_PopupMenu3->deleteAllRows();
    for (const QString &entry : std::as_const(servers))
        m_PopupMenu3->addRow(entry.section(QLatin1Char(':'), 0, 0));
    m_PopupMenu3->setListIndex(0);

    createComputerPlayer();
}

// ---------------------------------------------------------------- close

namespace {

// What a file that the close could not write takes with it; empty for a
// file that is none of the close's.
QString lostWith(const QString &path)
{
    const auto same = [&path](const QString &other) { return QFileInfo(other).absoluteFilePath() == path; };
    if (same(settings::prefs::preferencesFile()))
        return QStringLiteral("この回に変えた設定とウインドウの位置");
    if (same(settings::prefs::installIdFile()))
        return QStringLiteral("このパソコンのID（次に起動したとき、別のIDが作られます）");
    if (same(records::DataFiles::boardsFilePath()))
        return QStringLiteral("エディタで適用したボード");
    if (same(records::DataFiles::resultsFilePath()))
        // Each result also went to a journal beside the file the moment it
        // was counted; what that took is merged at the next start.
        return QStringLiteral("この回の成績（控えのファイルに書き込めた分は、次に起動したときに戻ります）");
    const QString kifu = QFileInfo(records::DataFiles::kifuFolderPath()).absoluteFilePath() + u'/';
    if (path.startsWith(kifu))
        return QStringLiteral("まだ書き込んでいない棋譜");
    return QString();
}

} // namespace

QList<core::fileWrite::Failure> MainWindow::unwrittenAtClose()
{
    QList<core::fileWrite::Failure> out;
    for (const core::fileWrite::Failure &f : core::fileWrite::failingFiles())
        if (!lostWith(f.path).isEmpty())
            out << f;
    return out;
}

QString MainWindow::lostAtCloseLine(const core::fileWrite::Failure &f)
{
    return QStringLiteral("保存されません: %1 (%2)")
        .arg(lostWith(f.path), core::fileWrite::failureLines(f).replace(u'\n', QStringLiteral(" / ")));
}

QString MainWindow::lostAtCloseMessage(const QList<core::fileWrite::Failure> &failing)
{
    QStringList parts{QStringLiteral("ファイルに書き込めませんでした")};
    bool full = false;
    for (const core::fileWrite::Failure &f : failing) {
        parts << core::fileWrite::failureLines(f) + QStringLiteral("\n保存されないもの: ") + lostWith(f.path);
        full = full || f.cause == core::fileWrite::Cause::DiskFull;
    }
    parts << (full ? QStringLiteral("このまま終了すると、これらは保存されません。\n"
                                    "ディスクの空きを作ってから「%1」を押してください")
                   : QStringLiteral("このまま終了すると、これらは保存されません。\n"
                                    "書き込めるようにしてから「%1」を押してください"))
                 .arg(retryAtCloseButton());
    return parts.join(QStringLiteral("\n\n"));
}

QString MainWindow::retryAtCloseButton() { return QStringLiteral("もう一度書き込む"); }

QString MainWindow::quitWithoutButton() { return QStringLiteral("保存せずに終了"); }

bool MainWindow::Event_CancelClose(bool)
{
    core::Preference &pref = core::myGlobal::Pref();
    pref.WindowPosLeft = x();
    pref.WindowPosTop = y();

    if (!loungeConnected())
        return false;
    if (session().p_GamePlayCheck == core::PlayState::Playing) {
        // With the result in there is nothing left to choose.
        if (gameStarted() && session().p_ResCheck < 1 && !match_->resultTaken() && !closingUnasked_) {
            // The dialog lets the player abort, resign or go on; the window stays.
            showGameEndSheet();
            return true;
        }
        match_->leaveMatch();
    }
    // The connection may end at once, inside the call below.
    closing_ = true;
    disconnectLounge();
    return false;
}

// One step of the close; a failure is reported and the next step still runs,
// so one file that cannot be written never costs the others.
void MainWindow::runAppStep(const char *place, const std::function<void()> &step, bool reportFailure)
{
    if (!step)
        return;
    try {
        step();
    } catch (const std::exception &e) {
        if (!reportFailure) {
            core::errors::reportUnhandled(e);
            return;
        }
        core::seams::Box box;
        box.icon = core::seams::BoxIcon::Stop;
        box.message = QString::fromLatin1(place);
        box.explanation = QString::fromLocal8Bit(e.what());
        core::seams::presenter().show(this, box);
    } catch (...) {
        core::errors::reportUnhandled(core::errors::RuntimeException(place));
    }
}

void MainWindow::writeAtClose()
{
    runAppStep("Preferences Write Error", appLinks().writePreferences, true);
    saveCustomBoards();
    runAppStep("Results Write Error", appLinks().writeResults, true);
    runAppStep("Game Record Write Error", appLinks().writePendingKifu, true);
}

void MainWindow::Event_Close()
{
    // The notices of failed writes are held from here on: the close itself
    // says what is lost, once, and promises no later write.
    core::fileWrite::setClosing(true);
    // One box at a time: a notice still waiting to show (the log-out's, say)
    // would come up over the close's box and hold it until answered.
    closing_ = true;
    if (core::myGlobal::MsgPrintClass *pending = core::myGlobal::g_MsgTimer())
        pending->stop();
    runAppStep(
        "Session End Error", [this] { MP_SessionEnd(); }, false);
    writeAtClose();
    for (;;) {
        const QList<core::fileWrite::Failure> failing = unwrittenAtClose();
        if (failing.isEmpty())
            break;
        if (core::seams::noOneAtScreen()) {
            // A quit nobody can answer: standard error is all there is.
            for (const core::fileWrite::Failure &f : failing)
                std::fprintf(stderr, "%s\n", qPrintable(lostAtCloseLine(f)));
            break;
        }
        core::seams::Box box;
        box.icon = core::seams::BoxIcon::Stop;
        box.message = lostAtCloseMessage(failing);
        box.buttons = {retryAtCloseButton(), quitWithoutButton()};
        if (core::seams::presenter().show(this, box) != 0)
            break;
        writeAtClose();
    }
    core::fileWrite::setClosing(false);
}

void MainWindow::saveCustomBoards() { runAppStep("Custom Boards Write Error", appLinks().writeCustomBoards, true); }

bool MainWindow::requestClose() { return close(); }

void MainWindow::closeUnasked()
{
    closingUnasked_ = true;
    close();
}

void MainWindow::closeEvent(QCloseEvent *e)
{
    bool keep = false;
    core::errors::guard([&] { keep = Event_CancelClose(false); });
    if (keep) {
        e->ignore();
        return;
    }
    Event_Close();
    // A closed window is gone: the next use of the accessor makes a new one.
    if (s_instance == this)
        s_instance = nullptr;
    e->accept();
}

// ---------------------------------------------------------------- activity

void MainWindow::sendActivityNotice(bool inactive)
{
    if (session().p_GamePlayCheck != core::PlayState::Playing || session().p_CPUCheck)
        return;
    sendDataMessage(match::activityMessage(session().p_SessionID, session().p_JibunID, inactive));
}

void MainWindow::Event_Deactivate() { sendActivityNotice(true); }

void MainWindow::Event_Activate() { sendActivityNotice(false); }

// Only a change to or from another application counts: opening one of the
// program's own dialogs leaves the application active and sends nothing.
void MainWindow::applicationStateChanged(Qt::ApplicationState state)
{
    const bool inactive = state != Qt::ApplicationActive;
    if (inactive == appInactive_)
        return;
    appInactive_ = inactive;
    if (inactive)
        Event_Deactivate();
    else
        Event_Activate();
}

void MainWindow::MP_zenmen()
{
    raise();
    activateWindow();
}

// ---------------------------------------------------------------- pointer

// The turn clock ticks every 100 ms while the pointer is over the window and
// every 30 ms while it is outside; each tick counts 0.1 s either way.
void MainWindow::Event_MouseEnter() { clockPointerEntered(); }

void MainWindow::Event_MouseExit() { clockPointerLeft(); }

void MainWindow::enterEvent(QEnterEvent *e)
{
    QMainWindow::enterEvent(e);
    core::errors::guard([this] { Event_MouseEnter(); });
}

void MainWindow::leaveEvent(QEvent *e)
{
    QMainWindow::leaveEvent(e);
    core::errors::guard([this] { Event_MouseExit(); });
}

} // namespace mainwindow
