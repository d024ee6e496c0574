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
    sim.request({{"op", "clear_faults"}});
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

}  // namespace
}  // namespace pendant
