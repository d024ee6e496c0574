// Calls into the GUI thread from a scenario thread (a test's or a benchmark's second thread that
// drives the running program): posted in order, waited for with a limit, so a program that has
// ended or is stuck leaves the scenario an empty answer instead of a hang.
// Thread rules: call from any thread but the GUI thread (the wait would never end there).
#pragma once

#include <QApplication>
#include <QMetaObject>

#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <optional>

namespace pendant::test {

// Queues `work` for the GUI thread; posts run in posting order.
inline void post_gui(std::function<void()> work) {
    QMetaObject::invokeMethod(qApp, std::move(work), Qt::QueuedConnection);
}

// Runs `work` in the GUI thread and waits for its result; empty when the GUI thread did not run
// it within `limit` or `work` threw (nothing may escape into the event loop).
template <class T>
std::optional<T> call_in_gui(std::function<T()> work, std::chrono::milliseconds limit = std::chrono::seconds(15)) {
    auto promise = std::make_shared<std::promise<std::optional<T>>>();
    std::future<std::optional<T>> done = promise->get_future();
    post_gui([promise, work = std::move(work)] {
        try {
            promise->set_value(work());
        } catch (...) {
            promise->set_value(std::nullopt);
        }
    });
    if (done.wait_for(limit) != std::future_status::ready) return std::nullopt;
    return done.get();
}

}  // namespace pendant::test
