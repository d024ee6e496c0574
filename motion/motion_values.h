// Value rules of the motion operations, each written once: how typed fields read as numbers,
// the arrival match (one decimal, halves to even, angles also 360 degrees apart), rounding
// of pitch targets, hand alignment angles and the multi-turn text.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace pendant {

// A field text that does not read as the number asked for; the message quotes the text.
class FieldParseError : public std::invalid_argument {
public:
    using std::invalid_argument::invalid_argument;
};

// A decimal number as an operator types it ("12.5", " -3 ", "1e3", "nan", "inf").
// FieldParseError for anything else.
[[nodiscard]] double parse_real(std::string_view text);
// A whole number in decimal ("3", " -1 "). FieldParseError for anything else ("3.0" too).
[[nodiscard]] std::int64_t parse_whole(std::string_view text);
// A hexadecimal number with or without "0x" ("0x00F010", "f010"). FieldParseError otherwise.
[[nodiscard]] std::int64_t parse_hex(std::string_view text);

// `value` rounded to `decimals` places from its exact binary value, halves to even
// (0.25 gives 0.2, 0.35 gives 0.3 because 0.35 is stored slightly below).
[[nodiscard]] double round_half_even(double value, int decimals);

// Arrival match of one value: equal after rounding both to one decimal.
[[nodiscard]] bool values_match(double reading, double target);
// The same for an angle: the reading also matches 360 degrees below or above.
[[nodiscard]] bool angle_matches(double reading, double target);

// Arrival of X, Y, Z, Rz, Ry, Rx (or J1 to J6): the first three match as values, the last
// three as angles.
[[nodiscard]] bool cartesian_matches(const std::array<double, 6>& reading, const std::array<double, 6>& target);
[[nodiscard]] bool joints_match(const std::array<double, 6>& reading, const std::array<double, 6>& target);

// The multiple of 90 degrees nearest `angle` as hand alignment takes it: the magnitude is
// rounded up to a whole degree first, a remainder above 45 goes up (44.2 and 45.0 give 0,
// 45.01 gives 90, -179.3 gives -180).
[[nodiscard]] int align_val(double angle);

// "0x" and six upper-case hexadecimal digits: 0x00F010.
[[nodiscard]] std::string multiturn_text(std::int64_t value);

// The six joint digits of a multi-turn text, J1 first: 'F', '0', '1', or 0 for a joint whose
// character is something else (or missing).
[[nodiscard]] std::array<char, 6> multiturn_digits(std::string_view text);
// The text for six joint digits (J1 first); std::nullopt when a joint has no digit.
[[nodiscard]] std::optional<std::string> multiturn_from_digits(const std::array<char, 6>& digits);

// "%0.3f" of a coordinate.
[[nodiscard]] std::string fixed3(double value);

}  // namespace pendant
