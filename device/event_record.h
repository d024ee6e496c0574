// One entry of the event log: what happened (kind and code, with the text the operator was
// shown), when it began and ended, where the operator was and who was logged in, and for a
// refused motion the command that was refused. Plain data; safe to copy between threads.
#pragma once

#include <QString>

#include <array>
#include <optional>
#include <string_view>

namespace pendant::events {

enum class EventKind { Alarm, EmergencyStop, Servo, Refusal, Link, Login };

inline constexpr std::array<EventKind, 6> kAllKinds{EventKind::Alarm,   EventKind::EmergencyStop, EventKind::Servo,
                                                    EventKind::Refusal, EventKind::Link,          EventKind::Login};

// The stored and shown name of a kind ("alarm", "emergency stop", ...).
[[nodiscard]] QString kind_name(EventKind kind);
[[nodiscard]] std::optional<EventKind> parse_kind(const QString& name);

// Codes of the pendant's own conditions; controller codes are "E05", "C12" (system errors) and
// "3-15" (category and code of a refused command).
namespace code {
inline constexpr const char* kEmergencyStop = "EMS";
inline constexpr const char* kServoOn = "SERVO ON";
inline constexpr const char* kServoOff = "SERVO OFF";
inline constexpr const char* kSingular = "SINGULAR";
inline constexpr const char* kSpeedLimit = "SPEED LIMIT";
inline constexpr const char* kAngleLimit = "ANGLE LIMIT";
inline constexpr const char* kLinkLost = "LINK LOST";
inline constexpr const char* kStatusLost = "STATUS LOST";
inline constexpr const char* kWatcherEnded = "WATCHER ENDED";
inline constexpr const char* kLogin = "LOGIN";
inline constexpr const char* kLoginFailed = "LOGIN FAILED";
inline constexpr const char* kLogout = "LOGOUT";
inline constexpr const char* kNotSent = "NOT SENT";  // a motion command that got no answer
}  // namespace code

// "E05" for status 10 and code 5, "C12" for status 11 and code 12.
[[nodiscard]] QString system_error_code(int status, int code);
// "3-15" for category 3 and code 15.
[[nodiscard]] QString command_error_code(int category, int code);

struct EventRecord {
    qint64 id = 0;
    qint64 start_ms = 0;           // milliseconds since the epoch (UTC)
    std::optional<qint64> end_ms;  // empty while the condition lasts; equal to start for a moment's event
    EventKind kind = EventKind::Alarm;
    QString code;
    QString text;           // as the pendant showed it
    QString page;           // the page on screen when it began
    QString operator_name;  // the operator logged in then ("" for none)
    QString command;        // a refused motion's command
};

// Where the operator was and who was logged in, taken when an event is reported.
struct EventContext {
    QString page;
    QString operator_name;
};

}  // namespace pendant::events
