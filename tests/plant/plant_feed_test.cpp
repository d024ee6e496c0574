// What the program hands the plant link: a status record as the robot's state (with the
// controller status text and the active alarms), and a kept teach version, told by the version
// store once its outcome is known, as the plant's teach change.
#include <gtest/gtest.h>

#include "app/plant_feed.h"
#include "teach/teach_versions.h"
#include "tests/support/temp_dir.h"

#include <QDateTime>

namespace pendant {
namespace {

// The alarm text joins three sources in a fixed order: `emo` gives "emergency stop", error code 5
// gives "E05" with two digits, and the singular flag gives "singularity".
TEST(PlantFeed, AStatusRecordBecomesTheRobotsStateWithItsTextsAndAlarms) {
    StatusRecord r;
    r.position.pose.coords = {500, 10, 600, 180, 0, 180};
    r.position.joints = {1, 2, 3, 4, 5, 6};
    r.svon = 1;
    r.emo = 1;
    r.system_status = 10;
    r.error_code = 5;
    r.alarms.singular = true;
    r.bits.I_CPU_MODE21 = 3;
    r.serial = "R77";
    // The record's time is handed in separately, and 1234 comes back unchanged as record_ms.
    const plant::RobotState s = plant_state(r, 1234);
    EXPECT_EQ(s.coords[0], 500);
    EXPECT_EQ(s.joints[5], 6);
    EXPECT_TRUE(s.servo);
    EXPECT_TRUE(s.emergency_stop);
    EXPECT_EQ(s.key_mode, 3);
    EXPECT_EQ(s.serial, "R77");
    EXPECT_EQ(s.record_ms, 1234);
    EXPECT_EQ(s.alarms, "emergency stop, E05, singularity");
    // The wording for the status code is left open; it only has to exist and fit on one line.
    EXPECT_FALSE(s.status_text.empty());
    EXPECT_EQ(s.status_text.find('\n'), std::string::npos) << "one line for the plant";
}

// Keeping and telling are two steps: keep_content() returns the version's number without calling
// the follower, and set_outcome() with that number calls it once.
TEST(PlantFeed, AKeptVersionIsToldOnceItsOutcomeIsKnown) {
    test::TempDir dir;
    teach::TeachVersions store(dir.path());
    std::vector<plant::TeachChange> told;
    store.follow([&told](const std::string& program, const teach::TeachVersion& version) {
        told.push_back(plant_teach_change(program, version));
    });
    teach::TeachVersion info;
    info.time = "2031-07-04 13:14:15";
    info.operator_ = "EXPERT admin";
    info.action = "Replace";
    const std::int64_t number = store.keep_content("pick", "before", info);
    EXPECT_TRUE(told.empty()) << "told before the change was written and sent";
    // Each row holds place, field, old value and new value. The first becomes "pick [2] PosX
    // 500.000 -> 512.500", and rows are joined by a line break with none at the end.
    store.set_outcome("pick", number,
                      {{"pick [2]", "PosX", "500.000", "512.500"}, {"pick [2]", "PosY", "10.000", "12.000"}},
                      teach::UploadResult::Sent);
    // Fatal, because the checks below index the first element.
    ASSERT_EQ(told.size(), 1U);
    EXPECT_EQ(told[0].program, "pick");
    EXPECT_EQ(told[0].version, number);
    EXPECT_EQ(told[0].action, "Replace");
    EXPECT_EQ(told[0].upload, "sent");
    EXPECT_EQ(told[0].operator_, "EXPERT admin");
    EXPECT_EQ(told[0].changes, "pick [2] PosX 500.000 -> 512.500\npick [2] PosY 10.000 -> 12.000");
    // Computed through local time like the text it came from, so the test holds in any time zone.
    EXPECT_EQ(told[0].time_ms,
              QDateTime::fromString(QStringLiteral("2031-07-04 13:14:15"), QStringLiteral("yyyy-MM-dd hh:mm:ss"))
                  .toMSecsSinceEpoch());
}

}  // namespace
}  // namespace pendant
