/*
 * Maps event kinds to their stored names and back, and formats controller error codes as text.
 */
#include "device/event_record.h"

namespace pendant::events {

QString kind_name(EventKind kind) {
    switch (kind) {
    case EventKind::Alarm: return QStringLiteral("alarm");
    case EventKind::EmergencyStop: return QStringLiteral("emergency stop");
    case EventKind::Servo: return QStringLiteral("servo");
    case EventKind::Refusal: return QStringLiteral("refused motion");
    case EventKind::Link: return QStringLiteral("link");
    case EventKind::Login: return QStringLiteral("login");
    }
    return QStringLiteral("alarm");
}

// Ignores case and outer spaces, so " Servo " gives Servo; an unknown name gives nullopt and
// leaves the choice of a default to the caller.
std::optional<EventKind> parse_kind(const QString& name) {
    for (EventKind kind : kAllKinds) {
        if (kind_name(kind).compare(name.trimmed(), Qt::CaseInsensitive) == 0) return kind;
    }
    return std::nullopt;
}

QString system_error_code(int status, int code) {
    // The number is padded to at least two digits: 5 becomes "05", while 123 keeps all three.
    return QStringLiteral("%1%2")
        .arg(status == 11 ? QLatin1Char('C') : QLatin1Char('E'))
        .arg(code, 2, 10, QLatin1Char('0'));
}

QString command_error_code(int category, int code) { return QStringLiteral("%1-%2").arg(category).arg(code); }

}  // namespace pendant::events
