#pragma once
// Lists of numbers that can be empty are compared as the program compares
// them (core::sameItems), never with QList's own operator==; a failed check
// still shows both lists.

#include "core/same_items.h"

#include <gtest/gtest.h>

namespace testing_support {

template <typename T>
::testing::AssertionResult sameItems(const QList<T> &actual, const QList<T> &expected)
{
    if (core::sameItems(actual, expected))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << ::testing::PrintToString(actual) << " against "
                                         << ::testing::PrintToString(expected);
}

} // namespace testing_support
