/*
 * Drives the pendant's lamp, motor, buzzer and DS1307 clock, sets the controller's clock over SSH
 * and holds the one Device of the process. Parts opened by open_pendant_hardware go into the
 * Device constructor, which probes the clock chip, and install_device makes that instance the one
 * device() returns. A missing part costs a warning and becomes a null pointer that later calls
 * step over. Readings and settings of the pendant clock update an offset from the host's clock,
 * which pendant_clock_ms applies without touching the chip. One stop source cuts short waits and
 * sounds together.
 */
#include "device.h"

#include "common/app_log.h"
#include "device/pendant_load.h"
#include "link/ssh_session.h"

#include <QDateTime>
#include <QDir>

#include <chrono>
#include <cstdlib>
#include <exception>

namespace pendant {
namespace {

constexpr const char* kGpioChip = "gpiochip0";  // its line numbers are the BCM channels
constexpr const char* kRtcBus = "/dev/i2c-1";   // the bus on the board's SCL/SDA pins

}  // namespace

DeviceParts open_pendant_hardware() {
    DeviceParts parts;
    try {
        const auto chip = GpioChip::open(QString::fromLatin1(kGpioChip));
        parts.servo_lamp = chip->output(Device::kServoPin, "servo lamp");
        parts.vibration = chip->output(Device::kVibrationPin, "vibration motor");
    } catch (const std::exception& e) {
        // The lamp may already be open when the motor's pin fails; dropping it makes both null, as
        // the warning says.
        parts.servo_lamp.reset();
        LOG_WARNING("{}: the servo lamp and the vibration motor will do nothing", e.what());
    }
    try {
        parts.sound = std::make_unique<SoundPlayer>();
    } catch (const std::exception& e) {
        LOG_WARNING("{}: the buzzer will be silent", e.what());
    }
    try {
        parts.rtc_bus = std::make_unique<LinuxI2cBus>(QString::fromLatin1(kRtcBus));
    } catch (const std::exception& e) {
        LOG_WARNING("{}: the pendant clock falls back to the system clock", e.what());
    }
    return parts;
}

// pendant_ is worked out from settings_, not from the parameter, which has been moved from by
// then; this relies on settings_ being declared before pendant_.
Device::Device(PendantSettings settings, DeviceParts parts, QString working_folder, QString thermal_file)
    : settings_(std::move(settings)),
      working_folder_(std::move(working_folder)),
      thermal_file_(std::move(thermal_file)),
      pendant_(settings_.on_pendant_hardware()) {
    if (!pendant_) return;
    parts_ = std::move(parts);
    if (parts_.rtc_bus) {
        try {
            // Built on the bus that parts_ owns; rtc_ is declared after parts_, so it is destroyed
            // first. A trial reading decides whether it stays: after a failure rtc_ remains null
            // for the life of this Device.
            rtc_ = std::make_unique<Ds1307>(*parts_.rtc_bus);
            (void)rtc_->read();
        } catch (const std::exception& e) {
            rtc_.reset();
            LOG_WARNING("No DS1307 clock answers at 0x68 ({}): the pendant clock falls back to the system clock",
                        e.what());
        }
    }
}

Device::~Device() { stop(); }

void Device::stop() {
    // Nothing resets stop_, so from here on waits and sounds return at once for good.
    stop_.request_stop();
    std::lock_guard lock(wait_mutex_);
    wait_cv_.notify_all();
}

void Device::wait(std::chrono::milliseconds duration) {
    std::unique_lock lock(wait_mutex_);
    // The predicate is always false, so spurious wake-ups do not shorten the wait; it ends by time
    // or by the stop token, and at once if the stop came earlier.
    wait_cv_.wait_for(lock, stop_.get_token(), duration, [] { return false; });
}

void Device::set_pin(OutputPin* pin, bool high, const char* what) {
    if (pin == nullptr) return;
    try {
        pin->set(high);
    } catch (const std::exception& e) {
        LOG_WARNING("{} ({})", e.what(), what);
    }
}

void Device::Device_init() {
    if (pendant_) {
        collect_buzzer_files();
        set_pin(parts_.servo_lamp.get(), false, "servo lamp");
    }
    try {
        // ClockSetError alone is absorbed here. A failed connection or missing credentials leave
        // Device_init by exception, and the vibration below does not happen.
        RobotRTC_Set();
    } catch (const ClockSetError& e) {
        // The controller keeps its own time; start-up goes on.
        LOG_WARNING("Controller clock: {}", e.what());
    }
    if (pendant_) {
        set_pin(parts_.vibration.get(), true, "vibration motor");
        wait(std::chrono::milliseconds(500));
        set_pin(parts_.vibration.get(), false, "vibration motor");
    }
}

void Device::collect_buzzer_files() {
    buzzer_files_.clear();
    const QDir folder(working_folder_);
    for (const QString& name : folder.entryList(QDir::Files, QDir::Unsorted)) {
        if (name.endsWith(QLatin1String("Buzzer_Sound.mp3"))) buzzer_files_.append(folder.filePath(name));
    }
}

void Device::Servo_ON() {
    if (!pendant_) return;
    set_pin(parts_.servo_lamp.get(), true, "servo lamp");
    LOG_INFO("Servo_ON");
}

void Device::Servo_OFF() {
    if (!pendant_) return;
    set_pin(parts_.servo_lamp.get(), false, "servo lamp");
    LOG_INFO("Servo_OFF");
}

void Device::Vibration_ON() {
    if (!pendant_) return;
    set_pin(parts_.vibration.get(), true, "vibration motor");
    LOG_INFO("Vibration_ON");
}

void Device::Vibration_OFF() {
    if (!pendant_) return;
    set_pin(parts_.vibration.get(), false, "vibration motor");
    LOG_INFO("Vibration_OFF");
}

void Device::play_music(const QString& file) {
    if (!pendant_ || !parts_.sound || stop_.stop_requested()) return;
    parts_.sound->play(file, stop_.get_token());
}

void Device::Buzzer_Sound() {
    if (!pendant_) return;
    for (const QString& file : buzzer_files_) {
        play_music(file);
        wait(std::chrono::milliseconds(100));
    }
    LOG_INFO("Buzzer_Sound");
}

void Device::Device_Toggle() {
    if (!pendant_) return;
    // Both buzzer rounds block, and each file adds a 100 ms pause: with two files the alert takes
    // 4 x 100 + 2 x 200 = 800 ms on top of the playing time. After stop() the steps still run,
    // without these delays, so the motor is switched off.
    Buzzer_Sound();
    Vibration_ON();
    Buzzer_Sound();
    wait(std::chrono::milliseconds(200));
    Vibration_OFF();
    wait(std::chrono::milliseconds(200));
    LOG_INFO("Device_Toggle");
}

bool Device::RTC1307_TimeWrite(int year, int month, int day, int hour, int minute, int second) {
    const ClockTime time{year, month, day, hour, minute, second};
    if (!pendant_) {
        (void)ds1307_registers(time);  // the same times as the chip
        const QDateTime wanted(QDate(year, month, day), QTime(hour, minute, second));
        // A host clock at 10:00:00 and a wanted time of 12:30:00 the same day give a shift of 9000
        // seconds, which later desktop readings add.
        host_clock_shift_s_ = QDateTime::currentDateTime().secsTo(wanted);
        LOG_INFO("RTC1307_TimeWrite {} (desktop: the pendant clock is shifted from the host's)",
                 time.clock_text().toStdString());
        return true;
    }
    if (!rtc_) {
        (void)ds1307_registers(time);  // still refuse an impossible time
        LOG_WARNING("RTC1307_TimeWrite {}: no DS1307 clock on this board, the pendant clock was not set",
                    time.clock_text().toStdString());
        return false;
    }
    rtc_->write(time);
    // Taken right after the write so that pendant_clock_ms follows the new time without waiting
    // for the next chip reading.
    chip_offset_ms_ =
        QDateTime::currentDateTime().msecsTo(QDateTime(QDate(year, month, day), QTime(hour, minute, second)));
    LOG_INFO("RTC1307_TimeWrite {}", rtc_->read().clock_text().toStdString());
    return true;
}

namespace {

// RobotRTC_Set parses this output as yyyy-MM-dd-HH:mm:ss, so both formats must change together.
constexpr const char* kReadClockCommand = "date +%Y-%m-%d-%T";
// How far the clock read back may be from the time set, besides the seconds the exchange took.
constexpr qint64 kClockSlackSeconds = 2;

std::string first_output_line(const ExecResult& result) {
    const auto lines = result.out_lines();
    return lines.empty() ? std::string() : lines.front();
}

std::string trimmed(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) text.pop_back();
    return text;
}

}  // namespace

ClockTime Device::pendant_clock() {
    if (rtc_) {
        try {
            const ClockTime chip = rtc_->read();
            // The chip counts whole seconds: the offset follows it only when it has moved by
            // more than that, so stamps in milliseconds do not jitter from reading to reading.
            const qint64 measured = QDateTime::currentDateTime().msecsTo(
                QDateTime(QDate(chip.year, chip.month, chip.day), QTime(chip.hour, chip.minute, chip.second)));
            // With both clocks in step, measurements swing between about -999 and 0 ms as the
            // host's second passes. A stored -100 and a measured -900 differ by 800, so the stored
            // value stays; a chip 5 s ahead exceeds the limit and replaces it.
            if (std::abs(measured - chip_offset_ms_.load()) > 1000) chip_offset_ms_ = measured;
            return chip;
        } catch (const std::exception& e) {
            LOG_WARNING("{}: using the system clock instead", e.what());
        }
    }
    // rtc_ is kept after a failed reading, so the next call tries the chip again.
    return ClockTime::from(QDateTime::currentDateTime().addSecs(pendant_ ? 0 : host_clock_shift_s_.load()));
}

QString Device::RTC1307_TimeRead() { return pendant_clock().clock_text(); }

qint64 Device::pendant_clock_ms() const {
    // The desktop shift is in seconds, hence the factor. Until pendant_clock() or a time write
    // updates it, the chip offset is 0 and the host's clock shows through.
    const qint64 offset = !pendant_ ? host_clock_shift_s_.load() * 1000 : rtc_ ? chip_offset_ms_.load() : 0;
    return QDateTime::currentMSecsSinceEpoch() + offset;
}

void Device::RobotRTC_Set() {
    SshSession shell(controller_login(settings_, ControllerAccount::Root));
    shell.connect();
    QString date;
    QString time;
    // Read after connecting, so the time spent on login does not make the time sent stale.
    const ClockTime t = pendant_clock();
    if (pendant_) {
        date = QStringLiteral("%1.%2.%3").arg(t.year).arg(t.month).arg(t.day);
        time = QStringLiteral("%1:%2:%3").arg(t.hour).arg(t.minute).arg(t.second);
        LOG_INFO("Linux [{}-{}]", date.toStdString(), time.toStdString());
    } else {
        const QDateTime now(QDate(t.year, t.month, t.day), QTime(t.hour, t.minute, t.second));
        date = now.toString(QStringLiteral("yyyy.MM.dd"));
        time = now.toString(QStringLiteral("HH:mm:ss"));
        LOG_INFO("Window [{}-{}]", date.toStdString(), time.toStdString());
    }
    // Only numbers of our own clock go into these commands, nothing from outside.
    const std::string set_command = "date -s" + (date + "-" + time).toStdString();
    const QDateTime wanted(QDate(t.year, t.month, t.day), QTime(t.hour, t.minute, t.second));
    const auto sent = std::chrono::steady_clock::now();
    const ExecResult set = shell.run(set_command);
    if (set.exit_status != 0) {
        throw ClockSetError("the controller's clock was not set: \"" + set_command + "\" ended with status " +
                            std::to_string(set.exit_status) + ": " + set.err);
    }
    // A date command may say it could not set the clock and still end with status 0 (BusyBox's
    // does): the clock counts as set only once it reads the new time.
    const std::string read_back = first_output_line(shell.run(kReadClockCommand));
    const QDateTime now =
        QDateTime::fromString(QString::fromStdString(read_back), QStringLiteral("yyyy-MM-dd-HH:mm:ss"));
    const qint64 since_set_s =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - sent).count();
    // If the exchange took 3 s, up to 5 s of difference passes: 12:00:04 is accepted for 12:00:00,
    // 12:00:06 is not. Both times are built in this host's zone, so the clock digits are compared
    // whatever zone the controller uses. Empty output is invalid and also ends here.
    if (!now.isValid() || std::abs(wanted.secsTo(now)) > since_set_s + kClockSlackSeconds) {
        throw ClockSetError("the controller's clock was not set: after \"" + set_command + "\" it reads \"" +
                            read_back + "\", not " +
                            wanted.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toStdString() +
                            (set.err.empty() ? std::string() : " (its date said: " + trimmed(set.err) + ")") +
                            ": the controller's date must take the form date -sYYYY.MM.DD-hh:mm:ss and the root "
                            "account must be allowed to set the clock");
    }
    // Runs after the check above, so an unconfirmed time does not reach the hardware clock.
    const ExecResult hardware = shell.run("/sbin/hwclock -w");
    if (hardware.exit_status != 0) {
        throw ClockSetError(
            "the controller's clock is set (it reads " + read_back +
            ") but not its hardware clock, so a restart loses it: \"/sbin/hwclock -w\" ended with status " +
            std::to_string(hardware.exit_status) + ": " + hardware.err);
    }
    LOG_INFO("Robot {}", read_back);
}

std::array<QString, 4> Device::TP_information() {
    if (!pendant_) return {QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0")};
    std::optional<QString> temperature = temperature_text(thermal_file_);
    if (!temperature) {
        // exchange lets one caller through, so repeated readings warn once per Device even with
        // several threads.
        if (!thermal_warned_.exchange(true)) {
            LOG_WARNING("Cannot read the board temperature from {}: showing 0", thermal_file_.toStdString());
        }
        temperature = QStringLiteral("0");
    }
    const QString cpu = process_cpu_percent();
    return {*temperature, cpu, cpu, process_memory_gib()};
}

namespace {

std::mutex g_device_mutex;
std::unique_ptr<Device> g_device;

}  // namespace

// The lock is released when device() returns, so a slow chip reading does not hold up other users
// of it.
QString pendant_clock_text() { return device().RTC1307_TimeRead(); }

std::string pendant_clock_stamp() { return pendant_clock_text().toStdString(); }

qint64 pendant_clock_ms() {
    // Under the lock: an event reported while start-up installs the device never reads a
    // device that is going away.
    std::lock_guard lock(g_device_mutex);
    // Uses g_device directly: device() would lock the same non-recursive mutex again, and would
    // also create the default device.
    return g_device ? g_device->pendant_clock_ms() : QDateTime::currentMSecsSinceEpoch();
}

Device& device() {
    std::lock_guard lock(g_device_mutex);
    if (!g_device) {
        PendantSettings desktop;
        desktop.platform = Platform::Desktop;
        g_device = std::make_unique<Device>(desktop, DeviceParts{}, QDir::currentPath());
    }
    return *g_device;
}

void install_device(std::unique_ptr<Device> instance) {
    std::lock_guard lock(g_device_mutex);
    // An earlier instance is destroyed here, under the lock, and references got from device()
    // before this no longer point to a live object, hence the install at start-up.
    g_device = std::move(instance);
}

}  // namespace pendant
