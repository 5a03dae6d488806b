/*
 * Checks how core errors are named for reports, how the checked accessors throw, and how guard and
 * catchAll handle an exception that escapes the callable they run. catchAll shows a box through
 * the fake presenter and returns whether the callable finished without throwing.
 */
#include "core/errors.h"
#include "support/fakes.h"

#include <gtest/gtest.h>

using namespace core::errors;

namespace {
// An error of two table kinds is named by the one that comes first.
class Both : public NilObjectException, public TypeMismatchException {
public:
    Both() : NilObjectException("a"), TypeMismatchException("b") {}
};
} // namespace

TEST(Errors, ReportTextNamesFirstKindInTableOrder)
{
    EXPECT_EQ(reportText(OutOfBoundsException("x")), "OutOfBoundsException");
    EXPECT_EQ(reportText(EndException()), "EndException");
    EXPECT_EQ(reportText(XmlReaderException()), "XmlReaderException");
    // IOException has no name of its own in the report table, so it gets the generic text.
    EXPECT_EQ(reportText(IOException("disk")), QStringLiteral("不明なエラーです。作者に報告して下さい"));
    const Both both;
    EXPECT_EQ(reportText(static_cast<const NilObjectException &>(both)), "NilObjectException");
}

TEST(Errors, CheckedAccessorsThrowTheirKinds)
{
    EXPECT_EQ(checkedCell(0), 0);
    EXPECT_EQ(checkedCell(99), 99);
    // Indices 0 to 99 are accepted; 100 and -1 both throw.
    EXPECT_THROW(checkedCell(100), OutOfBoundsException);
    EXPECT_THROW(checkedCell(-1), OutOfBoundsException);
    int x = 0;
    EXPECT_EQ(checkedPtr(&x), &x);
    EXPECT_THROW(checkedPtr<int>(nullptr), NilObjectException);
}

TEST(Errors, GuardHandsEscapingErrorsToTheHandler)
{
    QString seen;
    setUnhandledHandler([&](const std::exception &e) { seen = reportText(e); });
    guard([] { throw KeyNotFoundException("k"); });
    EXPECT_EQ(seen, "KeyNotFoundException");
    // Clearing the handler keeps this test's lambda, which captures a local, from being called by
    // later tests.
    setUnhandledHandler({});
}

TEST(Errors, CatchAllShowsThePlaceAndReportsFailure)
{
    testing_support::FakeServices fakes;
    EXPECT_TRUE(catchAll("X Error", [] {}));
    EXPECT_TRUE(fakes.presenter->shown.empty());
    EXPECT_FALSE(catchAll("MSMM List Error", [] { throw OutOfBoundsException(); }));
    ASSERT_EQ(fakes.presenter->shown.size(), 1u);
    EXPECT_EQ(fakes.presenter->shown[0].box.message, "MSMM List Error");
}
