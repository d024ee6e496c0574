// What the screen tells the plant beside the status record: the jog speed, the chosen tool and
// the open teach program. GUI thread only; reads widgets and atomics, asks the controller nothing.
#pragma once

#include "plant/plant_node.h"

namespace pendant {

class MainWindow;

[[nodiscard]] plant::OperatorContext plant_context(const MainWindow& window);

}  // namespace pendant
