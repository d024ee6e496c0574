// The plant link in the whole program, against a simulator and a broker of the test's own: the
// node and the robot are born at start, a jog's motion reaches the plant as data, a frozen
// broker leaves the jog as it was (it moves while held and stops on release, the screen never
// stalls), an emergency stop's event reaches the plant, and the robot device dies when the
// controller is gone.
#include <gtest/gtest.h>

#include <QFile>
#include <QLabel>
#include <QJsonArray>
#include <QTimer>

#include <sys/stat.h>

#include "app/gui_stall_watchdog.h"
#include "app/startup.h"
#include "app/startup_terminate.h"
#include "tests/plant/plant_fixture.h"
#include "tests/support/gui_harness.h"
#include "tests/support/private_sim.h"
#include "tests/support/wait_until.h"
#include "ui/mainwindow/mainwindow.h"
#include "ui/mainwindow/mainwindow_page_switch.h"

#include <QPushButton>

namespace pendant::test {
namespace {

constexpr int kAbortM = 21;

// The simulator's credentials with the broker's password added, owner-only as the rule wants.
QString credentials_with_plant_password(const PendantSettings& settings, const Broker& broker, const TempDir& dir) {
    QFile original(settings.credentials_file);
    EXPECT_TRUE(original.open(QIODevice::ReadOnly));
    const QString path = dir.file(QStringLiteral("credentials.ini"));
    QFile copy(path);
    EXPECT_TRUE(copy.open(QIODevice::WriteOnly));
    copy.write(original.readAll() + "\nplant_password=" + broker.password().toUtf8() + "\n");
    copy.close();
    ::chmod(path.toLocal8Bit().constData(), 0600);
    return path;
}

double joint1(SimControl& sim) {
    const QJsonObject state = sim.request({{"op", "state"}}).value(QStringLiteral("state")).toObject();
    return state.value(QStringLiteral("joints")).toArray().at(0).toDouble();
}

auto of_type(const char* type) {
    return [type](const HostMessage& m) { return m.type == QString::fromLatin1(type); };
}

TEST(PlantInTheProgram, BirthJogDataFrozenBrokerAndControllerLoss) {
    PrivateSim private_sim;
    SimControl sim(private_sim.folder());
    Broker broker;
    HostApp host(broker);
    TempDir secrets;
    PendantSettings settings = private_sim.settings();
    settings.plant.broker = broker.url();
    settings.plant.group_id = QStringLiteral("cell-1");
    settings.plant.edge_node_id = QStringLiteral("tp-7");
    settings.plant.username = kBrokerUser;
    settings.plant.publish_period_ms = 100;
    settings.credentials_file = credentials_with_plant_password(settings, broker, secrets);
    RunTree tree;

    int device_birth = -1, moved_data = -1, device_death = -1, speed_known = -1, stop_event = -1;
    double j1_before_frozen = 0, j1_frozen = 0;
    bool stopped_while_frozen = false;
    qint64 longest_stall_ms = -1;
    Startup* running = nullptr;

    StartupOptions options = test_startup_options(settings, tree);
    options.on_terminate_screen = [](TerminateScreen& screen) {
        QTimer::singleShot(0, &screen, [&screen] { screen.close_button()->click(); });
    };
    options.on_main_window = [&](MainWindow& window) {
        QTimer::singleShot(0, &window, [&] {
            ASSERT_TRUE(wait_until([&window] { return window.motion_status().health.status_live(); }, 20000));
            device_birth = host.wait_for(of_type("DBIRTH"), 10000);
            window.Action_teaching();
            wait_until([&window] { return !window.page_switch().pending(); }, 5000);

            // A jog moves J1; the plant sees J1 change.
            press(QStringLiteral("tchJ1HighBtn"));
            moved_data = host.wait_for(
                [](const HostMessage& m) {
                    return m.type == QStringLiteral("DDATA") && m.has_metric(QStringLiteral("Joint/J1"));
                },
                10000, std::max(device_birth, 0));
            release(QStringLiteral("tchJ1HighBtn"));
            wait_until([] { return false; }, 500);
            // The screen's jog speed goes out with the robot's metrics.
            speed_known = host.wait_for(
                [](const HostMessage& m) {
                    const QJsonObject speed = m.metric(QStringLiteral("Speed %"));
                    return !speed.isEmpty() && !speed.value(QStringLiteral("is_null")).toBool() &&
                           speed.value(QStringLiteral("value")).toInt() > 0;
                },
                5000);

            // The broker frozen: the jog moves while held and stops on release as before.
            broker.freeze();
            if (GuiStallWatchdog* watchdog = running->gui_watchdog()) watchdog->reset_longest();
            sim.clear_log();
            j1_before_frozen = joint1(sim);
            press(QStringLiteral("tchJ1HighBtn"));
            wait_until([&] { return joint1(sim) > j1_before_frozen + 0.5; }, 5000);
            release(QStringLiteral("tchJ1HighBtn"));
            stopped_while_frozen = wait_until([&] { return received_command_ids(sim).contains(kAbortM); }, 5000);
            j1_frozen = joint1(sim);
            wait_until([] { return false; }, 1500);
            if (GuiStallWatchdog* watchdog = running->gui_watchdog()) {
                longest_stall_ms = watchdog->longest_stall().count();
            }
            broker.thaw();

            // An emergency stop on the controller: the event log's entry reaches the plant.
            sim.request({{"op", "set"}, {"estop", true}});
            stop_event = host.wait_for(
                [](const HostMessage& m) {
                    return m.type == QStringLiteral("NDATA") &&
                           m.metric(QStringLiteral("Event/Code")).value(QStringLiteral("value")).toString() ==
                               QStringLiteral("EMS");
                },
                10000);
            sim.request({{"op", "set"}, {"estop", false}});

            // The controller gone: no more status, the robot device dies.
            private_sim.fixture("stop");
            device_death = host.wait_for(of_type("DDEATH"), 15000, std::max(moved_data, 0));
            window.close();
        });
    };
    Startup startup(std::move(options));
    running = &startup;
    startup.run();

    EXPECT_GE(host.wait_for(of_type("NBIRTH"), 0), 0) << "no node birth";
    ASSERT_GE(device_birth, 0) << "no robot device birth";
    EXPECT_TRUE(host.messages()[static_cast<std::size_t>(device_birth)].topic.startsWith(
        QStringLiteral("spBv1.0/cell-1/DBIRTH/tp-7/")));
    EXPECT_GE(moved_data, 0) << "the jog's motion did not reach the plant";
    EXPECT_GE(speed_known, 0) << "the jog speed did not reach the plant";
    EXPECT_GT(j1_frozen, j1_before_frozen + 0.5) << "the jog did not move with the broker frozen";
    EXPECT_TRUE(stopped_while_frozen) << "the release's stop did not reach the controller with the broker frozen";
    EXPECT_GE(longest_stall_ms, 0);
    EXPECT_LT(longest_stall_ms, 250) << "the screen stalled with the broker frozen";
    EXPECT_GE(stop_event, 0) << "the emergency stop's event did not reach the plant";
    EXPECT_GE(device_death, 0) << "no device death after the controller was stopped";
}

// A broker that refuses the pendant's login: the settings page says so and why, and the pendant
// works on with a live status.
TEST(PlantInTheProgram, ARefusedLoginIsShownOnTheSettingsPageAndThePendantWorksOn) {
    PrivateSim private_sim;
    Broker broker;
    HostApp host(broker);
    TempDir secrets;
    PendantSettings settings = private_sim.settings();
    settings.plant.broker = broker.url();
    settings.plant.username = kBrokerUser;
    Broker other;  // its password is not the one of `broker`
    settings.credentials_file = credentials_with_plant_password(settings, other, secrets);
    RunTree tree;
    QString shown;
    bool live = false;

    StartupOptions options = test_startup_options(settings, tree);
    options.on_terminate_screen = [](TerminateScreen& screen) {
        QTimer::singleShot(0, &screen, [&screen] { screen.close_button()->click(); });
    };
    options.on_main_window = [&](MainWindow& window) {
        QTimer::singleShot(0, &window, [&] {
            live = wait_until([&window] { return window.motion_status().health.status_live(); }, 20000);
            wait_until(
                [&] {
                    auto* label = window.findChild<QLabel*>(QStringLiteral("plantStatusLbl"));
                    if (label != nullptr && label->isVisibleTo(label->parentWidget())) shown = label->text();
                    return !shown.isEmpty();
                },
                10000);
            live = live && window.motion_status().health.status_live();
            window.close();
        });
    };
    Startup startup(std::move(options));
    startup.run();

    EXPECT_TRUE(live) << "the pendant lost its status";
    EXPECT_TRUE(shown.contains(QStringLiteral("refused the login"))) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("plant_password"))) << shown.toStdString();
    EXPECT_FALSE(shown.contains(other.password()));
    EXPECT_LT(host.wait_for(of_type("NBIRTH"), 0), 0);
}

}  // namespace
}  // namespace pendant::test
