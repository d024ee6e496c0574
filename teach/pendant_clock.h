// The clock texts that stamp teach records, "YYYY-MM-DD hh:mm:ss".
#pragma once

#include <functional>
#include <string>

namespace pendant::teach {

// The text of the clock that stamps teach records. The pendant passes its own clock (the
// DS1307 on the pendant, the system clock on the desktop) so that every stamp comes from one
// clock; tools without a pendant use the system clock.
using StampClock = std::function<std::string()>;

// The system clock's text.
[[nodiscard]] std::string system_clock_text();

}  // namespace pendant::teach
