/*
 * Turns joint sets into poses by asking the controller, one batch at a time. New sets go into a
 * queue, send_next submits the front of it, and the reply handler stores the answers, calls the
 * listener and sends the next batch. A generation number ties each batch to the state it was asked
 * in, so that a reply arriving after clear() is ignored.
 */
#include "ui/view3d/joint_converter.h"

#include "common/app_log.h"
#include "link/controller_link.h"
#include "link/err.h"
#include "link/rblib3.h"

#include <chrono>
#include <memory>
#include <stdexcept>
#include <utility>

namespace pendant::view3d {
namespace {

// The coordinate system the pendant converts targets in (as Move To does).
constexpr int kBaseCoordinate = 1;
// Covers a whole batch, up to kBatch conversions one after another, and not a single one.
constexpr std::chrono::milliseconds kBatchDeadline{20000};

using Batch = std::vector<std::pair<JointSet, JointPoses::Answer>>;

JointPoses::Answer convert(Robot& robot, const JointSet& joints) {
    const CommandResult result =
        robot.j2r(Joints{joints[0], joints[1], joints[2], joints[3], joints[4], joints[5]}, kBaseCoordinate);
    JointPoses::Answer answer;
    // Values 1 to 6 are read below, so at least seven must be present. A refusal is returned as an
    // answer and not thrown, so one bad set does not end the rest of the batch.
    if (!result.ok() || result.size() < 7) {
        answer.refusal = result.sent() ? command_error_text(result) : std::string("the command could not be sent");
        return answer;
    }
    answer.pose =
        pose_of({result.real(1), result.real(2), result.real(3), result.real(4), result.real(5), result.real(6)});
    return answer;
}

}  // namespace

JointConverter::JointConverter(ControllerLink& link, QObject* parent) : QObject(parent), link_(link) {}

// The reply handlers capture this object, so the service has to let go of it before the members
// are destroyed.
JointConverter::~JointConverter() { link_.service().forget(this); }

void JointConverter::request(const std::vector<JointSet>& sets) {
    for (const JointSet& joints : sets) {
        // asked_ keeps its entries after the answer has come, so a set is queued once until
        // clear(). Asking for A, A, B queues A and B, since the second insert of A fails.
        if (poses_.find(joints) == nullptr && asked_.insert(joints).second) queue_.push_back(joints);
    }
    send_next();
}

void JointConverter::clear() {
    ++generation_;
    poses_.clear();
    queue_.clear();
    asked_.clear();
    // Lets a new batch start at once although the old one may still be on its way; the raised
    // generation keeps the two apart.
    in_flight_ = false;
}

// Submits at most one batch at a time: 40 queued sets go out as 16, 16 and 8, each after the reply
// to the one before.
void JointConverter::send_next() {
    if (in_flight_ || queue_.empty()) return;
    std::vector<JointSet> batch;
    while (!queue_.empty() && batch.size() < kBatch) {
        batch.push_back(queue_.front());
        queue_.pop_front();
    }
    in_flight_ = true;
    ControllerService::Ticket ticket;
    ticket.name = "3D view: joint positions";
    ticket.deadline = kBatchDeadline;
    ticket.owner = this;
    ControllerLink* link = &link_;
    link_.service().submit<std::shared_ptr<Batch>>(
        this, std::move(ticket),
        [link, batch] {
            // The channel is fetched when the work runs, and the shared pointer holds the robot
            // for the whole batch.
            const std::shared_ptr<Robot> robot = link->rb.load();
            if (!robot) throw std::runtime_error("no command channel to the controller");
            auto answers = std::make_shared<Batch>();
            for (const JointSet& joints : batch) answers->emplace_back(joints, convert(*robot, joints));
            return answers;
        },
        [this, batch, generation = generation_](const RequestReply<std::shared_ptr<Batch>>& reply) {
            // Must come before in_flight_ is touched: a newer batch may already be running, and
            // clearing the flag for the old one would let a second start beside it.
            if (generation != generation_) return;  // the file changed meanwhile
            in_flight_ = false;
            if (reply.done() && *reply.value) {
                for (auto& [joints, answer] : **reply.value) poses_.put(joints, std::move(answer));
            } else {
                // Kept as the reason until the file changes; opening it again asks again.
                const std::string why = "no answer from the controller (" +
                                        (reply.error.empty() ? std::string("cancelled") : reply.error) + ")";
                LOG_WARNING("3D view: joint positions not converted: {}", why);
                for (const JointSet& joints : batch) poses_.put(joints, JointPoses::Answer{std::nullopt, why});
            }
            // A failing listener must not stop the queue, so its error ends here and send_next
            // still runs. If the listener itself asked for more sets, that call already started a
            // batch and the one below returns at once.
            try {
                if (answered) answered();
            } catch (const std::exception& e) {
                LOG_WARNING("3D view: joint positions answered: {}", e.what());
            }
            send_next();
        });
}

}  // namespace pendant::view3d
