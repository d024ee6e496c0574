// Process-wide state every component reaches: the one command-channel client `rb`, the flag
// `rb_opened`, and the motion status flags shared by the jog engine and the supervision threads.
// Thread rules: each value is read and written whole as an atomic; no lock guards them.
#pragma once

#include <atomic>
#include <memory>
#include <string>

namespace pendant {

class Robot;

// Created and opened by the start-up dialog; emptied by the link watcher when the link is lost.
inline std::atomic<std::shared_ptr<Robot>> rb;
// True once rb.open() has succeeded; the main window waits for it before it builds the jog engine.
inline std::atomic<bool> rb_opened{false};

// Motion status flags. The alarm watcher writes the alarm flags every 0.1 s (false while the
// controller's indication is set); the jog engine writes the moving flags.
inline std::atomic<bool> ret_singular{true};
inline std::atomic<bool> near_singular{true};
inline std::atomic<bool> ret_spdlimit{true};
inline std::atomic<bool> ret_anglimit{true};
inline std::atomic<bool> ret_moving{false};
inline std::atomic<bool> ret_jnt_moving{false};
// True while a motion message is on the status label, so the poller leaves the label alone.
inline std::atomic<bool> flag_stsmsg{false};
// Last motion status text of the supervision threads; replaced whole.
inline std::atomic<std::shared_ptr<const std::string>> stsmsg{std::make_shared<const std::string>()};

}  // namespace pendant
