// The pendant's own version, written once: shown on the main page, compared with the version of
// the controller-side tools, checked against the controller's MCS version and given to the package.
#pragma once

namespace pendant {

inline constexpr const char* kPendantVersion = "1.0.4.0";

}  // namespace pendant
