/*
 * Adds a tab with two live charts, joint angles and tool speed, and feeds them from the window's
 * motion status on a timer. Each tick takes the latest position and its age, skips a record
 * already drawn, and derives the speed from the distance between two successive records. The last
 * record's time and place are kept between ticks for this.
 */
#include "ui/teaching/plot_panels.h"

#include "common/guarded.h"
#include "ui/shell/window_frame.h"

#include <QTabWidget>
#include <QVBoxLayout>

#include <cmath>

namespace pendant::plots {

PlotPanels::PlotPanels(WindowFrame& window) : QObject(&window), window_(window) {
    setObjectName(QStringLiteral("plotPanels"));
    auto* tabs = window.widget<QTabWidget>(QStringLiteral("tabWidget_3"));
    // The page belongs to the tab widget and the charts to the page, so Qt deletes them; joints_
    // and speed_ are only references.
    auto* page = new QWidget(tabs);
    page->setObjectName(QStringLiteral("tchPlotsTab"));
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(2);
    joints_ = new StripChart(QStringLiteral("Joints"), QStringLiteral("deg"),
                             {{QStringLiteral("J1"), QColor(0xd0, 0x30, 0x30)},
                              {QStringLiteral("J2"), QColor(0x30, 0xa0, 0x30)},
                              {QStringLiteral("J3"), QColor(0x30, 0x50, 0xd0)},
                              {QStringLiteral("J4"), QColor(0xe0, 0x90, 0x00)},
                              {QStringLiteral("J5"), QColor(0x80, 0x30, 0xa0)},
                              {QStringLiteral("J6"), QColor(0x00, 0x90, 0x90)}},
                             page);
    joints_->setObjectName(QStringLiteral("tchJointPlot"));
    speed_ = new StripChart(QStringLiteral("Tool speed"), QStringLiteral("mm/s"),
                            {{QStringLiteral("speed"), QColor(0x20, 0x38, 0x64)}}, page);
    speed_->setObjectName(QStringLiteral("tchSpeedPlot"));
    // Stretch 3 to 2 gives the joints about 60% of the free height.
    layout->addWidget(joints_, 3);
    layout->addWidget(speed_, 2);
    tabs->addTab(page, QLatin1String(kTabText));
    timer_.setInterval(kPollMs);
    connect(&timer_, &QTimer::timeout, this, guarded("plots", [this] { refresh(); }));
    timer_.start();
}

// Both charts are told whether the position is live before anything can return, so they follow a
// lost connection even when there is no new point to add.
void PlotPanels::refresh() {
    const ControllerHealth& health = window_.motion_status().health;
    const auto now = std::chrono::steady_clock::now();
    const auto position = health.live_position(now);
    const auto age = health.record_age(now);
    joints_->set_live(position.has_value());
    speed_->set_live(position.has_value());
    if (!position || !age) {
        last_xyz_.reset();  // no speed across a silence
        return;
    }
    // Subtracting the age from the same `now` gives the record's time of arrival, so the points
    // are spaced by arrival and not by timer ticks.
    const auto arrived = std::chrono::time_point_cast<std::chrono::milliseconds>(now - *age);
    // The timer may fire more often than records come; drawing one twice would add a false speed
    // of zero.
    if (last_record_ && arrived <= *last_record_) return;  // the same record as before
    const double t = std::chrono::duration<double>(arrived - epoch_).count();
    joints_->add(t, position->joints);
    const std::array<double, 3> xyz{position->pose.coords[0], position->pose.coords[1], position->pose.coords[2]};
    // The first record, and the first after a silence, has no earlier place to measure from and
    // adds only joint angles.
    if (last_xyz_ && last_record_) {
        const double dt = std::chrono::duration<double>(arrived - *last_record_).count();
        if (dt > 0) {
            const double d = std::hypot(xyz[0] - (*last_xyz_)[0], xyz[1] - (*last_xyz_)[1], xyz[2] - (*last_xyz_)[2]);
            // A move from (0, 0, 0) to (3, 4, 0) in 0.1 s is 5 mm, so 50 mm/s.
            const double speed = d / dt;
            speed_->add(t, std::span<const double>(&speed, 1));
        }
    }
    last_record_ = arrived;
    last_xyz_ = xyz;
}

}  // namespace pendant::plots
