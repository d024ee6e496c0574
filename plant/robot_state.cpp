/*
 * Turns a robot state into named, typed metrics: robot_metrics() gives the full list,
 * changed_metrics() only what differs from the state last sent. take_sent() then brings that
 * last-sent state up to date, and must come after changed_metrics(), which needs the old one to
 * compare with. Nothing is kept here between calls; the caller owns both states.
 */
#include "plant/robot_state.h"

#include <cmath>

namespace pendant::plant {

// Any mode other than 3 reads as "auto", unexpected numbers included.
std::string key_mode_text(int mode) { return mode == 3 ? "teach" : "auto"; }

namespace {

Metric real(const char* name, double value) { return {name, MetricType::Double, value, {}}; }
Metric whole(const char* name, std::int64_t value) { return {name, MetricType::Int64, value, {}}; }
Metric flag(const char* name, bool value) { return {name, MetricType::Boolean, value, {}}; }
Metric text(const char* name, const std::string& value) { return {name, MetricType::String, value, {}}; }

Metric speed(const RobotState& s) {
    // A negative speed means not known and goes out as a metric without a value, so it cannot be
    // mistaken for a real 0 percent.
    if (s.speed_percent < 0) return {metric_name::kSpeed, MetricType::Int32, std::monostate{}, {}};
    return {metric_name::kSpeed, MetricType::Int32, std::int64_t{s.speed_percent}, {}};
}

Metric age(const RobotState& s, std::int64_t now_ms) {
    // A record stamped later than now_ms gives 0, not a negative age: now 10500 and record 10200
    // give 300, now 10100 gives 0.
    return whole(metric_name::kStatusAge, now_ms > s.record_ms ? now_ms - s.record_ms : 0);
}

// Written as "not less than" so that a NaN, for which each comparison is false, counts as moved. A
// step of exactly the dead band counts too.
bool moved(double sent, double now) { return !(std::fabs(now - sent) < kDeadBand); }

}  // namespace

Metrics robot_metrics(const RobotState& s, std::int64_t now_ms) {
    Metrics m;
    m.reserve(26);
    for (std::size_t i = 0; i < s.coords.size(); ++i) m.push_back(real(metric_name::kCoords[i], s.coords[i]));
    for (std::size_t i = 0; i < s.joints.size(); ++i) m.push_back(real(metric_name::kJoints[i], s.joints[i]));
    m.push_back(whole(metric_name::kPosture, s.posture));
    m.push_back(whole(metric_name::kMultiTurn, s.multi_turn));
    m.push_back(flag(metric_name::kServo, s.servo));
    m.push_back(flag(metric_name::kEmergencyStop, s.emergency_stop));
    m.push_back(text(metric_name::kKeyMode, key_mode_text(s.key_mode)));
    // Two numbers packed into one: status 2 with error 5 gives 517. They can be told apart again
    // only while the error code is within 0 to 255.
    m.push_back(whole(metric_name::kStatusCode, s.system_status * 256 + s.error_code));
    m.push_back(text(metric_name::kStatusText, s.status_text));
    m.push_back(speed(s));
    m.push_back(text(metric_name::kTool, s.tool));
    m.push_back(text(metric_name::kProgram, s.program));
    m.push_back(text(metric_name::kAlarms, s.alarms));
    m.push_back(age(s, now_ms));
    return m;
}

// A metric added to robot_metrics() needs its comparison here too, or its changes are not
// reported.
Metrics changed_metrics(const RobotState& sent, const RobotState& s, std::int64_t now_ms) {
    Metrics m;
    for (std::size_t i = 0; i < s.coords.size(); ++i) {
        if (moved(sent.coords[i], s.coords[i])) m.push_back(real(metric_name::kCoords[i], s.coords[i]));
    }
    for (std::size_t i = 0; i < s.joints.size(); ++i) {
        if (moved(sent.joints[i], s.joints[i])) m.push_back(real(metric_name::kJoints[i], s.joints[i]));
    }
    if (sent.posture != s.posture) m.push_back(whole(metric_name::kPosture, s.posture));
    if (sent.multi_turn != s.multi_turn) m.push_back(whole(metric_name::kMultiTurn, s.multi_turn));
    if (sent.servo != s.servo) m.push_back(flag(metric_name::kServo, s.servo));
    if (sent.emergency_stop != s.emergency_stop) m.push_back(flag(metric_name::kEmergencyStop, s.emergency_stop));
    if (sent.key_mode != s.key_mode) m.push_back(text(metric_name::kKeyMode, key_mode_text(s.key_mode)));
    if (sent.system_status != s.system_status || sent.error_code != s.error_code) {
        m.push_back(whole(metric_name::kStatusCode, s.system_status * 256 + s.error_code));
    }
    if (sent.status_text != s.status_text) m.push_back(text(metric_name::kStatusText, s.status_text));
    if (sent.speed_percent != s.speed_percent) m.push_back(speed(s));
    if (sent.tool != s.tool) m.push_back(text(metric_name::kTool, s.tool));
    if (sent.program != s.program) m.push_back(text(metric_name::kProgram, s.program));
    if (sent.alarms != s.alarms) m.push_back(text(metric_name::kAlarms, s.alarms));
    // The age differs at nearly every call, so it only goes along with a real change; otherwise
    // the list would hardly ever be empty.
    if (!m.empty()) m.push_back(age(s, now_ms));
    return m;
}

void take_sent(RobotState& sent, const RobotState& now) {
    RobotState next = now;
    for (std::size_t i = 0; i < now.coords.size(); ++i) {
        // Movement inside the dead band keeps the value really sent, so slow drift adds up. With a
        // band of 0.01, say, 100.000 sent and 100.006 now stays 100.000, and a later 100.012 goes
        // out; storing 100.006 would have hidden it.
        if (!moved(sent.coords[i], now.coords[i])) next.coords[i] = sent.coords[i];
    }
    for (std::size_t i = 0; i < now.joints.size(); ++i) {
        if (!moved(sent.joints[i], now.joints[i])) next.joints[i] = sent.joints[i];
    }
    sent = std::move(next);
}

}  // namespace pendant::plant
