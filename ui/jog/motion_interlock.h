// MotionInterlock: keeps the teaching page's motion controls (and the speed slider and the
// coordinate tabs) out of reach while the controller's health refuses motion (no live status, or a watcher that has
// ended), with the reason on the status label. It disables the panels that hold the jog and hold-to-run buttons rather
// than the buttons themselves, so the servo and model rules that enable single buttons keep their say; a button held
// down when its panel goes is released (its release sends the stop). Thread rules: GUI thread only.
#pragma once

#include "motion/controller_health.h"
#include "motion/status_line.h"

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <string>
#include <vector>

namespace pendant {

class MotionInterlock : public QObject {
public:
    static constexpr int kCheckPeriodMs = 200;
    // The panels of the jog buttons, the reference positions, Move To and the path check.
    static const std::vector<const char*>& panel_names();

    // The reason holds `status_line` while motion is refused. Checks at once, then every
    // kCheckPeriodMs. Throws std::runtime_error naming a panel the form lacks. `health` and
    // `status_line` must outlive this.
    MotionInterlock(QWidget* form, StatusLine& status_line, const ControllerHealth& health);
    // A refusal it put up goes with it.
    ~MotionInterlock() override;

    // One check: panels enabled or disabled to match the health; the status line told on a
    // change.
    void refresh();
    [[nodiscard]] bool holding() const { return !shown_refusal_.empty(); }

private:
    const ControllerHealth& health_;
    StatusLine& status_line_;
    std::vector<QPointer<QWidget>> panels_;
    std::string shown_refusal_;
    QTimer timer_;
};

}  // namespace pendant
