// Numbers written as text in teach files: reading decimal and hexadecimal texts the way the
// controller's Python tools accept them, and the fixed-point texts of the older layout.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace pendant::teach {

// A decimal number as Python's float() reads it: surrounding blanks, a sign, exponents,
// "nan", "inf" and "infinity" in any case. Nothing for any other text.
[[nodiscard]] std::optional<double> parse_decimal_text(std::string_view text);

// A whole number as Python's int(text, base) reads it for base 10 or 16: surrounding blanks,
// a sign, an optional "0x" prefix for base 16, "_" between digits. Nothing for any other
// text or a value outside the 64-bit range.
[[nodiscard]] std::optional<std::int64_t> parse_integer_text(std::string_view text, int base);

// The value rounded to `decimals` places and written with exactly that many (12.345 -> "12.35"
// with 2, 0 -> "0.0" with 1). Not-a-number and infinities give "nan", "inf", "-inf".
[[nodiscard]] std::string fixed_point_text(double value, int decimals);

}  // namespace pendant::teach
