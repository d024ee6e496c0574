// ControllerLink: the one owner of the command-channel client. Start-up creates it once and
// passes it by reference to everything that talks to the controller; nothing reaches the
// client any other way.
// Thread rules: any thread; each member is read and written whole as an atomic value; the
// service is the one place the screen's exchanges run.
#pragma once

#include "link/controller_service.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>

namespace pendant {

class Robot;

class ControllerLink {
public:
    ControllerLink() = default;
    ControllerLink(const ControllerLink&) = delete;
    ControllerLink& operator=(const ControllerLink&) = delete;

    // The command client: created and opened by the init thread, replaced whole, emptied by the
    // link watcher when the link is lost. Callers take a copy of the pointer for one operation.
    std::atomic<std::shared_ptr<Robot>> rb;
    // True once rb's open() has succeeded; the main window waits for it before it builds the
    // jog engine.
    std::atomic<bool> rb_opened{false};

    // Where the screen's controller exchanges run: the GUI thread never makes one itself.
    [[nodiscard]] ControllerService& service() { return service_; }

    // Runs `work` with the command client of the moment on the service's command lane (after
    // everything submitted before); `done`, if given, gets the outcome on the GUI thread unless
    // `context` has gone. No client: Failed, "no command channel to the controller".
    void run_commands(QObject* context, std::string name, std::function<void(Robot&)> work,
                      std::function<void(const RequestReply<bool>&)> done = {},
                      std::chrono::milliseconds deadline = std::chrono::milliseconds{0});

    // The link is given up as lost: rb is emptied and the client abandoned (its connection
    // shut down without a permission release; see Robot::abandon), whoever still holds it.
    void give_up();

private:
    ControllerService service_;
};

}  // namespace pendant
