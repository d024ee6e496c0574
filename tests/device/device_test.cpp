/*
 * Tests the pendant's device layer without hardware: the clock chip is a register array behind an
 * in-memory bus, and the lamp and motor pins append each level with its time to a vector owned by
 * the test. A Device takes its parts by move and is built for either the pendant or the desktop,
 * and the tests compare how the two behave. Waiting is judged by elapsed time, with lower bounds
 * for pauses that must happen and upper bounds for those that must not. Log checks first point the
 * application log at a file in the TempDir.
 */
#include "device/device.h"
#include "common/app_log.h"
#include "device/ds1307.h"
#include "device/pendant_load.h"
#include "tests/device/memory_i2c_bus.h"
#include "tests/device/recording_pin.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QFile>
#include <QRegularExpression>

#include <chrono>
#include <cstdlib>
#include <vector>

namespace {

using namespace pendant;
using pendant::test::MemoryI2cBus;
using pendant::test::RecordingPin;
using pendant::test::TempDir;
using Clock = std::chrono::steady_clock;

void write_file(const QString& path, const QByteArray& content) {
    QFile f(path);
    // A failed ASSERT returns from this helper only; the calling test goes on.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(content);
}

// An unreadable file gives empty content, so a log that was not written fails the contains()
// checks instead of needing its own.
QByteArray read_file(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

PendantSettings settings_for(Platform platform) {
    PendantSettings s;
    s.platform = platform;
    return s;
}

TEST(Ds1307, RegistersAreBcdWithTheClockRunningAndWeekdayOne) {
    struct Case {
        ClockTime time;
        // In chip order: seconds, minutes, hours, weekday, day, month, two-digit year. In BCD the
        // decimal digits are the hex digits, so 59 is 0x59 and 2024 ends as 0x24.
        std::array<std::uint8_t, 7> registers;
    };
    const Case cases[] = {
        {{2024, 3, 5, 9, 7, 30}, {0x30, 0x07, 0x09, 0x01, 0x05, 0x03, 0x24}},
        {{2099, 12, 31, 23, 59, 59}, {0x59, 0x59, 0x23, 0x01, 0x31, 0x12, 0x99}},
        {{2000, 1, 1, 0, 0, 0}, {0x00, 0x00, 0x00, 0x01, 0x01, 0x01, 0x00}},
        {{2024, 2, 29, 12, 0, 0}, {0x00, 0x00, 0x12, 0x01, 0x29, 0x02, 0x24}},
    };
    for (const Case& c : cases) {
        MemoryI2cBus bus({Ds1307::kAddress});
        // Bit 7 of the seconds register stops the oscillator. The expected values have it clear,
        // so writing the time must also start the chip.
        bus.registers[Ds1307::kAddress][0] = 0x80;  // a halted chip, as after a battery change
        Ds1307 rtc(bus);
        rtc.write(c.time);
        for (std::size_t i = 0; i < 7; ++i) {
            EXPECT_EQ(bus.registers[Ds1307::kAddress][i], c.registers[i])
                << c.time.clock_text().toStdString() << " register " << i;
        }
        EXPECT_EQ(rtc.read(), c.time);
    }
}

TEST(Ds1307, ReadsTwelveHourModeAndIgnoresTheHaltBit) {
    // 0x80 | 0x15 seconds (halted), 12-hour mode 11 PM, 12 AM.
    EXPECT_EQ(ds1307_time({0x95, 0x07, 0x40 | 0x20 | 0x11, 3, 0x05, 0x03, 0x24}).clock_text(), "2024-03-05 23:07:15");
    // 0x40 selects 12-hour mode, 0x20 means PM and the rest is the BCD hour. Twelve is the special
    // case: 12 AM is hour 0 and 12 PM stays 12, while 11 PM above becomes 23.
    EXPECT_EQ(ds1307_time({0x00, 0x00, 0x40 | 0x12, 3, 0x05, 0x03, 0x24}).hour, 0);
    EXPECT_EQ(ds1307_time({0x00, 0x00, 0x40 | 0x20 | 0x12, 3, 0x05, 0x03, 0x24}).hour, 12);
}

TEST(Ds1307, RefusesTimesTheChipCannotHold) {
    // The year register holds two digits for 2000 to 2099, so the years on either side are
    // refused. 2023 is no leap year, which rules out its February 29.
    const ClockTime bad[] = {{1999, 1, 1, 0, 0, 0},  {2100, 1, 1, 0, 0, 0},  {2023, 2, 29, 0, 0, 0},
                             {2024, 13, 1, 0, 0, 0}, {2024, 1, 1, 24, 0, 0}, {2024, 1, 1, 0, 60, 0}};
    for (const ClockTime& t : bad) EXPECT_THROW((void)ds1307_registers(t), std::invalid_argument);
}

TEST(PendantDevice, ClockWrittenAndReadBackThroughTheBus) {
    TempDir dir;
    auto bus = std::make_unique<MemoryI2cBus>(std::initializer_list<std::uint8_t>{Ds1307::kAddress});
    // The bus is about to be moved into the device; this plain pointer keeps it observable but
    // does not own it, so it must not be used after the device is gone.
    MemoryI2cBus* chip = bus.get();
    DeviceParts parts;
    parts.rtc_bus = std::move(bus);
    Device device(settings_for(Platform::Pendant), std::move(parts), dir.path());
    device.RTC1307_TimeWrite(2024, 3, 5, 9, 7, 30);
    EXPECT_EQ(device.RTC1307_TimeRead(), "2024-03-05 09:07:30");
    // Neither construction nor the read in between may add to the count.
    EXPECT_EQ(chip->writes, 1);
    // A date that does not exist is refused by an exception, not turned into March 1.
    EXPECT_THROW(device.RTC1307_TimeWrite(2024, 2, 30, 0, 0, 0), std::invalid_argument);
}

TEST(PendantDevice, WithoutClockChipFallsBackToTheSystemClock) {
    TempDir dir;
    DeviceParts parts;
    parts.rtc_bus = std::make_unique<MemoryI2cBus>(std::initializer_list<std::uint8_t>{});  // nothing at 0x68
    // Nothing answers on this bus, so the write has no effect on later reads, which follow the
    // system clock.
    Device device(settings_for(Platform::Pendant), std::move(parts), dir.path());
    device.RTC1307_TimeWrite(2024, 3, 5, 9, 7, 30);  // logged, nothing to write to
    const QString now = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd"));
    EXPECT_TRUE(device.RTC1307_TimeRead().startsWith(now));
}

// The desktop cannot set the host's clock: the pendant clock follows the time set from then
// on, and the board without a clock chip says that it did not set it.
TEST(PendantDevice, TheTimeSetIsThePendantClockOnTheDesktopToo) {
    TempDir dir;
    Device desktop(settings_for(Platform::Desktop), DeviceParts{}, dir.path());
    EXPECT_TRUE(desktop.RTC1307_TimeWrite(2031, 2, 3, 4, 5, 6));
    // The set clock keeps running, so the text stops before the last minute digit. From 04:05:06
    // that leaves almost five minutes before the check could fail.
    EXPECT_TRUE(desktop.RTC1307_TimeRead().startsWith(QStringLiteral("2031-02-03 04:0")))
        << desktop.RTC1307_TimeRead().toStdString();
    EXPECT_THROW(desktop.RTC1307_TimeWrite(2024, 2, 30, 0, 0, 0), std::invalid_argument);

    DeviceParts parts;
    parts.rtc_bus = std::make_unique<MemoryI2cBus>(std::initializer_list<std::uint8_t>{});
    Device chipless(settings_for(Platform::Pendant), std::move(parts), dir.path());
    // The return value is how a caller learns that the time was not kept; a missing chip is no
    // exception, unlike a bad date.
    EXPECT_FALSE(chipless.RTC1307_TimeWrite(2031, 2, 3, 4, 5, 6));
}

TEST(PendantLoad, TemperatureTextFromTheThermalFile) {
    TempDir dir;
    // The file holds thousandths of a degree: 48312 is 48.312 and prints as 48.31, while 48316
    // rounds up to 48.32. The line break is optional, and text without a number gives no value
    // instead of 0.
    const struct {
        QByteArray content;
        std::optional<QString> text;
    } cases[] = {{"48312\n", QStringLiteral("48.31")},
                 {"48316", QStringLiteral("48.32")},
                 {"-5000\n", QStringLiteral("-5.00")},
                 {"warm\n", std::nullopt},
                 {"", std::nullopt}};
    for (const auto& c : cases) {
        write_file(dir.file("temp"), c.content);
        EXPECT_EQ(temperature_text(dir.file("temp")), c.text) << c.content.toStdString();
    }
    EXPECT_EQ(temperature_text(dir.file("missing")), std::nullopt);
}

TEST(PendantDevice, LoadFiguresOnThePendantAndZerosOnTheDesktop) {
    TempDir dir;
    write_file(dir.file("temp"), "48312\n");
    Device pendant_device(settings_for(Platform::Pendant), DeviceParts{}, dir.path(), dir.file("temp"));
    const auto start = Clock::now();
    const auto figures = pendant_device.TP_information();
    // The call blocks for at least 100 ms on the pendant, which matters to whoever calls it from a
    // thread that must stay responsive.
    EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(100));
    EXPECT_EQ(figures[0], "48.31");
    EXPECT_EQ(figures[1], figures[2]);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d+\\.\\d$")).match(figures[1]).hasMatch())
        << figures[1].toStdString();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d+\\.\\d\\d$")).match(figures[3]).hasMatch())
        << figures[3].toStdString();

    Device desktop(settings_for(Platform::Desktop), DeviceParts{}, dir.path(), dir.file("temp"));
    EXPECT_EQ(desktop.TP_information(), (std::array<QString, 4>{"0", "0", "0", "0"}));
    // The second may change during the read, so the time is taken on both sides and either one is
    // accepted.
    const QString before = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    const QString read = desktop.RTC1307_TimeRead();
    const QString after = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    EXPECT_TRUE(read == before || read == after) << read.toStdString();
}

TEST(PendantDevice, AlertWithoutBuzzerFilesOnlyVibrates) {
    TempDir dir;
    configure_app_log({dir.file_std("Infolog"), 1 << 20, 1, false});
    // The pins write into these vectors, so they are declared before the device and outlive it.
    std::vector<std::pair<bool, Clock::time_point>> lamp;
    std::vector<std::pair<bool, Clock::time_point>> motor;
    DeviceParts parts;
    parts.servo_lamp = std::make_unique<RecordingPin>(lamp);
    parts.vibration = std::make_unique<RecordingPin>(motor);
    Device device(settings_for(Platform::Pendant), std::move(parts), dir.path());
    device.collect_buzzer_files();
    ASSERT_TRUE(device.buzzer_files().isEmpty());

    const auto start = Clock::now();
    device.Device_Toggle();
    const auto took = Clock::now() - start;
    // The motor accounts for at least 200 ms of this, as checked below; the rest is pause. The
    // upper bound shows that no sound was waited for.
    EXPECT_GE(took, std::chrono::milliseconds(400));
    EXPECT_LT(took, std::chrono::milliseconds(1500));
    ASSERT_EQ(motor.size(), 2u);
    EXPECT_TRUE(motor[0].first);
    EXPECT_FALSE(motor[1].first);
    EXPECT_GE(motor[1].second - motor[0].second, std::chrono::milliseconds(200));
    // The alert leaves the servo lamp alone, although the device has one.
    EXPECT_TRUE(lamp.empty());
    const QByteArray log = read_file(dir.file("Infolog"));
    EXPECT_TRUE(log.contains("[INFO][Device_Toggle]")) << log.toStdString();
    EXPECT_TRUE(log.contains("[Vibration_ON]"));
}

TEST(PendantDevice, StopCutsTheAlertShort) {
    TempDir dir;
    std::vector<std::pair<bool, Clock::time_point>> motor;
    DeviceParts parts;
    parts.vibration = std::make_unique<RecordingPin>(motor);
    Device device(settings_for(Platform::Pendant), std::move(parts), dir.path());
    // Stopping before the alert makes its pauses end at once: under 100 ms here against at least
    // 400 ms in the test above. The on and off levels are still both written.
    device.stop();
    const auto start = Clock::now();
    device.Device_Toggle();
    EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(100));
    ASSERT_EQ(motor.size(), 2u);
    EXPECT_FALSE(motor.back().first);  // the motor is never left running
}

TEST(PendantDevice, DesktopVariantDrivesNothing) {
    TempDir dir;
    // Both pins share one vector, so a single emptiness check covers lamp and motor.
    std::vector<std::pair<bool, Clock::time_point>> pins;
    DeviceParts parts;
    parts.servo_lamp = std::make_unique<RecordingPin>(pins);
    parts.vibration = std::make_unique<RecordingPin>(pins);
    Device device(settings_for(Platform::Desktop), std::move(parts), dir.path());
    const auto start = Clock::now();
    device.Servo_ON();
    device.Vibration_ON();
    device.Device_Toggle();
    device.Buzzer_Sound();
    device.RTC1307_TimeWrite(2024, 3, 5, 9, 7, 30);
    EXPECT_TRUE(pins.empty());
    // No pause may run on the desktop either, even though five of the calls above would drive or
    // wait on hardware.
    EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(100));
}

TEST(Buzzer, PlaysEachBuzzerFileToItsEndThroughSdl) {
    TempDir dir;
    // SDL's disk driver writes what was played to a file: proof that samples were produced.
    ::setenv("SDL_AUDIODRIVER", "disk", 1);
    ::setenv("SDL_DISKAUDIOFILE", dir.file_std("played.raw").c_str(), 1);
    configure_app_log({dir.file_std("Infolog"), 1 << 20, 1, false});
    // Without PENDANT_SOURCE_DIR the path starts at /dist, and the copy below then stops the test.
    const QString source = QString::fromLocal8Bit(std::getenv("PENDANT_SOURCE_DIR")) + "/dist/Buzzer_Sound.mp3";
    ASSERT_TRUE(QFile::copy(source, dir.file("Buzzer_Sound.mp3")));
    write_file(dir.file("notes.txt"), "not a sound");

    {
        DeviceParts parts;
        parts.sound = std::make_unique<SoundPlayer>();
        Device device(settings_for(Platform::Pendant), std::move(parts), dir.path());
        device.collect_buzzer_files();
        // notes.txt lies in the same folder and must not be picked up as a sound.
        ASSERT_EQ(device.buzzer_files(), QStringList{dir.file("Buzzer_Sound.mp3")});

        const auto start = Clock::now();
        device.Buzzer_Sound();
        // The file holds about 0.4 s of sound, followed by the 0.1 s pause.
        EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(400));
    }  // closes the audio device, and with it the driver's output file
    const QByteArray played = read_file(dir.file("played.raw"));
    // Silence is zero bytes, so the count equals the size when nothing audible was played. A
    // missing output file reads as empty and fails too, as 0 equals 0.
    EXPECT_NE(played.count('\0'), played.size()) << "only silence reached the audio device";
    EXPECT_TRUE(read_file(dir.file("Infolog")).contains("[Buzzer_Sound]"));
}

TEST(Buzzer, AFileThatCannotBeLoadedIsLoggedAndSkipped) {
    TempDir dir;
    configure_app_log({dir.file_std("Infolog"), 1 << 20, 1, false});
    write_file(dir.file("broken_Buzzer_Sound.mp3"), "this is no mp3");
    DeviceParts parts;
    parts.sound = std::make_unique<SoundPlayer>();
    Device device(settings_for(Platform::Pendant), std::move(parts), dir.path());
    const auto start = Clock::now();
    // The path is handed over directly, without collecting files first. The broken file must cost
    // neither an exception nor the length of a sound, only a warning in the log.
    device.play_music(dir.file("broken_Buzzer_Sound.mp3"));
    EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(500));
    const QByteArray log = read_file(dir.file("Infolog"));
    EXPECT_TRUE(log.contains("[WARNING][Cannot load sound file")) << log.toStdString();
}

}  // namespace
