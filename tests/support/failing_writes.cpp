/*
 * Implements the full-disk helpers. A forked child lowers its RLIMIT_FSIZE soft limit, runs the
 * body, and sends the body's lines back over a pipe as a QDataStream-serialized QStringList. The
 * parent reads to end of file, reaps the child, then decodes the report. The other helpers change
 * only the soft limit of the calling process, or toggle the file system's append-only flag through
 * ioctl.
 */
#include "support/failing_writes.h"

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace testing_support {

namespace {

void writeAll(int fd, const QByteArray &bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        // A short write moves done forward and the rest is tried again; an error or a zero-byte
        // write ends the loop, leaving the report cut short.
        const ssize_t n = ::write(fd, bytes.constData() + done, static_cast<size_t>(bytes.size() - done));
        if (n <= 0)
            return;
        done += n;
    }
}

} // namespace

ChildRun inChildWithFileLimit(long long limit, const std::function<void(QStringList &out)> &body)
{
    int fds[2];
    // On failure the default ChildRun comes back: finished false, no lines.
    if (::pipe(fds) != 0)
        return {};
    const pid_t pid = ::fork();
    if (pid < 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        return {};
    }
    if (pid == 0) {
        ::close(fds[0]);
        // status stays 1 unless the body returns normally, so a throw or a failed setup counts as
        // not finished.
        int status = 1;
        QStringList out;
        rlimit lim{};
        ::getrlimit(RLIMIT_FSIZE, &lim);
        lim.rlim_cur = static_cast<rlim_t>(limit);
        // With SIGXFSZ ignored, a write past the limit fails with EFBIG instead of killing the
        // child; if either call fails, the body is skipped.
        if (::signal(SIGXFSZ, SIG_IGN) != SIG_ERR && ::setrlimit(RLIMIT_FSIZE, &lim) == 0) {
            try {
                body(out);
                status = 0;
            } catch (...) {
                out << QStringLiteral("<exception>");
            }
        }
        // A pipe is no regular file: the limit does not stop the report.
        QByteArray report;
        QDataStream stream(&report, QIODevice::WriteOnly);
        stream << out;
        writeAll(fds[1], report);
        ::close(fds[1]);
        ::_exit(status);
    }
    ::close(fds[1]);
    QByteArray report;
    char buf[4096];
    for (;;) {
        const ssize_t n = ::read(fds[0], buf, sizeof buf);
        // An interrupted read is retried; end of file or any other error ends the loop.
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        report.append(buf, n);
    }
    ::close(fds[0]);
    int status = 0;
    // waitpid is retried on EINTR so status holds the child's real exit state.
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    ChildRun run;
    QDataStream stream(report);
    stream >> run.lines;
    // A child killed by a signal, or one exiting nonzero, counts as not finished.
    run.finished = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return run;
}

void liftFileSizeLimit()
{
    rlimit lim{};
    ::getrlimit(RLIMIT_FSIZE, &lim);
    // The soft limit is raised to the hard limit, the most an unprivileged process may set.
    lim.rlim_cur = lim.rlim_max;
    ::setrlimit(RLIMIT_FSIZE, &lim);
}

void limitFileSize(long long limit)
{
    rlimit lim{};
    ::getrlimit(RLIMIT_FSIZE, &lim);
    lim.rlim_cur = static_cast<rlim_t>(limit);
    ::setrlimit(RLIMIT_FSIZE, &lim);
}

bool setAppendOnly(const QString &path, bool on)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    int flags = 0;
    bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (ok) {
        // Only the append bit changes; the other attributes read just before stay as they were.
        flags = on ? flags | FS_APPEND_FL : flags & ~FS_APPEND_FL;
        ok = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(fd);
    return ok;
}

} // namespace testing_support
