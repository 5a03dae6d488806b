#include "app/startupgate.h"

#include "app/aboutwindow.h"
#include "core/errors.h"

#include <QEventLoopLocker>

StartupTimer::StartupTimer(QObject *parent) : QTimer(parent)
{
    setObjectName(QStringLiteral("StartupTimer"));
    setInterval(2000);
    setSingleShot(false);
    connect(this, &QTimer::timeout, this, [this] { errors::guard([this] { Event_Action(); }); });
}

void StartupTimer::Event_Action()
{
    const auto open = [this] {
        stop();
        // Holds the run open between the About window closing and the main
        // window showing.
        QEventLoopLocker keepRunning;
        if (applemenu *about = applemenu::existing())
            about->close();
        if (openMainWindow)
            openMainWindow();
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
    if (quit)
        quit(0);
}
