// What the status line shows while a condition lasts: the whole pendant against a simulator of
// the test's own, the condition brought about through the simulator's control port and the real
// widgets, and every frame of the status line filmed for as long as the condition lasts.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonObject>

#include <algorithm>
#include <chrono>
#include <functional>
#include <thread>

#include "link/rblib3_ids.h"
#include "motion/motion_link.h"
#include "tests/support/private_sim.h"
#include "tests/support/whole_pendant.h"

namespace pendant::test {
namespace {

using namespace std::chrono_literals;
using Frame = WholePendant::Frame;
using Clock = WholePendant::Clock;

// Every frame of `film` from the first one that `holds` until `until` must hold as well.
void expect_held(const std::vector<Frame>& film, const std::function<bool(const QString&)>& holds,
                 Clock::time_point until, const char* what) {
    const auto first = std::find_if(film.begin(), film.end(), [&](const Frame& f) { return holds(f.text); });
    if (first == film.end()) {
        std::string shown;
        for (const Frame& f : film) shown += " \"" + f.text.toStdString() + "\"";
        FAIL() << what << " was never shown; the line showed" << shown;
    }
    int checked = 0;
    for (auto f = first; f != film.end() && f->at <= until; ++f, ++checked) {
        EXPECT_TRUE(holds(f->text)) << what << " hidden "
                                    << std::chrono::duration_cast<std::chrono::milliseconds>(f->at - first->at).count()
                                    << " ms after it showed, by \"" << f->text.toStdString() << "\"";
    }
    EXPECT_GT(until - first->at, 2s) << what << " showed only at the end of the hold";
}

QJsonArray joints(SimControl& sim) {
    return sim.request({{"op", "state"}})
        .value(QStringLiteral("state"))
        .toObject()
        .value(QStringLiteral("joints"))
        .toArray();
}

class StatusLine : public ::testing::Test {
protected:
    PrivateSim controller;
    RunTree tree;
};

TEST_F(StatusLine, AJointLimitTextStaysForTheWholeHoldAndNamesTheJoint) {
    const auto limit_text = [](const QString& text) {
        return text.startsWith(QStringLiteral("Position is outside of robot joint's moving ranges.")) &&
               text.contains(QStringLiteral("J5"));
    };
    Clock::time_point released;
    std::vector<Frame> film;
    const int result = WholePendant::run(controller.folder(), tree, [&](WholePendant& pendant, SimControl& sim) {
        QJsonArray near_limit = joints(sim);
        near_limit[4] = 123.6;  // J5 ends at 125
        sim.request({{"op", "set"}, {"joints", near_limit}});
        pendant.film_status_line();
        pendant.press(QStringLiteral("tchJ5HighBtn"), true);
        EXPECT_TRUE(pendant.wait_for_status(limit_text)) << pendant.status_line().toStdString();
        // Held well beyond the poller's clearing of quiet lines (six passes).
        std::this_thread::sleep_for(3s);
        released = Clock::now();
        film = pendant.frames();
        pendant.press(QStringLiteral("tchJ5HighBtn"), false);
    });
    EXPECT_EQ(result, 0);
    expect_held(film, limit_text, released, "the joint limit text");
}

TEST_F(StatusLine, EmergencyStopStaysThroughAnIoSwitchADeviceTestAndAJog) {
    const auto emergency = [](const QString& text) {
        return text.startsWith(QStringLiteral("Emergency Stop\nWhat to do: ")) && text.count(QLatin1Char('\n')) == 1;
    };
    Clock::time_point ended;
    std::vector<Frame> film;
    QJsonArray outputs_after;
    const int result = WholePendant::run(controller.folder(), tree, [&](WholePendant& pendant, SimControl& sim) {
        pendant.film_status_line();
        sim.request({{"op", "set"}, {"estop", 1}});
        ASSERT_TRUE(pendant.wait_for_status(emergency)) << pendant.status_line().toStdString();
        // An output switched on the I/O page: it reaches the controller, its text does not
        // replace the stop's.
        sim.clear_log();
        pendant.click(QStringLiteral("DO1Btn"));
        std::this_thread::sleep_for(600ms);
        // A device test on the settings page.
        pendant.press(QStringLiteral("speakerBtn"), true);
        std::this_thread::sleep_for(300ms);
        pendant.press(QStringLiteral("speakerBtn"), false);
        // A jog, refused by the stopped controller.
        pendant.press(QStringLiteral("tchJ1HighBtn"), true);
        std::this_thread::sleep_for(600ms);
        pendant.press(QStringLiteral("tchJ1HighBtn"), false);
        std::this_thread::sleep_for(1500ms);
        ended = Clock::now();
        film = pendant.frames();
        outputs_after = sim.log(QStringLiteral("command"));
        sim.request({{"op", "set"}, {"estop", 0}});
        // Once the stop is over, the line is free again.
        EXPECT_TRUE(pendant.wait_for_status([&](const QString& text) { return !emergency(text); }, 5s));
    });
    EXPECT_EQ(result, 0);
    expect_held(film, emergency, ended, "\"Emergency Stop\"");
    const bool switched = std::any_of(outputs_after.begin(), outputs_after.end(), [](const QJsonValue& entry) {
        return entry.toObject().value(QStringLiteral("request")).toObject().value(QStringLiteral("cmd")).toInt() ==
               _IOCTRL;
    });
    EXPECT_TRUE(switched) << "the output switch never reached the controller";
}

TEST_F(StatusLine, StopNotConfirmedStaysWhileTheControllerIsSilent) {
    const auto not_confirmed = [](const QString& text) { return text == QLatin1String(kStopNotConfirmed); };
    Clock::time_point until;
    std::vector<Frame> film;
    const int result = WholePendant::run(controller.folder(), tree, [&](WholePendant& pendant, SimControl& sim) {
        pendant.press(QStringLiteral("tchJ1HighBtn"), true);
        std::this_thread::sleep_for(500ms);
        sim.request({{"op", "silent"}});
        std::this_thread::sleep_for(500ms);
        pendant.film_status_line();
        pendant.press(QStringLiteral("tchJ1HighBtn"), false);
        ASSERT_TRUE(pendant.wait_for_status(not_confirmed, 40s)) << pendant.status_line().toStdString();
        // The status goes stale meanwhile (its own texts), a device test is run.
        std::this_thread::sleep_for(1s);
        pendant.press(QStringLiteral("speakerBtn"), true);
        std::this_thread::sleep_for(300ms);
        pendant.press(QStringLiteral("speakerBtn"), false);
        std::this_thread::sleep_for(3s);
        until = Clock::now();
        film = pendant.frames();
        sim.request({{"op", "silent"}, {"on", false}});
        // The controller answers again and the robot is at rest: the stop is no longer in doubt.
        EXPECT_TRUE(pendant.wait_for_status([&](const QString& text) { return !not_confirmed(text); }, 20s));
    });
    EXPECT_EQ(result, 0);
    expect_held(film, not_confirmed, until, "\"Stop not confirmed\"");
}

}  // namespace
}  // namespace pendant::test
