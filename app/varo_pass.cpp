#include "app/varo_pass.h"

#include "common/app_log.h"
#include "device/event_help.h"
#include "device/event_record.h"

namespace pendant {

void VaroPass::run(const StatusRecord& record) {
    motion_.health.record_arrived(record.position);
    motion_.move_progress.position_arrived(record.position);

    sink_.show_position(record.position, position_texts(record.position));

    shared_.check_list.store(record.alarms);
    // For a jog that starts now: the alarm watcher counts an indication only once a motion is
    // under way, which the jog's first steps would otherwise miss.
    const bool servo_on = record.svon == 1;
    motion_.indicate_alarms(servo_on && record.alarms.singular, servo_on && record.alarms.speed_limit,
                            servo_on && record.alarms.angle_limit);
    shared_.svon.store(record.svon);
    shared_.emo.store(record.emo);
    shared_.AIO_Arr.store(record.arm_io);
    shared_.modelname.store(std::make_shared<const std::string>(record.model_name));
    shared_.DIO_Arr.store(
        matchDIOShmAddr(record.model_name, record.digital_io, record.external_in, record.external_out));
    const QString version = QString::fromStdString(record.kept_version());

    // The lamp pin is written only when the servo state changes (and once for the first record).
    if (record.svon == 1 && (lamp_state_ == kLampUnset || lamp_state_ == kLampOff)) {
        sink_.set_servo(true);
        lamp_state_ = kLampOn;
    } else if (record.svon != 1 && (lamp_state_ == kLampUnset || lamp_state_ == kLampOn)) {
        sink_.set_servo(false);
        lamp_state_ = kLampOff;
    }

    if (last_emo_ == 0 && record.emo == 1) {
        motion_.flag_stsmsg.store(true);
        motion_.set_stsmsg(kEmergencyText.toStdString());
        // Its text holds the status line for as long as the stop lasts: no other text hides it;
        // what to do comes below it.
        motion_.status_line.raise(
            StatusCondition::EmergencyStop,
            events::with_what_to_do(kEmergencyText, QString::fromLatin1(events::code::kEmergencyStop)).toStdString());
        sink_.show_status_message(kEmergencyText);
        emergency_shown_ = true;
        last_emo_ = record.emo;
        pause_(kEmergencyHold);
    } else if (record.emo == 1 && emergency_shown_) {
        // The stop is held: it is not announced (held) again.
        motion_.flag_stsmsg.store(true);
    } else {
        motion_.flag_stsmsg.store(false);
        if (emergency_shown_) motion_.status_line.clear(StatusCondition::EmergencyStop);
        emergency_shown_ = false;
        last_emo_ = record.emo;
    }

    // Clears the status line on the 6th quiet pass and then every 5th, so short messages stay readable.
    // A held move's progress is a live message: it is not blanked between its updates.
    if (!motion_.flag_stsmsg.load() && !motion_.move_progress.following()) {
        if (message_counter_ > 4) {
            // A watcher that ended leaves its warning as the line's resting text.
            const std::string resting = motion_.health.lasting_warning();
            motion_.set_stsmsg(resting);
            sink_.show_status_message(QString::fromStdString(resting));
            message_counter_ = 0;
        }
        ++message_counter_;
    }

    if (first_pass_) {
        ModelHandover identity;
        identity.serial = QString::fromStdString(record.serial);
        identity.model_name = QString::fromStdString(record.model_name);
        identity.hw_bits = {QString(QLatin1Char(record.bits.hw_bit0)), QString(QLatin1Char(record.bits.hw_bit1)),
                            QString(QLatin1Char(record.bits.hw_bit2)), QString(QLatin1Char(record.bits.hw_bit3))};
        identity.version = version;
        identity.build = QString::fromStdString(record.build);
        sink_.hand_over_model(identity);
    }

    sink_.print_date_time();

    const int mode = record.bits.I_CPU_MODE21;
    sink_.set_key_mode(mode);

    if (first_pass_) {
        // The first record's status is shown once here; the change check below then sees no change.
        show_system_status(record.system_status, record.error_code);
        last_status_ = record.system_status;
        if (mode == 0 && record.system_status == 2) {
            sink_.check_logout(0);
        } else if (mode == 3 && record.system_status == 4) {
            sink_.controller_reset();
            sink_.trigger_login();
        }
    }
    if (last_status_ != record.system_status) show_system_status(record.system_status, record.error_code);
    last_status_ = record.system_status;

    follow_key_switch(mode);
    first_pass_ = false;

    show_pendant_load();
}

void VaroPass::show_system_status(int status, int code) {
    const SystemStatusView view = system_status_view(status, code);
    if (view.unknown) {
        LOG_WARNING("Controller system status {} with error code {} has no known text; shown as unknown", status, code);
    }
    sink_.show_system_status(view);
    if (view.critical) {
        sink_.trigger_home();
        pause_(kCriticalHold);
        sink_.lock_down();
    }
    if (view.encoder_reset) sink_.show_encoder_resetter();
}

void VaroPass::follow_key_switch(int mode) {
    if (last_mode_ == 3 && mode == 0) {
        LOG_INFO("Turn to Auto mode");
        sink_.show_notice(QStringLiteral("Key Switch"), kAutoModeNotice);
        sink_.check_logout(0);
    } else if (last_mode_ == 0 && mode == 3) {
        LOG_INFO("Turn to Teach mode");
        sink_.controller_reset();
        sink_.close_notice();
        sink_.trigger_login();
    }
    last_mode_ = mode;
}

void VaroPass::show_pendant_load() {
    const auto started = std::chrono::steady_clock::now();
    const std::array<QString, 4> load = sink_.pendant_load();
    const auto spent =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
    if (spent < kLoadMeasure) pause_(kLoadMeasure - spent);
    if (++load_counter_ > 10) {
        sink_.show_pendant_load(pendant_load_texts(load[0], load[1], load[3]));
        load_counter_ = 0;
    }
    bool ok = false;
    const double temperature = load[0].toDouble(&ok);
    if (ok && temperature >= kTemperatureWarning) {
        sink_.show_status_message(QString::fromLatin1(kTemperatureWarningText));
        LOG_WARNING("Pendant Temperature Warning {:f}", temperature);
    }
}

}  // namespace pendant
