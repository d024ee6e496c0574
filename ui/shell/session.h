// Session: who is logged in, the servo state the teach panel follows, and the identified robot
// model. Start-up creates one and passes it to the window, the style object and the status
// poller.
// Thread rules: any thread; each member is read and written whole as an atomic value (texts
// are replaced as a whole immutable string).
#pragma once

#include <atomic>
#include <memory>
#include <string>

namespace pendant::ui {

class Session {
public:
    Session() = default;
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    std::atomic<int> login_check{0};  // 1 while an operator is logged in
    std::atomic<std::shared_ptr<const std::string>> Authority{std::make_shared<const std::string>()};
    std::atomic<std::shared_ptr<const std::string>> User_Name{std::make_shared<const std::string>()};
    std::atomic<int> ServoFlag{-1};  // servo watcher: -1 not ready, 0 ready, 1 on-set, 2 off-set
    std::atomic<bool> isServoOn{false};
    std::atomic<std::shared_ptr<const std::string>> MODEL{};  // model code; empty until identified
};

}  // namespace pendant::ui
