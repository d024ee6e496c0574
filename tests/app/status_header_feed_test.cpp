// The record's part of the status header: the controller status as the status box shows it, on
// one line, with a tone for how serious it is; servo, stop and key switch as the record has them.
#include <gtest/gtest.h>

#include "app/status_header_feed.h"

namespace pendant {
namespace {

using ui::HeaderTone;

TEST(StatusHeaderRecordPart, EachSystemStatusHasTheStatusBoxCodeAndATone) {
    struct Case {
        int status, code;
        QString shown_code;
        bool has_text;
        HeaderTone tone;
    };
    const std::vector<Case> cases = {
        {4, 0, QStringLiteral("TCH"), false, HeaderTone::Quiet},
        {2, 0, QStringLiteral("AUTO"), false, HeaderTone::Quiet},
        {6, 0, QStringLiteral("RUN"), false, HeaderTone::Quiet},
        {10, 5, QStringLiteral("E05"), true, HeaderTone::Danger},
        {11, 1, QStringLiteral("C01"), true, HeaderTone::Danger},
        {3, 0, QStringLiteral("INC"), false, HeaderTone::Warning},
        {12, 5, QStringLiteral("U05"), false, HeaderTone::Warning},
        {13, 5, QStringLiteral("R05"), false, HeaderTone::Warning},
        {14, 1, QStringLiteral("S14 E01"), true, HeaderTone::Warning},
    };
    for (const Case& c : cases) {
        StatusRecord record;
        record.system_status = c.status;
        record.error_code = c.code;
        const HeaderRecordPart part = header_record_part(record);
        EXPECT_EQ(part.controller_status.code, c.shown_code) << c.status;
        EXPECT_EQ(!part.controller_status.text.isEmpty(), c.has_text) << c.status;
        EXPECT_FALSE(part.controller_status.text.contains(QLatin1Char('\n'))) << c.status;
        EXPECT_EQ(part.controller_status.tone, c.tone) << c.status;
    }
}

TEST(StatusHeaderRecordPart, ServoStopAndKeySwitchAreTheRecordsOwn) {
    const StatusRecord record =
        parse_status_record("1,2,3,4,5,6,0,0,0,0,0,0,0,0,0,0,0,3,64,0,HXK0605P,SN,V1.5.3-sim,b1,0,32,0,0,0,0,,0,0");
    const HeaderRecordPart part = header_record_part(record);
    EXPECT_TRUE(part.servo_on);
    EXPECT_TRUE(part.emergency_stop);
    EXPECT_EQ(part.key_mode, 1);  // IN_RH 32: bit 5 only
    EXPECT_EQ(part.controller_status.code, QStringLiteral("TCH"));
}

}  // namespace
}  // namespace pendant
