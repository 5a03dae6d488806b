#include "app/computeraccount.h"

#include "app/app.h"
#include "core/errors.h"
#include "core/global.h"
#include "core/preference.h"
#include "core/seams.h"
#include "mainwindow/mainwindow.h"
#include "net/towp_socket.h"

#include <QDir>
#include <QStandardPaths>

#include <cstdio>

namespace app {

namespace {

// Everything the account writes goes below its home: settings, IDs and
// results under config/, game records under documents/. The home also
// stands for the program's own folder, so a settings folder beside the
// program is never shared by the accounts.
class HomeFolders final : public core::seams::Folders {
public:
    HomeFolders(QString home, std::shared_ptr<core::seams::Folders> system)
        : home_(std::move(home)), system_(std::move(system))
    {}
    QString preferences() const override { return home_ + QStringLiteral("/config"); }
    QString documents() const override { return home_ + QStringLiteral("/documents"); }
    QString application() const override { return home_; }
    QString resources() const override { return system_->resources(); }

private:
    QString home_;
    std::shared_ptr<core::seams::Folders> system_;
};

// No one is there to hear it.
class Silence final : public core::seams::SoundPlayer, public core::seams::Beeper {
public:
    bool play(const QString &, int) override { return true; }
    void beep() override {}
};

void say(const QString &line) { std::fprintf(stderr, "quelvar-online: %s\n", qPrintable(line)); }

} // namespace

ComputerAccount::ComputerAccount(App &application, options::Computer computer, QObject *parent)
    : QObject(parent), application_(application), computer_(std::move(computer))
{
    if (computer_.home.isEmpty())
        computer_.home = defaultHome(computer_.level);
    retry_.setSingleShot(true);
    connect(&retry_, &QTimer::timeout, this, [this] { core::errors::guard([this] { logIn(); }); });
}

QString ComputerAccount::defaultHome(const QString &level)
{
    QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (data.isEmpty())
        data = QDir::homePath() + QStringLiteral("/.local/share");
    return data + QStringLiteral("/quelvar-online/computer-") + level;
}

bool ComputerAccount::prepare()
{
    if (!QDir().mkpath(computer_.home)) {
        say(QStringLiteral("cannot make the home folder %1").arg(computer_.home));
        return false;
    }
    computer_.home = QDir(computer_.home).absolutePath();
    core::seams::Services &s = core::seams::services();
    s.folders = std::make_shared<HomeFolders>(computer_.home, s.folders);
    auto silence = std::make_shared<Silence>();
    s.sound = silence;
    s.beeper = silence;
    core::seams::setNoOneAtScreen(true);
    return true;
}

void ComputerAccount::setRetryWaits(int firstMs, int lastMs)
{
    firstWaitMs_ = firstMs;
    lastWaitMs_ = lastMs;
    nextWaitMs_ = firstMs;
}

QString ComputerAccount::entry() const
{
    return QStringLiteral("lounge:%1:%2").arg(computer_.host).arg(computer_.port);
}

bool ComputerAccount::start()
{
    core::Preference &pref = core::myGlobal::createPref();
    if (!application_.MP_PrefRead()) {
        say(QStringLiteral("cannot use the settings in %1").arg(computer_.home));
        return false;
    }
    // A first start has no name yet: the registration page would wait for
    // one. The level's name (or the one given) stands in for it.
    if (pref.UserName.isEmpty()) {
        pref.UserName = computer_.name.isEmpty() ? QStringLiteral("COM") : computer_.name;
        pref.KiokuUserName = pref.UserName;
    }
    core::myGlobal::g_ServerList() = QStringList{entry()};

    mainwindow::MainWindow &w = mainwindow::MainWindow::instance();
    window_ = &w;
    w.setComputerName(computer_.name);
    w.MP_CPU(QStringLiteral("/autocpu") + computer_.level, true);
    if (!w.session().p_CPUCheck) {
        say(QStringLiteral("computer mode did not start at level %1").arg(computer_.level));
        return false;
    }
    net::TOWPSocket *lounge = w.TOWPSocket1();
    // After the window's own handlers, which put the lounge page back to
    // logged out first.
    connect(lounge, &net::TOWPSocket::Error, this,
            [this](net::TOWPSocket *, std::int32_t) { core::errors::guard([this] { connectionEnded(); }); });
    connect(lounge, &net::TOWPSocket::MSOK, this,
            [this](net::TOWPSocket *, std::int32_t, std::int32_t, std::int32_t, const QString &) {
                core::errors::guard([this] { loggedIn(); });
            });
    say(QStringLiteral("computer level %1 as %2, home %3")
            .arg(computer_.level, core::myGlobal::Pref().UserName, computer_.home));
    logIn();
    return true;
}

void ComputerAccount::logIn()
{
    mainwindow::MainWindow *w = window_;
    if (!w || w->loungeConnected() || w->TOWPSocket1()->isConnected())
        return;
    say(QStringLiteral("logging in to %1:%2").arg(computer_.host).arg(computer_.port));
    w->BevelButton5()->setValue(true);
    w->MP_LoginLogout();
}

void ComputerAccount::loggedIn()
{
    ++logins_;
    nextWaitMs_ = firstWaitMs_;
    retry_.stop();
    say(QStringLiteral("logged in to %1:%2").arg(computer_.host).arg(computer_.port));
    // The room opens now rather than at the waiting timer's next tick.
    QTimer::singleShot(0, this, [this] {
        core::errors::guard([this] {
            if (mainwindow::MainWindow *w = window_)
                w->CPUTaikiTimer_Action();
        });
    });
}

void ComputerAccount::connectionEnded()
{
    mainwindow::MainWindow *w = window_;
    // A window that is closing (the quit) stays logged out.
    if (!w || !w->isVisible() || mainwindow::MainWindow::existing() != w)
        return;
    const int wait = nextWaitMs_;
    nextWaitMs_ = std::min(lastWaitMs_, nextWaitMs_ * 2);
    say(QStringLiteral("the lounge connection ended; logging in again in %1 s").arg(wait / 1000.0));
    retry_.start(wait);
}

} // namespace app
