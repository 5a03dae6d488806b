#pragma once
// What the user is told when a file could not be written (the list of such
// files is write_failures.h's): the texts, and when they show.

#include "core/write_failures.h"

#include <QString>

namespace core::fileWrite {

// Tells the user that the file at path could not be written, why, whether
// its old contents are kept and what they can do; once per file in a run,
// however often it fails. The files of one moment come in one box, shown
// from a 0 ms timer. While the program closes nothing is shown: the close
// says what is lost (failingFiles()). With no one at the screen (a quit by
// signal) the notice goes to standard error at once. A cause other than
// FromWrite replaces the one the write found.
void tellNotWritten(const QString &path, Cause cause = Cause::FromWrite);

// One file's lines of a notice: the path, why, and what the file holds.
QString failureLines(const Failure &f);

// Marks the close: from now on notices are only collected, and a box still
// to come promises no later write.
void setClosing(bool closing);

} // namespace core::fileWrite
