// Runs a test's own controller exchange (opening a channel, reading the controller back) on a
// thread of its own: the test body runs on the GUI thread, where the program never waits for
// the controller and the debug check aborts an exchange.
#pragma once

#include <future>
#include <type_traits>
#include <utility>

namespace pendant::test {

// Runs `work` on a new thread and returns its result (rethrows what it threw).
template <class Work>
auto off_gui_thread(Work&& work) -> std::invoke_result_t<Work&> {
    return std::async(std::launch::async, std::forward<Work>(work)).get();
}

}  // namespace pendant::test
