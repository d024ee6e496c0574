#include "app/status_header_feed.h"

#include "app/plant_screen.h"
#include "app/varo_display.h"
#include "common/guarded.h"
#include "device/event_record.h"
#include "ui/mainwindow/mainwindow.h"

#include <QMetaObject>

namespace pendant {

using ui::HeaderTone;

HeaderRecordPart header_record_part(const StatusRecord& record) {
    HeaderRecordPart part;
    part.servo_on = record.svon == 1;
    part.emergency_stop = record.emo == 1;
    part.key_mode = record.bits.I_CPU_MODE21;
    // The same code and message the controller status box shows, on one line.
    const SystemStatusView view = system_status_view(record.system_status, record.error_code);
    part.controller_status.code = view.text.section(QLatin1Char('\n'), 0, 0);
    part.controller_status.text = view.text.section(QLatin1Char('\n'), 1).simplified();
    if (view.critical || view.reset_enabled) {
        part.controller_status.tone = HeaderTone::Danger;
    } else if (view.unknown || view.encoder_reset || record.system_status == 12 || record.system_status == 13) {
        part.controller_status.tone = HeaderTone::Warning;
    } else {
        part.controller_status.tone = HeaderTone::Quiet;
    }
    return part;
}

StatusHeaderFeed::StatusHeaderFeed(MainWindow& window, const ControllerHealth& health, const EventWatch* events)
    : window_(&window), health_(health), events_(events) {
    timer_.setInterval(kRefreshMs);
    connect(&timer_, &QTimer::timeout, this, [this] { run_guarded("status header refresh", [this] { refresh(); }); });
    timer_.start();
    refresh();
}

void StatusHeaderFeed::record(const StatusRecord& record) {
    last_.store(std::make_shared<const HeaderRecordPart>(header_record_part(record)));
    // Shown at once, so an emergency stop does not wait for the next tick.
    QMetaObject::invokeMethod(
        this, [this] { run_guarded("status header record", [this] { refresh(); }); }, Qt::QueuedConnection);
}

void StatusHeaderFeed::refresh() {
    MainWindow* window = window_.data();
    if (window == nullptr || window->status_header() == nullptr) return;
    ui::HeaderState state;
    const auto age = health_.record_age();
    if (age) state.record_age_s = std::chrono::duration<double>(*age).count();
    // Live as the controller status box and motion judge it: a recent record, none failed since.
    state.live = age.has_value() && *age < ControllerHealth::kStaleAfter;
    if (const std::shared_ptr<const HeaderRecordPart> part = last_.load()) {
        state.servo_on = part->servo_on;
        state.emergency_stop = part->emergency_stop;
        state.key_mode = part->key_mode;
        state.controller_status = part->controller_status;
    }
    const plant::OperatorContext context = plant_context(*window);
    if (context.speed_percent > 0) state.speed_percent = context.speed_percent;
    state.tool = QString::fromStdString(context.tool);
    state.program = QString::fromStdString(context.program);
    if (events_ != nullptr) {
        const std::shared_ptr<const ActiveConditions> open = events_->active();
        state.alarm_count = int(open->size());
        if (!open->empty()) {
            // The header's cell has room for a short line; the Events page tells the whole.
            state.newest_alarm = open->back().code == QLatin1String(events::code::kStatusLost)
                                     ? QStringLiteral("Status lost")
                                     : open->back().text;
        }
    }
    window->status_header()->show_state(state);
}

}  // namespace pendant
