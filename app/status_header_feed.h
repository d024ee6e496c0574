// What feeds the status header: each status record's servo, emergency stop, key switch and
// controller status, posted from the poller thread; the open conditions of the event watch; and,
// on a short GUI timer, the record's age and the teach panel's speed, tool and program. Nothing
// here asks the controller anything.
// Thread rules: construct, destroy and refresh in the GUI thread; record() from the poller
// thread (the feed must outlive the poller).
#pragma once

#include "app/event_watch.h"
#include "app/varo_record.h"
#include "motion/controller_health.h"
#include "ui/header/status_header.h"

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <atomic>
#include <functional>
#include <memory>

namespace pendant {

class MainWindow;

// The record's part of the header.
struct HeaderRecordPart {
    bool servo_on = false;
    bool emergency_stop = false;
    int key_mode = 3;
    ui::HeaderControllerStatus controller_status;
};

// The header's words for one status record.
[[nodiscard]] HeaderRecordPart header_record_part(const StatusRecord& record);

class StatusHeaderFeed : public QObject {
    Q_OBJECT

public:
    static constexpr int kRefreshMs = 200;

    // `health` and `events` (may be null: no alarms known) must outlive the feed.
    StatusHeaderFeed(MainWindow& window, const ControllerHealth& health, const EventWatch* events);

    // Poller thread: one status record.
    void record(const StatusRecord& record);
    // GUI thread: shows what is known now.
    void refresh();

private:
    QPointer<MainWindow> window_;
    const ControllerHealth& health_;
    const EventWatch* events_;
    std::atomic<std::shared_ptr<const HeaderRecordPart>> last_;
    QTimer timer_;
};

}  // namespace pendant
