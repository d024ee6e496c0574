// Hands work from any thread to the GUI thread. Worker threads never touch widgets; they
// post a function here and it runs in the GUI thread's event loop, in posting order.
#pragma once

#include <functional>

namespace pendant {

// Queues `work` for the GUI thread. Exceptions thrown by `work` are caught and logged there.
// Does nothing when no application object exists (for example during shutdown).
void post_to_gui(std::function<void()> work);

}  // namespace pendant
