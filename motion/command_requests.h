// Work of the jog engine on the controller service's command lane: submitted under the engine's
// context (its owner too), a failure logged with the request's name.
// Thread rules: any thread; the work runs on the service's command worker.
#pragma once

#include "link/controller_service.h"

#include <QObject>

#include <functional>
#include <string>

namespace pendant {

// Submits `work` to the command lane; `motion` work is dropped unsent by a later stop.
void submit_command_work(ControllerService& service, QObject* context, const std::string& name, bool motion,
                         std::function<void()> work);

}  // namespace pendant
