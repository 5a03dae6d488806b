#pragma once
// Small named values a file system keeps beside a file's bytes (extended
// attributes): what the program must say about a file that its format has
// no room for. They belong to the file itself, so a value set on a new file
// before it replaces the old one goes with that replace. Not every file
// system keeps them; callers have a way of their own where one does not.

#include <QByteArray>

#include <optional>

namespace core::fileAttributes {

// Sets the value of the attribute `name` ("user." and a name) on the open
// file fd. False where the file system keeps no such values, the value is
// too long for it, or it could not be stored.
bool set(int fd, const char *name, const QByteArray &value);

// The value of the attribute `name` of the open file fd; nothing when the
// file has none or its file system keeps none.
std::optional<QByteArray> get(int fd, const char *name);

// For tests: with false, every set fails and every get finds nothing, as on
// a file system that keeps no attributes. For the whole process.
void setUsable(bool usable);

} // namespace core::fileAttributes
