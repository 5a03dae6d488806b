#pragma once
// Writing the player's files so that a write that fails never costs what a
// file held. Qt 6.4's QSaveFile reports a buffered write as done, meets the
// failure (a full disk, a file-size limit) only inside commit(), and renames
// the short temporary file over the old one all the same; so every byte is
// written unbuffered and counted here before anything takes the old file's
// place.
//
// Each writer puts a file it could not write on the list of failing files
// (write_failures.h), with the cause its error gives, and takes it off when
// a write goes through. Telling the user is the caller's (write_notices.h).
// Appends are not safe against another process appending to the same file
// at once: callers that share a file take a lock around them.

#include <QByteArray>
#include <QFileDevice>
#include <QString>

#include <functional>

namespace core::fileWrite {

// The mode of every file the program keeps in its settings folders: the
// owner's alone, as the folders are.
inline constexpr QFileDevice::Permissions kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

// Called with the new file's descriptor once all its bytes are in, just
// before it takes the old one's place: what must go with the replace goes
// on the new file here. False stops the replace; the caller then says why.
using BeforeReplace = std::function<bool(int fd)>;

// Replaces the file at path with bytes, atomically. False, with the old file
// exactly as it was, when any byte could not be written or beforeReplace
// stopped it. Non-empty perms are given to the new file before it takes the
// old one's place.
bool replaceWhole(const QString &path, const QByteArray &bytes, QFileDevice::Permissions perms = {},
                  const BeforeReplace &beforeReplace = {});

// Adds bytes at the end of the file at path, making it when missing (with
// perms, when given). False when they could not all be written; the file is
// then cut back to the size it had when this call opened it (a file this
// call made is removed), so it never ends in part of them.
bool appendWhole(const QString &path, const QByteArray &bytes, QFileDevice::Permissions perms = {});

// Keeps the first `keep` bytes of the file at path, drops what lies after
// them (a torn tail no reader can use) and adds bytes there, making the file
// when missing (keep must then be 0). False when the file is shorter than
// keep or the bytes could not all be written; the file is then cut back to
// keep (a file this call made is removed). Costs the same whatever the
// file's size.
bool appendAfter(const QString &path, qint64 keep, const QByteArray &bytes);

// Writes bytes over the file at path from offset on, in place: the file must
// already reach offset + bytes.size(), and its size never changes. False when
// the file is missing or too short, or a byte could not be written.
bool overwriteAt(const QString &path, qint64 offset, const QByteArray &bytes);

} // namespace core::fileWrite
