// Guarded handlers: a GUI handler, posted call or thread step that logs what it throws with
// its place and ends only itself, so no exception reaches the Qt event loop or ends a thread.
// Thread rules: any thread.
#pragma once

#include "common/app_log.h"

#include <exception>
#include <functional>
#include <type_traits>
#include <utility>

namespace pendant {

// Runs `body` now; an exception is logged as "place: what" and goes no further.
inline void run_guarded(const char* place, const std::function<void()>& body) {
    try {
        body();
    } catch (const std::exception& e) {
        LOG_WARNING("{}: {}", place, e.what());
    } catch (...) {
        LOG_WARNING("{}: unknown error", place);
    }
}

// `handler` wrapped for a signal connection: called with the signal's arguments, it runs
// guarded as above. A handler that takes no arguments ignores the signal's (a button's
// clicked(bool), say).
template <class F>
auto guarded(const char* place, F handler) {
    return [place, handler = std::move(handler)](auto&&... args) {
        try {
            if constexpr (std::is_invocable_v<const F&, decltype(args)...>) {
                handler(std::forward<decltype(args)>(args)...);
            } else if constexpr (std::is_invocable_v<const F&>) {
                handler();
            }
        } catch (const std::exception& e) {
            LOG_WARNING("{}: {}", place, e.what());
        } catch (...) {
            LOG_WARNING("{}: unknown error", place);
        }
    };
}

}  // namespace pendant
