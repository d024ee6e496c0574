// The clock texts that stamp teach records, "YYYY-MM-DD hh:mm:ss".
#pragma once

#include <string>

namespace pendant::teach {

// The pendant's clock, used when a position is taught. This is the single place that
// decides which clock that is (until the pendant's real-time clock is wired in here, the
// system clock).
[[nodiscard]] std::string pendant_clock_text();

// The system clock, used to stamp replaced records when a teach file is loaded.
[[nodiscard]] std::string system_clock_text();

}  // namespace pendant::teach
