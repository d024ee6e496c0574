#include "motion/command_requests.h"

#include "common/app_log.h"

#include <utility>

namespace pendant {

void submit_command_work(ControllerService& service, QObject* context, const std::string& name, bool motion,
                         std::function<void()> work) {
    ControllerService::Ticket ticket;
    ticket.name = name;
    ticket.motion = motion;
    ticket.owner = context;
    service.submit<bool>(
        context, std::move(ticket),
        [work = std::move(work)] {
            work();
            return true;
        },
        [name](const RequestReply<bool>& reply) {
            if (reply.outcome == RequestOutcome::Failed) LOG_WARNING("{} failed: {}", name, reply.error);
        });
}

}  // namespace pendant
