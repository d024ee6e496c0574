// Reals written the way the controller's Python side writes them (repr/json.dumps): the
// shortest text that reads back to the same double, always with a fraction or an exponent.
// Used for command-channel requests and teach files alike.
#pragma once

#include <cstddef>
#include <string>

namespace pendant {

// Room that python_float_repr_to needs at most ("-2.2250738585072014e-308" is 24 characters).
inline constexpr std::size_t PYTHON_FLOAT_REPR_MAX = 32;

// 2.0, 0.04, 1.5707963267948966, 1e-05, 1e+16, 100000.0, -0.0. NaN and infinities are written
// as the JSON tokens NaN, Infinity and -Infinity.
[[nodiscard]] std::string python_float_repr(double value);

// The same text written to `out`, which has room for PYTHON_FLOAT_REPR_MAX characters;
// returns the end of the text. For writers that format many numbers without allocating.
char* python_float_repr_to(char* out, double value);

}  // namespace pendant
