// EventWatch: turns what supervision sees into event log entries. Conditions that last (an
// emergency stop, a system error, a singularity or limit alarm, a lost status) open an event
// when they appear and end it when they clear; servo changes, refused motions, a lost link, an
// ended watcher and logins are events of a moment. Nothing here changes what the operator is
// shown or what the operation history gets.
// Thread rules: record() from the poller thread only; status_live() from one thread (the GUI
// timer); the others from any thread. Every call only queues work for the log's writer.
#pragma once

#include "app/varo_record.h"
#include "device/event_log.h"
#include "link/rblib3_result.h"

#include <QString>

#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pendant {

// A condition of the status record that is open now (an emergency stop, a system error, an alarm).
struct ActiveCondition {
    QString code;
    QString text;
    bool operator==(const ActiveCondition&) const = default;
};
using ActiveConditions = std::vector<ActiveCondition>;

class EventWatch {
public:
    // `log` must outlive the watch.
    explicit EventWatch(events::EventLog& log) : log_(log) {}

    // One status record of the poller.
    void record(const StatusRecord& record);
    // Whether the controller's status is live now (false: no record for a while).
    void status_live(bool live);
    // The link to the controller was lost; `why` may be empty.
    void link_lost(const QString& why);
    // A watch thread ended for good; `what` is the warning the operator sees.
    void watcher_ended(const std::string& what);
    // A motion command the controller refused or did not answer (Robot::MotionRefused).
    void motion_refused(std::string_view method, const std::string& request, const CommandResult& result);
    // A login, a failed login or a logout, with its history text.
    void login(const QString& code, const QString& text);
    // The conditions open now, oldest first: the record's as of the last record, then the lost
    // status while it lasts (any thread).
    [[nodiscard]] std::shared_ptr<const ActiveConditions> active() const;

private:
    void follow(bool now, bool& was, events::EventKind kind, const char* code, const char* text);
    void opened(const QString& code, const QString& text);
    void closed(const QString& code);

    events::EventLog& log_;
    // Poller thread.
    bool first_record_ = true;
    bool emergency_ = false;
    int servo_ = -1;
    std::optional<QString> system_error_;  // the open system error's code
    bool singular_ = false, speed_limit_ = false, angle_limit_ = false;
    ActiveConditions open_;  // what active_ publishes
    std::atomic<std::shared_ptr<const ActiveConditions>> active_{std::make_shared<const ActiveConditions>()};
    // status_live()'s thread writes; any thread reads.
    std::atomic<bool> status_lost_{false};
};

}  // namespace pendant
