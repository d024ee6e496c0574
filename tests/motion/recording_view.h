// A MotionView that records what the motion operations show, for tests. Thread-safe: the
// jog and path-check loops report from their own threads.
#pragma once

#include "motion/motion_view.h"

#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace pendant::test {

// The overrides write to the fields under mutex_, but the fields themselves are public: a test
// reads them directly once no other thread can still report, and uses read() or last_status()
// while an operation is running.
class RecordingView : public MotionView {
public:
    struct Box {
        std::string title, text;
        // Two boxes are equal only when title and text both match, so a test can compare a whole
        // record at once.
        bool operator==(const Box&) const = default;
    };

    void show_status(const std::string& text) override {
        with_lock([&] { statuses.push_back(text); });
    }
    void notice(const std::string& title, const std::string& text) override {
        with_lock([&] { boxes.push_back({title, text}); });
    }
    bool ask(const std::string& title, const std::string& text) override {
        with_lock([&] { questions.push_back({title, text}); });
        // Read after the lock is released, so a test sets answer_yes before it starts the
        // operation that asks.
        return answer_yes;
    }
    void alert() override {
        with_lock([&] { ++alerts; });
    }
    void history(const std::string& w1, const std::string& w2, const std::string& w3) override {
        with_lock([&] { histories.push_back(w1 + " " + w2 + " " + w3); });
    }
    void rollback_target_fields() override {
        with_lock([&] { ++rollbacks; });
    }
    void show_target_joints(const std::array<double, 6>& joints) override {
        with_lock([&] { shown_joints.push_back(joints); });
    }
    void show_target_cartesian(const std::array<double, 6>& coords) override {
        with_lock([&] { shown_cartesian.push_back(coords); });
    }
    void select_record_row(int row) override {
        with_lock([&] { selected_rows.push_back(row); });
    }
    void show_record_page() override {
        with_lock([&] { ++record_page_shown; });
    }
    void set_hold_look(HoldButton button, bool armed) override {
        with_lock([&] { looks.emplace_back(button, armed); });
    }

    // One function serves every public field: read(&RecordingView::alerts) gives the count so far.
    // Returning by value makes the copy while the lock is still held.
    template <class T>
    T read(T RecordingView::*member) {
        std::lock_guard lock(mutex_);
        return this->*member;
    }
    // An empty result means either no status yet or a last status that was itself empty.
    std::string last_status() {
        std::lock_guard lock(mutex_);
        return statuses.empty() ? std::string() : statuses.back();
    }

    bool answer_yes = true;
    std::vector<std::string> statuses;
    std::vector<Box> boxes;
    std::vector<Box> questions;
    int alerts = 0;
    std::vector<std::string> histories;
    int rollbacks = 0;
    std::vector<std::array<double, 6>> shown_joints;
    std::vector<std::array<double, 6>> shown_cartesian;
    std::vector<int> selected_rows;
    int record_page_shown = 0;
    std::vector<std::pair<HoldButton, bool>> looks;

private:
    // std::mutex is not recursive, so `f` must touch the fields directly and never call read(),
    // last_status() or another override.
    template <class F>
    void with_lock(F&& f) {
        std::lock_guard lock(mutex_);
        f();
    }
    std::mutex mutex_;
};

}  // namespace pendant::test
