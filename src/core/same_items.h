#pragma once
// Whether two lists hold the same items in the same order.
//
// Qt 6.4's own QList<T>::operator== hands lists of numbers, enums and
// pointers to memcmp, and when both lists are empty but only one of them ever
// held an item it passes the other one's null data pointer. That is undefined
// behaviour, and the sanitizer build stops on it; whether a list is empty at
// the moment of the comparison can depend on timing. Lists of such items that
// can be empty are compared here instead. (QByteArray and QString compare
// their sizes first and never pass a null pointer; lists of classes compare
// item by item.)

#include <QList>

#include <algorithm>

namespace core {

template <typename T>
bool sameItems(const QList<T> &a, const QList<T> &b)
{
    return a.size() == b.size() && std::equal(a.cbegin(), a.cend(), b.cbegin());
}

} // namespace core
