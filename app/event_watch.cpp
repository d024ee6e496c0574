/*
 * Compares each status record with the state left by the one before and logs only the changes.
 * Lasting conditions become begin and end pairs matched by kind and code, momentary ones a single
 * note. Conditions found in records are also kept in open_, and each change there publishes a
 * fresh constant copy through active_, so a reader on another thread cannot see the list half
 * changed. The lost status comes from a different thread, so it stays out of open_ in its own
 * atomic flag, and active() joins the two.
 */
#include "app/event_watch.h"

#include "app/varo_pass.h"
#include "app/watchers_alarm.h"
#include "link/err.h"

namespace pendant {

using events::EventKind;
namespace code = events::code;

// Acts on changes only: `was` is the caller's member holding the last value seen. A condition that
// is on for fifty records in a row gives one begin at the first and one end at the first record
// without it.
void EventWatch::follow(bool now, bool& was, EventKind kind, const char* event_code, const char* text) {
    if (now && !was) {
        log_.begin(kind, QString::fromLatin1(event_code), QString::fromLatin1(text));
        opened(QString::fromLatin1(event_code), QString::fromLatin1(text));
    }
    if (!now && was) {
        log_.end(kind, QString::fromLatin1(event_code));
        closed(QString::fromLatin1(event_code));
    }
    was = now;
}

void EventWatch::opened(const QString& event_code, const QString& text) {
    open_.push_back({event_code, text});
    active_.store(std::make_shared<const ActiveConditions>(open_));
}

void EventWatch::closed(const QString& event_code) {
    // Matches on the code alone, so two conditions open at the same time need different codes, or
    // closing one would drop both.
    std::erase_if(open_, [&](const ActiveCondition& c) { return c.code == event_code; });
    active_.store(std::make_shared<const ActiveConditions>(open_));
}

void EventWatch::record(const StatusRecord& r) {
    // An emergency stop already held at start is logged too: the screen does not announce it,
    // but the engineer wants to know the robot started stopped.
    follow(r.emo == 1, emergency_, EventKind::EmergencyStop, code::kEmergencyStop,
           VaroPass::kEmergencyText.toLatin1().constData());

    const bool servo_on = r.svon == 1;
    // servo_ starts at -1, which compares as "not on". Without the first_record_ test, a robot
    // whose servo is already on at start would log a "Servo on" that did not happen.
    if (!first_record_ && servo_on != (servo_ == 1)) {
        log_.note(EventKind::Servo, QString::fromLatin1(servo_on ? code::kServoOn : code::kServoOff),
                  servo_on ? QStringLiteral("Servo on") : QStringLiteral("Servo off"));
    }
    servo_ = servo_on ? 1 : 0;

    std::optional<QString> error;
    // Any other status leaves `error` empty, and that is what ends an open system error below.
    if (r.system_status == 10 || r.system_status == 11) {
        error = events::system_error_code(r.system_status, r.error_code);
    }
    // Compares optional codes, so one test covers appearing, clearing and changing. When one code
    // replaces another, the old event is ended before the new one begins, and at most one system
    // error is open at a time.
    if (system_error_ != error) {
        if (system_error_) {
            log_.end(EventKind::Alarm, *system_error_);
            closed(*system_error_);
        }
        if (error) {
            const QString text = QString::fromStdString(system_error_text(r.system_status, r.error_code));
            log_.begin(EventKind::Alarm, *error, text);
            opened(*error, text);
        }
        system_error_ = error;
    }

    // Each alarm has its own flag, so several can be open together, unlike the system error.
    follow(r.alarms.singular, singular_, EventKind::Alarm, code::kSingular, kSingularText);
    follow(r.alarms.speed_limit, speed_limit_, EventKind::Alarm, code::kSpeedLimit, kSpeedLimitText);
    follow(r.alarms.angle_limit, angle_limit_, EventKind::Alarm, code::kAngleLimit, kAngleLimitText);
    first_record_ = false;
}

void EventWatch::status_live(bool live) {
    // The load here and the store at the end are separate steps, which is enough only because a
    // single thread calls this. The flag starts false, so a status that is live from the first
    // call logs nothing.
    const bool lost = status_lost_.load();
    if (!live && !lost) {
        log_.begin(EventKind::Link, QString::fromLatin1(code::kStatusLost), QString::fromLatin1(kStatusLostText));
    } else if (live && lost) {
        log_.end(EventKind::Link, QString::fromLatin1(code::kStatusLost));
    }
    status_lost_.store(!live);
}

std::shared_ptr<const ActiveConditions> EventWatch::active() const {
    std::shared_ptr<const ActiveConditions> from_records = active_.load();
    if (!status_lost_.load()) return from_records;
    // The published list is shared and constant, so the lost status goes on a copy. While the
    // status is live, the list is handed out without copying.
    auto all = std::make_shared<ActiveConditions>(*from_records);
    all->push_back({QString::fromLatin1(code::kStatusLost), QString::fromLatin1(kStatusLostText)});
    return all;
}

void EventWatch::link_lost(const QString& why) {
    QString text = QStringLiteral("Link to the controller lost");
    if (!why.isEmpty()) text += QStringLiteral(": ") + why;
    log_.note(EventKind::Link, QString::fromLatin1(code::kLinkLost), text);
}

void EventWatch::watcher_ended(const std::string& what) {
    log_.note(EventKind::Link, QString::fromLatin1(code::kWatcherEnded), QString::fromStdString(what));
}

void EventWatch::motion_refused(std::string_view method, const std::string& request, const CommandResult& result) {
    const QString command = QString::fromUtf8(method.data(), static_cast<int>(method.size())) + QLatin1Char(' ') +
                            QString::fromStdString(request).trimmed();
    const QString text = QString::fromStdString(command_error_text(result));
    const auto key = result.error_key();
    // A result without a category and code, or the channel's own failure, never got the
    // controller's answer.
    const bool answered = key && *key != std::pair{99, 1};
    // For example, a missing key or the pair 99, 1 gives kNotSent, while a key of 3, 7 goes to
    // command_error_code(3, 7).
    const QString event_code =
        answered ? events::command_error_code(key->first, key->second) : QString::fromLatin1(code::kNotSent);
    log_.note(EventKind::Refusal, event_code, text, command);
}

void EventWatch::login(const QString& event_code, const QString& text) {
    log_.note(EventKind::Login, event_code, text);
}

}  // namespace pendant
