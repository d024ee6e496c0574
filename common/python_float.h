// Reals written the way the controller's Python side writes them (repr/json.dumps): the
// shortest text that reads back to the same double, always with a fraction or an exponent.
// Used for command-channel requests and teach files alike.
#pragma once

#include <string>

namespace pendant {

// 2.0, 0.04, 1.5707963267948966, 1e-05, 1e+16, 100000.0, -0.0. NaN and infinities are written
// as the JSON tokens NaN, Infinity and -Infinity.
[[nodiscard]] std::string python_float_repr(double value);

}  // namespace pendant
