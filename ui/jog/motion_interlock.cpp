#include "ui/jog/motion_interlock.h"

#include "common/app_log.h"

#include <QTabBar>
#include <QTabWidget>

#include <stdexcept>

namespace pendant {

const std::vector<const char*>& MotionInterlock::panel_names() {
    static const std::vector<const char*> names{"tchXYTab", "tchJntTab", "tchReferenceTab", "tchRbMotionPage",
                                                "tchRecordFrame"};
    return names;
}

MotionInterlock::MotionInterlock(QWidget* form, StatusLine& status_line, const ControllerHealth& health)
    : health_(health), status_line_(status_line) {
    for (const char* name : panel_names()) {
        auto* panel = form == nullptr ? nullptr : form->findChild<QWidget*>(QString::fromLatin1(name));
        if (panel == nullptr) throw std::runtime_error(std::string("motion interlock: the main form has no ") + name);
        panels_.emplace_back(panel);
    }
    // The speed slider and the coordinate tabs send commands too (the speed, the asynchronous
    // mode): out of reach with the panels. The tab bar only, so the pages keep their own rule.
    if (auto* slider = form->findChild<QWidget*>(QStringLiteral("tchPosSpd"))) panels_.emplace_back(slider);
    if (auto* tabs = form->findChild<QTabWidget*>(QStringLiteral("tabWidget_3"))) panels_.emplace_back(tabs->tabBar());
    timer_.setInterval(kCheckPeriodMs);
    connect(&timer_, &QTimer::timeout, this, [this] {
        try {
            refresh();
        } catch (const std::exception& e) {
            LOG_WARNING("motion interlock: {}", e.what());
        }
    });
    refresh();
    timer_.start();
}

MotionInterlock::~MotionInterlock() {
    if (holding()) status_line_.clear(StatusCondition::MotionRefused, true);
}

void MotionInterlock::refresh() {
    const std::string refusal = health_.motion_refusal();
    if (refusal == shown_refusal_) return;
    const bool allowed = refusal.empty();
    for (const QPointer<QWidget>& panel : panels_) {
        if (panel) panel->setEnabled(allowed);
    }
    if (allowed) {
        LOG_INFO("motion interlock: motion allowed again");
    } else {
        LOG_WARNING("motion interlock: motion refused: {}", refusal);
    }
    if (allowed) {
        // Its text goes with it: the refusal no longer holds.
        status_line_.clear(StatusCondition::MotionRefused, true);
    } else {
        status_line_.raise(StatusCondition::MotionRefused, refusal);
    }
    shown_refusal_ = refusal;
}

}  // namespace pendant
