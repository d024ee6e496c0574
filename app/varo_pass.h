// One pass of the status poller over a parsed status record: the decisions (servo lamp only on
// a change, the emergency stop announcement and its hold, the status line clearing, the
// first-pass model hand-over and start-up mode actions, the controller status box, the
// key-switch transitions, the pendant load and temperature warning) made against a sink that
// the screen side implements. Runs in the poller thread; the sink posts to the GUI thread.
#pragma once

#include "app/varo_display.h"
#include "app/varo_record.h"
#include "motion/motion_status.h"

#include <QString>

#include <array>
#include <atomic>
#include <functional>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace pendant {

// The three alarm flags as one atomic word, so a reader always sees one record's flags.
class AtomicAlarmFlags {
public:
    void store(AlarmFlags flags) {
        bits_.store((flags.singular ? 1U : 0U) | (flags.speed_limit ? 2U : 0U) | (flags.angle_limit ? 4U : 0U));
    }
    [[nodiscard]] AlarmFlags load() const {
        const unsigned bits = bits_.load();
        return {(bits & 1U) != 0, (bits & 2U) != 0, (bits & 4U) != 0};
    }

private:
    std::atomic<unsigned> bits_{0};
};

// What the poller publishes for the other threads; each value is replaced whole.
struct VaroShared {
    AtomicAlarmFlags check_list;
    std::atomic<int> svon{0};
    std::atomic<int> emo{0};
    std::atomic<std::int64_t> AIO_Arr{0};
    std::atomic<std::int64_t> DIO_Arr{0};
    std::atomic<std::shared_ptr<const std::string>> modelname{std::make_shared<const std::string>()};
};

// The first record's identity, handed to the model identification once.
struct ModelHandover {
    QString serial;                  // field 21
    QString model_name;              // field 20
    std::array<QString, 4> hw_bits;  // bit 0, bit 1, bit 2, bit 3 as "0"/"1"
    QString version;                 // field 22 kept part, e.g. "V153"
    QString build;                   // field 23
};

// The screen side of the poller. Called in the poller thread; every widget change is posted.
class VaroSink {
public:
    virtual ~VaroSink() = default;
    // CurPositionList replaced whole, and the 14 position widgets.
    virtual void show_position(const teach::RobotPosition& position, const std::array<QString, 14>& texts) = 0;
    // Servo lamp on/off and the published servo state (setServo).
    virtual void set_servo(bool on) = 0;
    // statusLbl; an empty text empties it.
    virtual void show_status_message(const QString& text) = 0;
    // set_manipSerial, set_manipType, parsingHWVersion, set_robotVersion, check_Version, then
    // ServoFlag 0.
    virtual void hand_over_model(const ModelHandover& identity) = 0;
    virtual void print_date_time() = 0;
    // I_CPU_MODE21 of the main window.
    virtual void set_key_mode(int mode) = 0;
    virtual void show_system_status(const SystemStatusView& view) = 0;
    // Critical error, first half: the Home entry is triggered.
    virtual void trigger_home() = 0;
    // Critical error, second half: login dialog and notice closed, errorPage, menu locked.
    virtual void lock_down() = 0;
    virtual void show_encoder_resetter() = 0;
    virtual void check_logout(int mode) = 0;
    virtual void show_notice(const QString& title, const QString& text) = 0;
    virtual void close_notice() = 0;
    virtual void controller_reset() = 0;
    virtual void trigger_login() = 0;
    // TP_information: temperature, CPU percent, CPU percent, memory figure (GiB).
    virtual std::array<QString, 4> pendant_load() = 0;
    virtual void show_pendant_load(const PendantLoadTexts& texts) = 0;
    // The status is no longer live: show it plainly so frozen values mislead nobody.
    virtual void show_status_lost(const QString& reason) = 0;
    // The program list (under Tch_item) and the default list (under Tch_item_2).
    virtual void show_program_lists(const std::vector<ProgramEntry>& programs, const ProgramEntry& default_entry) = 0;
};

// Blocks the poller for a while (emergency stop hold, critical error, load measurement); the
// poller's version returns early at shutdown.
using VaroPause = std::function<void(std::chrono::milliseconds)>;

// The poller's pass state and logic, without threads or widgets.
class VaroPass {
public:
    static constexpr int kLampUnset = 0, kLampOff = 1, kLampOn = 2;
    static constexpr std::chrono::milliseconds kEmergencyHold{1000};
    static constexpr std::chrono::milliseconds kCriticalHold{1000};
    inline static const QString kEmergencyText = QStringLiteral("Emergency Stop");
    // The key switch's notice when it leaves teach mode: the words the operator knows, then
    // what became of the login and how to go on (the first line alone reads like an order).
    inline static const QString kAutoModeNotice = QStringLiteral(
        "Turn to AUTO Mode\nThe pendant has logged out. To teach again, turn the key switch to TEACH and log in.");

    // TP_information measures over this long; a faster one (the desktop's) is padded, so the
    // poll period stays the same on every host.
    static constexpr std::chrono::milliseconds kLoadMeasure{100};

    VaroPass(VaroSink& sink, VaroShared& shared, MotionStatus& motion, VaroPause pause)
        : sink_(sink), shared_(shared), motion_(motion), pause_(std::move(pause)) {}

    // Handles one record; anything the sink throws ends the pass with that error.
    void run(const StatusRecord& record);

    [[nodiscard]] int lamp_state() const { return lamp_state_; }
    [[nodiscard]] bool first_pass() const { return first_pass_; }

private:
    void show_system_status(int status, int code);
    void follow_key_switch(int mode);
    void show_pendant_load();

    VaroSink& sink_;
    VaroShared& shared_;
    MotionStatus& motion_;
    VaroPause pause_;
    int lamp_state_ = kLampUnset;
    int last_emo_ = 1;              // an emergency stop already active at start is not announced
    bool emergency_shown_ = false;  // an announced stop is still held
    std::optional<int> last_status_;
    std::optional<int> last_mode_;
    int message_counter_ = 0;
    int load_counter_ = 0;
    bool first_pass_ = true;
};

}  // namespace pendant
