// Setting the controller's clock from the pendant's clock over the remote shell as root, and
// the pendant's device start that does it.
#include "common/app_log.h"
#include "device/device.h"
#include "link/ssh_session.h"
#include "tests/device/memory_i2c_bus.h"
#include "tests/device/recording_pin.h"
#include "tests/support/sim_control.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QFile>
#include <QRegularExpression>

namespace {

using namespace pendant;
using pendant::test::MemoryI2cBus;
using pendant::test::RecordingPin;
using pendant::test::SimControl;
using pendant::test::TempDir;

// An unreadable file gives empty contents, so the checks on the log text then fail instead of the
// helper.
QByteArray read_file(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class ControllerClock : public ::testing::Test {
protected:
    void SetUp() override {
        // Faults and log entries live in the simulator and can outlast a test, so both are cleared
        // before each one. The faults are cleared again afterwards for whichever test uses the
        // simulator next.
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
            // Puts the user in front, so one comparison proves both the command and that root ran
            // it.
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
    // No clock bus is supplied, since the desktop variant takes the time from the host.
    Device device(settings, DeviceParts{}, dir.path());
    device.Device_init();  // the desktop variant only sets the controller's clock
    const QStringList commands = root_commands();
    // Stops the test here on a wrong count, because commands[0] is read below.
    ASSERT_EQ(commands.size(), 3);
    // Matches the shape only, as the host clock moves on. Months, days and hours need two digits
    // here, unlike in the pendant variant.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^root: date -s\\d{4}\\.\\d\\d\\.\\d\\d-\\d\\d:\\d\\d:\\d\\d$"))
                    .match(commands[0])
                    .hasMatch())
        << commands[0].toStdString();
    EXPECT_TRUE(read_file(dir.file("Infolog")).contains("[Window ["));
}

// The pendant's start: lamp off, the buzzer files of the working folder, the controller's
// clock from the clock chip, then one half-second vibration.
TEST_F(ControllerClock, PendantDeviceStartSetsTheLampTheSoundsTheClockAndVibratesOnce) {
    using Levels = std::vector<std::pair<bool, RecordingPin::Clock::time_point>>;
    for (const char* name : {"Buzzer_Sound.mp3", "alarm_Buzzer_Sound.mp3", "Buzzer_Sound.mp3.bak", "notes.txt"}) {
        QFile file(dir.file(QString::fromLatin1(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    PendantSettings settings = sim.settings();
    settings.platform = Platform::Pendant;
    Levels lamp;
    Levels motor;
    auto bus = std::make_unique<MemoryI2cBus>(std::initializer_list<std::uint8_t>{Ds1307::kAddress});
    DeviceParts parts;
    parts.servo_lamp = std::make_unique<RecordingPin>(lamp);
    parts.vibration = std::make_unique<RecordingPin>(motor);
    parts.rtc_bus = std::move(bus);
    Device device(settings, std::move(parts), dir.path());
    ASSERT_TRUE(device.RTC1307_TimeWrite(2030, 11, 2, 8, 4, 5));
    sim.clear_log();

    device.Device_init();

    ASSERT_EQ(lamp.size(), 1u);
    EXPECT_FALSE(lamp[0].first);
    QStringList buzzers = device.buzzer_files();
    buzzers.sort();
    EXPECT_EQ(buzzers, (QStringList{dir.file("Buzzer_Sound.mp3"), dir.file("alarm_Buzzer_Sound.mp3")}));
    // The chip's time, in the pendant's form without leading zeros.
    const QStringList commands = root_commands();
    ASSERT_EQ(commands.size(), 3) << commands.join(" | ").toStdString();
    EXPECT_TRUE(commands[0].startsWith(QStringLiteral("root: date -s2030.11.2-8:4:"))) << commands[0].toStdString();
    EXPECT_EQ(commands[1], QStringLiteral("root: date +%Y-%m-%d-%T"));  // read back before it is kept
    EXPECT_EQ(commands[2], QStringLiteral("root: /sbin/hwclock -w"));
    ASSERT_EQ(motor.size(), 2u);
    EXPECT_TRUE(motor[0].first);
    EXPECT_FALSE(motor[1].first);
    EXPECT_GE(motor[1].second - motor[0].second, std::chrono::milliseconds(500));
    // The lamp went off before the clock was set, the vibration came after it.
    EXPECT_LT(lamp[0].second, motor[0].second);
    EXPECT_TRUE(read_file(dir.file("Infolog")).contains("[Linux [2030.11.2-8:4:"));
}

TEST_F(ControllerClock, UnreachableControllerRaises) {
    PendantSettings settings = sim.settings();
    settings.platform = Platform::Desktop;
    // Makes the simulator refuse at the connect stage, so the error must come out of
    // RobotRTC_Set() itself and not be swallowed there.
    sim.refuse(QStringLiteral("ssh"), QStringLiteral("connect"));
    Device device(settings, DeviceParts{}, dir.path());
    EXPECT_THROW(device.RobotRTC_Set(), SshError);
}

}  // namespace
