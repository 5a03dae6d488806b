#include "app/startupgate.h"

#include "app/aboutwindow.h"
#include "core/errors.h"

namespace app {

StartupTimer::StartupTimer(QObject *parent) : QTimer(parent)
{
    keepRunning_.emplace();
    setObjectName(QStringLiteral("StartupTimer"));
    setInterval(2000);
    setSingleShot(false);
    connect(this, &QTimer::timeout, this, [this] { core::errors::guard([this] { Event_Action(); }); });
}

void StartupTimer::Event_Action()
{
    const auto open = [this] {
        stop();
        if (applemenu *about = applemenu::existing())
            about->close();
        if (openMainWindow)
            openMainWindow();
        // The main window counts from here on; the hold is released on the
        // next pass of the event loop so a main window shown from a queued
        // call is up by then.
        QTimer::singleShot(0, this, [this] { keepRunning_.reset(); });
    };

    if (p_Count > 5) {
        open();
        return;
    }
    applemenu *about = applemenu::instance();
    if (!about->p_VerUpCompCheck || !about->p_ServerListReadCheck) {
        ++p_Count;
        return;
    }
    if (about->p_KidouOK) {
        open();
        return;
    }
    stop();
    keepRunning_.reset();
    if (quit)
        quit(0);
}

} // namespace app
