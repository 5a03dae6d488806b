/*
 * Passes the lounge half of the shell host to whatever connection lounge() returns; with none,
 * calls do nothing and loungeConnected is false.
 */
#include "app/shellhost.h"

#include "net/towp_socket.h"

namespace app {

bool LoungeShellHost::loungeConnected()
{
    net::TOWPSocket *s = lounge();
    return s && s->isConnected();
}

void LoungeShellHost::sendRename(const QString &text)
{
    if (net::TOWPSocket *s = lounge())
        s->MP_MCRN(text);
}

void LoungeShellHost::disconnectLounge()
{
    if (net::TOWPSocket *s = lounge())
        s->MP_Disconnect();
}

} // namespace app
