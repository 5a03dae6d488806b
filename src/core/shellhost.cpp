/*
 * Keeps the process-wide ShellHost in one function-local shared pointer, making the production
 * host on first use and letting setHost() swap it.
 */
#include "core/shellhost.h"

namespace core {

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

} // namespace core
