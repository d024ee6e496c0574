// A client given up as lost (the link watcher's decision): a call waiting on a silent
// controller returns at once, later calls fail without reaching the controller, and no
// permission release is ever sent, also when the last holder destroys the client.
#include "link/controller_link.h"
#include "link/rblib3.h"
#include "tests/support/sim_control.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>

namespace pendant {
namespace {

using namespace std::chrono_literals;

TEST(Rblib3Abandon, AGivenUpLinkWakesItsCallerAndNeverSendsARelease) {
    test::SimControl sim;
    sim.request({{"op", "reset"}});
    const PendantSettings settings = sim.settings();
    ControllerLink link;
    link.rb.store(std::make_shared<Robot>(settings.controller_host.toStdString(), settings.command_port));
    std::shared_ptr<Robot> holder = link.rb.load();  // a watcher's copy for one call
    ASSERT_TRUE(holder->open()) << holder->last_connect_error();
    ASSERT_TRUE(holder->acq_permission().ok());

    // The controller goes silent while a watcher waits for a reply.
    sim.request({{"op", "delay"}, {"ms", 20000}});
    auto waiting = std::async(std::launch::async, [holder] { return holder->syssts(5); });
    ASSERT_EQ(waiting.wait_for(300ms), std::future_status::timeout);
    sim.clear_log();

    link.give_up();
    EXPECT_EQ(link.rb.load(), nullptr);
    ASSERT_EQ(waiting.wait_for(1s), std::future_status::ready) << "the waiting call was not woken";
    EXPECT_FALSE(waiting.get().ok());
    EXPECT_FALSE(holder->abortm().ok());
    EXPECT_FALSE(holder->open());
    holder.reset();  // the last holder lets go: its destructor must not release either

    sim.request({{"op", "clear_faults"}});
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(sim.log(QStringLiteral("command")).size(), 0) << "the controller received a request after the give-up";
}

// Who ended the connection decides what the pendant does next: a channel the controller closed
// is a lost link, a reply time-out or the client's own close is not.
TEST(Rblib3Abandon, AChannelTheControllerClosedIsToldApartFromATimeOutAndOurOwnClose) {
    test::SimControl sim;
    sim.request({{"op", "reset"}});
    const PendantSettings settings = sim.settings();
    const auto opened = [&settings] {
        auto robot = std::make_shared<Robot>(settings.controller_host.toStdString(), settings.command_port);
        EXPECT_TRUE(robot->open()) << robot->last_connect_error();
        return robot;
    };

    const auto timed_out = opened();
    timed_out->set_reply_timeout(300ms);
    sim.request({{"op", "delay"}, {"ms", 1000}, {"count", 1}});
    EXPECT_FALSE(timed_out->nop().ok());
    EXPECT_FALSE(timed_out->ended_by_controller()) << timed_out->last_channel_error();

    const auto closed_by_us = opened();
    closed_by_us->close();
    EXPECT_FALSE(closed_by_us->nop().ok());
    EXPECT_FALSE(closed_by_us->ended_by_controller());

    const auto dropped = opened();
    sim.request({{"op", "close_command"}, {"when", "now"}});
    EXPECT_FALSE(dropped->nop().ok());
    EXPECT_TRUE(dropped->ended_by_controller()) << dropped->last_channel_error();
}

}  // namespace
}  // namespace pendant
