// The plant link in the program: started at start-up when [plant] broker is set, fed with each
// status record of the poller (as the robot's state, with the texts the screen shows) and each
// event-log report. It only reads what the pendant already knows: nothing from it reaches the
// robot, the screen or the teach data.
#pragma once

#include "app/varo_record.h"
#include "common/settings.h"
#include "plant/plant_node.h"
#include "teach/teach_versions.h"

#include <QString>

#include <cstdint>
#include <memory>

namespace pendant {

// The robot's state for the plant from one status record received at `received_ms`.
[[nodiscard]] plant::RobotState plant_state(const StatusRecord& record, std::int64_t received_ms);

// A kept teach version of `program` as the plant is told of it.
[[nodiscard]] plant::TeachChange plant_teach_change(const std::string& program, const teach::TeachVersion& version);

// The plant link of `settings`, or null when [plant] broker is empty or its settings cannot be
// used (logged with the reason; the pendant works on without it).
[[nodiscard]] std::unique_ptr<plant::PlantNode> start_plant_link(const PendantSettings& settings,
                                                                 const QString& working_folder);

}  // namespace pendant
