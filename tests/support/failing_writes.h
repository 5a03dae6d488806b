#pragma once
// Writes that really fail, as on a full disk: a child process whose files
// may not grow past a limit. A write past it fails with EFBIG (SIGXFSZ is
// ignored), after the bytes below the limit went in, which is what a disk
// that fills up in the middle of a write does.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>

namespace testing_support {

struct ChildRun {
    bool finished = false; // the body ran to its end and the child exited 0
    QStringList lines;     // what the body reported, in order
};

// Runs body in a forked child in which no regular file may grow past limit
// bytes, and returns what it reported through `out`. Nothing the child does
// reaches this process's memory: what a test checks goes through `out` or
// the files. Gtest checks do not work in the body; report and check here.
ChildRun inChildWithFileLimit(long long limit, const std::function<void(QStringList &out)> &body);

// Inside such a body: lets later writes grow files as far as they like.
void liftFileSizeLimit();
// Inside such a body: from now on no write reaches past limit bytes, in a
// file of any size (a write in place past it fails too).
void limitFileSize(long long limit);

// Makes the file at path one that may only grow (the append-only attribute:
// appends go in; cutting it, writing it again or removing it fails), or
// lifts that. False where the file system or this user's rights have no
// such files; the caller then skips what needs one.
bool setAppendOnly(const QString &path, bool on);

} // namespace testing_support
