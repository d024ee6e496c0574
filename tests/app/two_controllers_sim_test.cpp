// Two controllers in one process: every link, motion status and watcher serves the controller
// it was given and no other, so nothing the pendant shares is process-wide.
#include "app/varo_pass.h"
#include "app/watchers_alarm.h"
#include "app/watchers_link.h"
#include "link/controller_link.h"
#include "link/rblib3.h"
#include "link/rblib3_ids.h"
#include "motion/motion_status.h"
#include "tests/support/off_gui_thread.h"
#include "tests/support/private_sim.h"
#include "tests/support/sim_control.h"
#include "tests/support/wait_until.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonObject>

#include <atomic>
#include <memory>

namespace pendant {
namespace {

// The command ids a simulator received since its log was last cleared.
QList<int> received(test::SimControl& sim) {
    QList<int> ids;
    for (const auto& entry : sim.log(QStringLiteral("command"))) {
        ids << entry.toObject().value(QStringLiteral("request")).toObject().value(QStringLiteral("cmd")).toInt();
    }
    return ids;
}

// One controller as the pendant sees it: its link (opened) and the motion status its alarm
// watcher writes.
struct Controller {
    explicit Controller(const PendantSettings& settings) {
        auto robot = std::make_shared<Robot>(settings.controller_host.toStdString(), settings.command_port);
        EXPECT_TRUE(pendant::test::off_gui_thread([&] { return robot->open(); })) << robot->last_connect_error();
        link.rb.store(robot);
        link.rb_opened.store(true);
    }
    ~Controller() {
        if (const auto robot = link.rb.exchange(nullptr)) robot->close();
    }
    ControllerLink link;
    MotionStatus motion;
    VaroShared poller;  // what a status poller would have published
};

class TwoControllers : public ::testing::Test {
protected:
    void SetUp() override {
        // A reset drops the simulator's connections: the links open after it.
        first_sim.request({{"op", "reset"}});
        first = std::make_unique<Controller>(first_sim.settings());
        second = std::make_unique<Controller>(second_sim.settings());
        first_sim.clear_log();
        second_sim.clear_log();
    }

    test::PrivateSim second_process;
    test::SimControl first_sim;
    test::SimControl second_sim{second_process.folder()};
    std::unique_ptr<Controller> first;
    std::unique_ptr<Controller> second;
};

TEST_F(TwoControllers, EachLinkReachesOnlyItsOwnController) {
    ASSERT_NE(first_sim.settings().command_port, second_sim.settings().command_port);
    EXPECT_TRUE(first->link.rb.load()->mark().ok());
    EXPECT_EQ(Alarm_Checker::rb_queue_depth(second->link), 0);
    EXPECT_EQ(received(first_sim), QList<int>{_MARK});
    EXPECT_EQ(received(second_sim), QList<int>{_SYSSTS});
}

TEST_F(TwoControllers, EachAlarmWatcherWritesOnlyItsOwnMotionStatus) {
    for (Controller* c : {first.get(), second.get()}) {
        c->poller.svon.store(1);
        c->motion.ret_moving.store(true);
    }
    first->poller.check_list.store({true, false, false});  // singular on the first robot only
    std::atomic<int> first_alerts{0}, second_alerts{0};
    Alarm_Checker first_watcher(
        first->poller, first->link, first->motion, [&] { ++first_alerts; }, [] { return 1; });
    Alarm_Checker second_watcher(
        second->poller, second->link, second->motion, [&] { ++second_alerts; }, [] { return 1; });
    first_watcher.check_once();
    second_watcher.check_once();
    EXPECT_FALSE(first->motion.ret_singular.load());
    EXPECT_EQ(first->motion.stsmsg_text(), kSingularText);
    EXPECT_EQ(first_alerts.load(), 1);
    EXPECT_TRUE(second->motion.ret_singular.load());
    EXPECT_EQ(second->motion.stsmsg_text(), "");
    EXPECT_EQ(second_alerts.load(), 0);
}

TEST_F(TwoControllers, ALostLinkEmptiesOnlyItsOwnLink) {
    std::atomic<int> lost{0};
    Socket_Checker watcher(
        first_sim.settings(), first->link, [&lost] { ++lost; },
        [](const std::stop_token&) { return false; });  // the first controller stops answering
    pendant::test::off_gui_thread([&] { watcher.connect(); });
    watcher.start();
    ASSERT_TRUE(test::wait_until([&] { return lost.load() == 1; }));
    EXPECT_EQ(first->link.rb.load(), nullptr);
    ASSERT_NE(second->link.rb.load(), nullptr);
    EXPECT_TRUE(second->link.rb.load()->mark().ok());
    watcher.disconnect();
}

}  // namespace
}  // namespace pendant
