/*
 * Passes work to the service's command lane together with the current command client, and empties
 * the link when it is lost.
 */
#include "link/controller_link.h"

#include "link/rblib3.h"

#include <stdexcept>

namespace pendant {

void ControllerLink::run_commands(QObject* context, std::string name, std::function<void(Robot&)> work,
                                  std::function<void(const RequestReply<bool>&)> done,
                                  std::chrono::milliseconds deadline) {
    ControllerService::Ticket ticket;
    ticket.name = std::move(name);
    ticket.deadline = deadline;
    ticket.owner = context;
    service_.submit<bool>(
        context, std::move(ticket),
        [this, work = std::move(work)] {
            // Loaded when the work runs, not when it is submitted, so a queued request uses a
            // client replaced in between.
            const std::shared_ptr<Robot> robot = rb.load();
            if (!robot) throw std::runtime_error("no command channel to the controller");
            work(*robot);
            return true;
        },
        [done = std::move(done)](RequestReply<bool> reply) {
            if (done) done(reply);
        });
}

void ControllerLink::give_up() {
    // The exchange takes and empties in one step, so two simultaneous callers cannot both abandon
    // the same client.
    if (const std::shared_ptr<Robot> robot = rb.exchange(nullptr)) robot->abandon();
}

}  // namespace pendant
