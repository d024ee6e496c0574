// The pendant's own devices: servo lamp and vibration motor (GPIO), buzzer (MP3 files), the
// DS1307 clock (I2C), the controller's clock set over the remote shell, and the pendant's
// load figures. The pendant variant drives the hardware; the desktop variant does nothing.
// Thread rules: every function may be called from any thread; the alert and the buzzer block
// their caller until the sounds have played (stop() cuts them short at shutdown).
#pragma once

#include "common/settings.h"
#include "device/ds1307.h"
#include "device/gpio_pins.h"
#include "device/i2c_bus.h"
#include "device/sound_player.h"

#include <QString>
#include <QStringList>

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <stop_token>

namespace pendant {

// The pendant board's hardware. A missing part is null: that device then does nothing.
struct DeviceParts {
    std::unique_ptr<OutputPin> servo_lamp;  // BCM 22, high = lamp on
    std::unique_ptr<OutputPin> vibration;   // BCM 10, high = motor running
    std::unique_ptr<SoundPlayer> sound;
    std::unique_ptr<I2cBus> rtc_bus;  // the bus of the DS1307 at 0x68
};

// Opens the board's GPIO chip, sound device and I2C bus. A part that is missing is logged as
// a warning saying what will not work, and left null; this never fails.
[[nodiscard]] DeviceParts open_pendant_hardware();

// The controller did not take its new time; the text names the command and its error.
class ClockSetError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class Device {
public:
    static constexpr unsigned kServoPin = 22;
    static constexpr unsigned kVibrationPin = 10;

    // The variant follows settings.on_pendant_hardware(); the desktop variant ignores `parts`.
    // Buzzer files and the temperature file are looked up in `working_folder` and
    // `thermal_file`.
    Device(PendantSettings settings, DeviceParts parts, QString working_folder,
           QString thermal_file = QStringLiteral("/sys/class/thermal/thermal_zone0/temp"));
    ~Device();
    Device(const Device&) = delete;
    Device& operator=(const Device&) = delete;

    [[nodiscard]] bool is_pendant() const { return pendant_; }

    // Pendant: buzzer file list, lamp off, controller clock, 0.5 s vibration. Desktop: the
    // controller clock only. Raises like RobotRTC_Set.
    void Device_init();
    void Servo_ON();
    void Servo_OFF();
    void Vibration_ON();
    void Vibration_OFF();
    void play_music(const QString& file);
    void Buzzer_Sound();
    // The operator alert: buzzer, vibration on, buzzer, 0.2 s, vibration off, 0.2 s.
    void Device_Toggle();
    // Sets the pendant clock. Pendant: the DS1307 (weekday 1, clock running); false when the
    // board has none, whose pendant clock then stays the system clock. Desktop: the program
    // cannot set the host's clock, so from now on the pendant clock is the host's clock shifted
    // to the time set. std::invalid_argument for a bad field, I2cError when the chip fails.
    bool RTC1307_TimeWrite(int year, int month, int day, int hour, int minute, int second);
    // The clock text of the DS1307 (pendant) or of the host's clock (desktop, or a pendant
    // board without a working DS1307).
    [[nodiscard]] QString RTC1307_TimeRead();
    // The pendant clock in milliseconds since the epoch, without reading the chip.
    [[nodiscard]] qint64 pendant_clock_ms() const;
    // Sets the controller's clock from the pendant's clock over a remote shell as root, reads
    // it back and, once it reads the new time, copies it to the hardware clock. SshError when
    // the controller cannot be reached, SettingsError for missing credentials, ClockSetError
    // when a clock command fails or the clock does not read the new time afterwards.
    void RobotRTC_Set();
    // Temperature, CPU percent, CPU percent again, memory in GiB; takes at least 0.1 s.
    // Desktop: four "0".
    [[nodiscard]] std::array<QString, 4> TP_information();

    // Collects every file of the working folder whose name ends with "Buzzer_Sound.mp3", in
    // directory order (Device_init does this on the pendant).
    void collect_buzzer_files();
    [[nodiscard]] const QStringList& buzzer_files() const { return buzzer_files_; }

    // Ends waits and sounds in progress and makes later ones return at once (shutdown).
    void stop();

private:
    void set_pin(OutputPin* pin, bool high, const char* what);
    [[nodiscard]] ClockTime pendant_clock();
    void wait(std::chrono::milliseconds duration);

    PendantSettings settings_;
    DeviceParts parts_;
    std::unique_ptr<Ds1307> rtc_;
    std::atomic<qint64> host_clock_shift_s_{0};  // desktop: the time set minus the host's time
    std::atomic<qint64> chip_offset_ms_{0};      // pendant: the DS1307's time minus the host's
    QString working_folder_;
    QString thermal_file_;
    bool pendant_;
    QStringList buzzer_files_;
    std::atomic<bool> thermal_warned_{false};
    std::stop_source stop_;
    std::mutex wait_mutex_;
    std::condition_variable_any wait_cv_;
};

// The process-wide devices. Until install_device() is called this is a desktop variant on
// default settings. Install once at start-up, before other threads use it.
[[nodiscard]] Device& device();

// The one clock of every stamp (history lines, teach records, the viewer's DateTime): the
// DS1307 on the pendant, the system clock on the desktop, as device().RTC1307_TimeRead().
[[nodiscard]] QString pendant_clock_text();
[[nodiscard]] std::string pendant_clock_stamp();
// The same clock in milliseconds since the epoch, cheap enough for every event report: the
// host's clock plus the pendant clock's offset from it (the time set on the desktop, the
// DS1307's reading on the pendant, refreshed at each reading of the chip). Any thread.
[[nodiscard]] qint64 pendant_clock_ms();
void install_device(std::unique_ptr<Device> instance);

}  // namespace pendant
