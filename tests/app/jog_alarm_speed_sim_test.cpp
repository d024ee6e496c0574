// A jog that starts while the controller already indicates an alarm goes at the low speed from
// its first step: the whole pendant against a simulator of its own, the alarm forced through the
// control port, a jog button held through the real widgets, the steps read from what the
// controller received.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonObject>

#include <chrono>
#include <thread>
#include <vector>

#include "link/rblib3_ids.h"
#include "motion/jog_constants.h"
#include "tests/support/private_sim.h"
#include "tests/support/whole_pendant.h"

namespace pendant::test {
namespace {

using namespace std::chrono_literals;

// The speeds (on the wire: m/s) of the motion commands `cmd` the controller received.
std::vector<double> step_speeds(SimControl& sim, int cmd) {
    std::vector<double> speeds;
    for (const auto& entry : sim.log(QStringLiteral("command"))) {
        const QJsonObject request = entry.toObject().value(QStringLiteral("request")).toObject();
        if (request.value(QStringLiteral("cmd")).toInt() == cmd) {
            speeds.push_back(request.value(QStringLiteral("params")).toArray().at(1).toDouble());
        }
    }
    return speeds;
}

// Waits until the status poller has run `passes` more passes (each runs the status script).
void wait_for_poller_passes(SimControl& sim, int passes) {
    const auto count = [&sim] { return sim.ssh_commands().filter(QStringLiteral("read_position")).size(); };
    const auto start = count();
    for (int i = 0; i < 200 && count() < start + passes; ++i) std::this_thread::sleep_for(20ms);
}

struct AlarmCase {
    const char* name;
    const char* alarm;  // the controller's indication, forced on
    const char* button;
};

void PrintTo(const AlarmCase& row, std::ostream* os) { *os << row.name; }

class JogUnderAnAlarm : public ::testing::TestWithParam<AlarmCase> {};

TEST_P(JogUnderAnAlarm, StartsAtTheLowSpeed) {
    const AlarmCase& row = GetParam();
    PrivateSim controller;
    RunTree tree;
    std::vector<double> speeds;
    const int result = WholePendant::run(controller.folder(), tree, [&](WholePendant& pendant, SimControl& sim) {
        sim.request({{"op", "set"}, {"alarms", QJsonObject{{QString::fromLatin1(row.alarm), 1}}}});
        wait_for_poller_passes(sim, 2);
        sim.clear_log();
        pendant.press(QString::fromLatin1(row.button), true);
        std::this_thread::sleep_for(1500ms);
        pendant.press(QString::fromLatin1(row.button), false);
        speeds = step_speeds(sim, _CPMOVE);
    });
    EXPECT_EQ(result, 0);
    // Speed 40 %: 20 mm/s, 8 mm/s in the low speed mode.
    const double low = JOG_CP_SPD * 0.4 * LOW_SPEED_FACTOR / 1000.0;
    ASSERT_GE(speeds.size(), 4U) << "the jog sent fewer than four steps";
    for (std::size_t n = 0; n < speeds.size(); ++n) EXPECT_NEAR(speeds[n], low, 1e-9) << "step " << n + 1;
}

INSTANTIATE_TEST_SUITE_P(Rows, JogUnderAnAlarm,
                         ::testing::Values(AlarmCase{"speed_limit", "speed_limit", "tchXHighBtn"},
                                           AlarmCase{"angle_limit", "angle_limit", "tchYLowBtn"},
                                           AlarmCase{"singular_point", "singular", "tchZHighBtn"}),
                         [](const ::testing::TestParamInfo<AlarmCase>& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace pendant::test
