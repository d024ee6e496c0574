// The chosen event told in the operator's words: when it happened and for how long, on which
// page, who was logged in, and for a refused motion what kind of motion it was; the raw request
// apart, for the service engineer. Plain functions; any thread.
#pragma once

#include "device/event_record.h"

#include <QString>

namespace pendant {

// True for an event of a moment (a login, a refused motion): it has no duration.
[[nodiscard]] bool is_moment(const events::EventRecord& event);
// The page's name in words ("Teaching page"); an unknown name as it is.
[[nodiscard]] QString page_title(const QString& object_name);
// A refused command in words: "Linear move (cpmove)"; "" for none.
[[nodiscard]] QString command_title(const QString& command);
// The lines above the code's help: time, duration, page, operator and the refused motion.
[[nodiscard]] QString event_details_text(const events::EventRecord& event);

}  // namespace pendant
