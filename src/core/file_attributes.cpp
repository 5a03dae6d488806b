/*
 * Thin wrappers over the descriptor forms of the extended-attribute calls, gated by one
 * process-wide flag that setUsable flips. With the flag off, or with a negative fd, both calls
 * fail before reaching the system. get asks for the size first, then reads into a buffer of that
 * size.
 */
#include "core/file_attributes.h"

#include <atomic>
#include <cerrno>
#include <sys/xattr.h>

namespace core::fileAttributes {

namespace {

std::atomic<bool> g_usable{true};

} // namespace

bool set(int fd, const char *name, const QByteArray &value)
{
    if (!g_usable || fd < 0)
        return false;
    return ::fsetxattr(fd, name, value.constData(), static_cast<size_t>(value.size()), 0) == 0;
}

std::optional<QByteArray> get(int fd, const char *name)
{
    if (!g_usable || fd < 0)
        return std::nullopt;
    // Another process may change the value between asking its size and
    // reading it: a few tries, then nothing.
    for (int tries = 0; tries < 4; ++tries) {
        const ssize_t size = ::fgetxattr(fd, name, nullptr, 0);
        if (size < 0)
            return std::nullopt;
        QByteArray value(static_cast<qsizetype>(size), '\0');
        const ssize_t got = ::fgetxattr(fd, name, value.data(), static_cast<size_t>(value.size()));
        if (got >= 0) {
            // The value may have shrunk since the size was asked, so only the bytes actually read
            // are kept.
            value.truncate(static_cast<qsizetype>(got));
            return value;
        }
        if (errno != ERANGE)
            return std::nullopt;
    }
    return std::nullopt;
}

void setUsable(bool usable) { g_usable = usable; }

} // namespace core::fileAttributes
