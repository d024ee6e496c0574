// The start-up address check with a stubbed address source.
#include <gtest/gtest.h>

#include "app/startup_address.h"

namespace pendant {
namespace {

using std::chrono::milliseconds;

TEST(AddressCheck, WaitsUntilTheAddressComesUp) {
    int asked = 0;
    const auto source = [&asked] {
        // The increment comes first, so calls 1 to 49 get the wrong address and call 50 the right
        // one. The expected result 49 is therefore the number of wrong answers, not of calls.
        return ++asked < 50 ? QStringLiteral("10.0.0.7") : QStringLiteral("192.168.0.123");
    };
    EXPECT_EQ(wait_for_pendant_address(QStringLiteral("192.168.0.123"), source, milliseconds(0)), 49);
    EXPECT_EQ(asked, 50);
}

TEST(AddressCheck, GivesUpAfterThe181stWrongAnswer) {
    int asked = 0;
    const auto source = [&asked] {
        ++asked;
        return QString();
    };
    try {
        wait_for_pendant_address(QStringLiteral("192.168.0.123"), source, milliseconds(0));
        // FAIL returns from the test without throwing, so the handler below sees only the error
        // from the wait.
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Teaching Pendant's IP address is not correct");
    }
    EXPECT_EQ(asked, 181);
}

TEST(AddressCheck, TheLastChanceStillCounts) {
    int asked = 0;
    // Here 180 wrong answers are still accepted; one more, as in the test above, throws.
    const auto source = [&asked] { return ++asked == 181 ? QStringLiteral("192.168.0.123") : QStringLiteral("x"); };
    EXPECT_EQ(wait_for_pendant_address(QStringLiteral("192.168.0.123"), source, milliseconds(0)), 180);
}

}  // namespace
}  // namespace pendant
