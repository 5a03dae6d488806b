#include "app/shellhost.h"

#include "net/towp_socket.h"

namespace app {

namespace {
std::shared_ptr<ShellHost> &current()
{
    static std::shared_ptr<ShellHost> h;
    return h;
}
} // namespace

ShellHost &host()
{
    if (!current())
        current() = makeProductionHost();
    return *current();
}

std::shared_ptr<ShellHost> setHost(std::shared_ptr<ShellHost> h)
{
    std::shared_ptr<ShellHost> old = std::move(current());
    current() = std::move(h);
    return old;
}

bool LoungeShellHost::loungeConnected()
{
    TOWPSocket *s = lounge();
    return s && s->isConnected();
}

void LoungeShellHost::sendData(const QString &text)
{
    if (TOWPSocket *s = lounge())
        s->MP_MCDD(text);
}

void LoungeShellHost::sendRename(const QString &text)
{
    if (TOWPSocket *s = lounge())
        s->MP_MCRN(text);
}

void LoungeShellHost::disconnectLounge()
{
    if (TOWPSocket *s = lounge())
        s->MP_Disconnect();
}

} // namespace app
