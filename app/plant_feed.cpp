/*
 * Converts what the pendant already holds into the values its plant node takes. Startup asks once
 * for the node; if it gets one, each status record goes through plant_state to the node's
 * status(), and each followed teach version through plant_teach_change to teach_change(). The
 * converters keep no state here between calls.
 */
#include "app/plant_feed.h"

#include "app/varo_display.h"
#include "common/app_log.h"
#include "plant/plant_config.h"

#include <QDateTime>

namespace pendant {

plant::RobotState plant_state(const StatusRecord& record, std::int64_t received_ms) {
    plant::RobotState s;
    s.coords = record.position.pose.coords;
    s.joints = record.position.joints;
    s.posture = record.position.pose.posture;
    s.multi_turn = record.position.pose.multi_turn;
    s.servo = record.svon != 0;
    s.emergency_stop = record.emo != 0;
    s.key_mode = record.bits.I_CPU_MODE21;
    s.system_status = record.system_status;
    s.error_code = record.error_code;
    s.status_text = system_status_view(record.system_status, record.error_code).text.simplified().toStdString();
    std::string alarms;
    // Joins active alarms in call order, with the separator only before later ones: emo and
    // speed_limit set give "emergency stop, speed limit"; with none set the text stays empty.
    const auto add = [&alarms](bool on, const char* what) {
        if (on) alarms += (alarms.empty() ? "" : ", ") + std::string(what);
    };
    add(record.emo != 0, "emergency stop");
    // Only statuses 10 to 13 add this text. The temporary string behind c_str() lives until the
    // call ends, and add copies it before then.
    add(record.system_status >= 10 && record.system_status <= 13,
        SS_7seg(record.system_status, record.error_code).toStdString().c_str());
    add(record.alarms.singular, "singularity");
    add(record.alarms.speed_limit, "speed limit");
    add(record.alarms.angle_limit, "angle limit");
    s.alarms = alarms;
    s.serial = record.serial;
    s.record_ms = received_ms;
    return s;
}

plant::TeachChange plant_teach_change(const std::string& program, const teach::TeachVersion& version) {
    plant::TeachChange c;
    c.program = program;
    c.version = version.number;
    c.action = version.action;
    c.upload = teach::upload_result_text(version.upload);
    for (const teach::FieldChange& f : version.changes) {
        c.changes +=
            (c.changes.empty() ? "" : "\n") + f.record + " " + f.field + " " + f.old_text + " -> " + f.new_text;
    }
    c.operator_ = version.operator_;
    // The stamp is the pendant clock's local time, as the history and the event log have it.
    const QDateTime when =
        QDateTime::fromString(QString::fromStdString(version.time), QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    // A stamp that does not match the format gives 0, so 0 means an unknown time.
    c.time_ms = when.isValid() ? when.toMSecsSinceEpoch() : 0;
    return c;
}

std::unique_ptr<plant::PlantNode> start_plant_link(const PendantSettings& settings, const QString& working_folder) {
    if (!settings.plant.enabled()) return nullptr;
    try {
        const QString password = load_plant_password(settings.credentials_file);
        return std::make_unique<plant::PlantNode>(plant::plant_config(settings, password, working_folder));
    } catch (const std::exception& e) {
        LOG_WARNING("plant link not started: {}", e.what());
        return nullptr;
    }
}

}  // namespace pendant
