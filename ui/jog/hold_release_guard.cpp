/*
 * Watches one held button and its window through event filters and turns a lost hold into a
 * release. begin() starts the watch; end(), cancel() or a lost hold drops it, so one hold is
 * released by the caller or by the guard, not by both.
 */
#include "ui/jog/hold_release_guard.h"

#include "common/app_log.h"

#include <QEvent>
#include <QTimer>

#include <exception>

namespace pendant {

void HoldReleaseGuard::begin(QAbstractButton* button, std::function<void()> stop, std::function<void()> release) {
    unwatch();
    held_ = button;
    window_ = button->window();
    stop_ = std::move(stop);
    release_ = std::move(release);
    button->installEventFilter(this);
    // A button that is its own window already carries the filter from the line above.
    if (window_ != nullptr && window_ != button) window_->installEventFilter(this);
}

void HoldReleaseGuard::cancel(QAbstractButton* button) {
    if (held_ == button) unwatch();
}

bool HoldReleaseGuard::end(QAbstractButton* button) {
    if (held_ != button) return false;
    unwatch();
    return true;
}

void HoldReleaseGuard::unwatch() {
    if (held_ != nullptr) held_->removeEventFilter(this);
    if (window_ != nullptr) window_->removeEventFilter(this);
    held_ = nullptr;
    window_ = nullptr;
}

bool HoldReleaseGuard::eventFilter(QObject* watched, QEvent* event) {
    QAbstractButton* const button = held_.data();
    if (button == nullptr) return false;
    const QEvent::Type type = event->type();
    if (watched == button) {
        if (type == QEvent::EnabledChange && !button->isEnabled()) release_lost_hold("the button was disabled");
        if (type == QEvent::Hide) release_lost_hold("the button was hidden");
    } else if (watched == window_) {
        if (type == QEvent::WindowBlocked) release_lost_hold("a modal window opened");
        if (type == QEvent::WindowDeactivate) release_lost_hold("the window lost the focus");
    }
    return false;
}

void HoldReleaseGuard::release_lost_hold(const char* why) {
    // The callbacks are moved out and the watch dropped before anything runs, so an event raised
    // by the stop finds held_ null, and a late end() returns false.
    QPointer<QAbstractButton> button = held_;
    auto stop = std::move(stop_);
    auto release = std::move(release_);
    unwatch();
    LOG_WARNING("hold of {} ended because {}: treated as released", button ? button->objectName().toStdString() : "?",
                why);
    try {
        if (stop) stop();
    } catch (const std::exception& e) {
        LOG_WARNING("stopping the robot after a lost release failed: {}", e.what());
    }
    if (button != nullptr) button->setDown(false);
    // The zero timer lets the current event finish first, and `this` as its context cancels the
    // release if the guard is destroyed meanwhile.
    if (release)
        QTimer::singleShot(0, this, [release] {
            try {
                release();
            } catch (const std::exception& e) {
                LOG_WARNING("release after a lost release failed: {}", e.what());
            }
        });
}

}  // namespace pendant
