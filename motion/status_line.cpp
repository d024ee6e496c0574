#include "motion/status_line.h"

#include <utility>

namespace pendant {

void StatusLine::bind(Sink sink) {
    const std::lock_guard lock(mutex_);
    sink_ = std::move(sink);
    tell_locked();
}

void StatusLine::show(const std::string& text) {
    const std::lock_guard lock(mutex_);
    message_ = text;
    tell_locked();
}

void StatusLine::raise(StatusCondition condition, const std::string& text) {
    const std::lock_guard lock(mutex_);
    conditions_[static_cast<std::size_t>(condition)] = text;
    tell_locked();
}

void StatusLine::clear(StatusCondition condition, bool withdraw_text) {
    const std::lock_guard lock(mutex_);
    std::optional<std::string>& held = conditions_[static_cast<std::size_t>(condition)];
    if (!held) return;
    // What the operator saw last stays readable until the next message, as any message does.
    if (!withdraw_text) {
        message_ = *held;
    } else if (message_ == *held) {
        message_.clear();
    }
    held.reset();
    tell_locked();
}

bool StatusLine::holds(StatusCondition condition) const {
    const std::lock_guard lock(mutex_);
    return conditions_[static_cast<std::size_t>(condition)].has_value();
}

std::string StatusLine::text() const {
    const std::lock_guard lock(mutex_);
    return shown_locked();
}

std::string StatusLine::shown_locked() const {
    for (const std::optional<std::string>& condition : conditions_) {
        if (condition) return *condition;
    }
    return message_;
}

void StatusLine::tell_locked() {
    // Told at every change, also of the same text: the label may have been written meanwhile.
    if (sink_) sink_(shown_locked());
}

}  // namespace pendant
