// Setting the controller's clock from the pendant's clock over the remote shell as root.
#include "common/app_log.h"
#include "device/device.h"
#include "link/ssh_session.h"
#include "tests/device/memory_i2c_bus.h"
#include "tests/support/sim_control.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QFile>
#include <QRegularExpression>

namespace {

using namespace pendant;
using pendant::test::MemoryI2cBus;
using pendant::test::SimControl;
using pendant::test::TempDir;

QByteArray read_file(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class ControllerClock : public ::testing::Test {
protected:
    void SetUp() override {
        sim.clear_faults();
        sim.clear_log();
        configure_app_log({dir.file_std("Infolog"), 1 << 20, 1, false});
    }
    void TearDown() override { sim.clear_faults(); }

    // Who ran each shell line, and the line.
    QStringList root_commands() {
        QStringList lines;
        for (const auto& entry : sim.log(QStringLiteral("ssh"))) {
            const QJsonObject e = entry.toObject();
            lines << e.value(QStringLiteral("user")).toString() + ": " + e.value(QStringLiteral("command")).toString();
        }
        return lines;
    }

    SimControl sim;
    TempDir dir;
};

TEST_F(ControllerClock, PendantSendsTheClockChipsTimeWithoutLeadingZeros) {
    PendantSettings settings = sim.settings();
    settings.platform = Platform::Pendant;
    DeviceParts parts;
    parts.rtc_bus = std::make_unique<MemoryI2cBus>(std::initializer_list<std::uint8_t>{Ds1307::kAddress});
    Device device(settings, std::move(parts), dir.path());
    device.RTC1307_TimeWrite(2024, 3, 5, 9, 7, 30);
    EXPECT_EQ(device.RTC1307_TimeRead(), "2024-03-05 09:07:30");

    device.RobotRTC_Set();
    EXPECT_EQ(root_commands(),
              (QStringList{"root: date -s2024.3.5-9:7:30", "root: date +%Y-%m-%d-%T", "root: /sbin/hwclock -w"}));
    const QByteArray log = read_file(dir.file("Infolog"));
    EXPECT_TRUE(log.contains("[RTC1307_TimeWrite 2024-03-05 09:07:30]")) << log.toStdString();
    EXPECT_TRUE(log.contains("[Linux [2024.3.5-9:7:30]]")) << log.toStdString();
    // The controller now runs on the pendant's time (a second or two may have passed).
    EXPECT_TRUE(log.contains("[Robot 2024-03-05-09:07:3")) << log.toStdString();
}

TEST_F(ControllerClock, DesktopSendsTheHostClockWithTwoDigitFields) {
    PendantSettings settings = sim.settings();
    settings.platform = Platform::Desktop;
    Device device(settings, DeviceParts{}, dir.path());
    device.Device_init();  // the desktop variant only sets the controller's clock
    const QStringList commands = root_commands();
    ASSERT_EQ(commands.size(), 3);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^root: date -s\\d{4}\\.\\d\\d\\.\\d\\d-\\d\\d:\\d\\d:\\d\\d$"))
                    .match(commands[0])
                    .hasMatch())
        << commands[0].toStdString();
    EXPECT_TRUE(read_file(dir.file("Infolog")).contains("[Window ["));
}

TEST_F(ControllerClock, UnreachableControllerRaises) {
    PendantSettings settings = sim.settings();
    settings.platform = Platform::Desktop;
    sim.refuse(QStringLiteral("ssh"), QStringLiteral("connect"));
    Device device(settings, DeviceParts{}, dir.path());
    EXPECT_THROW(device.RobotRTC_Set(), SshError);
}

}  // namespace
