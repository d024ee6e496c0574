/*
 * Converts between the text of entry fields and numbers, and compares positions at display
 * precision. The three parsers share one path: trim, take one sign, let from_chars read the rest,
 * and throw FieldParseError with the original text if anything is left over. The match functions
 * build on values_match, which rounds both sides to one decimal. The multi-turn functions
 * translate between a number, its hexadecimal text and one character per joint.
 */
#include "motion/motion_values.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <system_error>

namespace pendant {
namespace {

std::string_view trimmed(std::string_view text) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    return text;
}

FieldParseError not_a(const char* what, std::string_view text) {
    return FieldParseError("'" + std::string(text) + "' is not " + what);
}

// Strips one leading sign; returns true for a minus.
bool take_sign(std::string_view& text) {
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        const bool minus = text.front() == '-';
        text.remove_prefix(1);
        return minus;
    }
    return false;
}

}  // namespace

double parse_real(std::string_view text) {
    std::string_view t = trimmed(text);
    const bool minus = take_sign(t);
    // from_chars accepts a minus itself, so without this check "--5" would read as 5.
    if (t.empty() || t.front() == '+' || t.front() == '-') throw not_a("a number", text);
    double value = 0;
    const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), value);
    // Out of range reads as the infinity (or zero) the text stands for, as an operator expects.
    if ((ec != std::errc() && ec != std::errc::result_out_of_range) || end != t.data() + t.size()) {
        throw not_a("a number", text);
    }
    if (ec == std::errc::result_out_of_range) value = std::abs(value) < 1 ? 0.0 : HUGE_VAL;
    return minus ? -value : value;
}

std::int64_t parse_whole(std::string_view text) {
    std::string_view t = trimmed(text);
    const bool minus = take_sign(t);
    if (t.empty() || t.front() == '+' || t.front() == '-') throw not_a("a whole number", text);
    std::int64_t value = 0;
    const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), value);
    // The end check refuses "5.0", where reading stops at the point. The digits are read without
    // their sign, so the largest magnitude accepted is 9223372036854775807 for either sign.
    if (ec != std::errc() || end != t.data() + t.size()) throw not_a("a whole number", text);
    return minus ? -value : value;
}

std::int64_t parse_hex(std::string_view text) {
    std::string_view t = trimmed(text);
    const bool minus = take_sign(t);
    // from_chars does not skip a 0x prefix and would stop at the x. The sign comes before the
    // prefix, so "-0x1F" gives -31, while "0x" alone is refused as empty.
    if (t.size() >= 2 && t[0] == '0' && (t[1] == 'x' || t[1] == 'X')) t.remove_prefix(2);
    if (t.empty() || t.front() == '+' || t.front() == '-') throw not_a("a hexadecimal number", text);
    std::int64_t value = 0;
    const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), value, 16);
    if (ec != std::errc() || end != t.data() + t.size()) throw not_a("a hexadecimal number", text);
    return minus ? -value : value;
}

double round_half_even(double value, int decimals) {
    if (!std::isfinite(value)) return value;
    // Fixed-point formatting rounds the exact binary value, ties to even: Python's round().
    char buffer[400];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    if (ec != std::errc()) return value;
    // Reading the text back gives the double nearest to the rounded decimal: 0.25 to one decimal
    // becomes 0.2, and 0.35, stored slightly below its written value, becomes 0.3.
    double rounded = 0;
    std::from_chars(buffer, end, rounded);
    return rounded;
}

// This compares rounded values, not a distance: 0.06 and 0.14 match as 0.1, but 0.04 and 0.06 do
// not.
bool values_match(double reading, double target) { return round_half_even(reading, 1) == round_half_even(target, 1); }

bool angle_matches(double reading, double target) {
    // Allows one full turn either way, so a reading of 179.98 matches a target of -180: less 360
    // it is -180.02, which rounds to -180.0. Two turns apart do not match.
    return values_match(reading, target) || values_match(reading - 360.0, target) ||
           values_match(reading + 360.0, target);
}

bool cartesian_matches(const std::array<double, 6>& reading, const std::array<double, 6>& target) {
    for (std::size_t i = 0; i < 3; ++i) {
        if (!values_match(reading[i], target[i])) return false;
    }
    // Only the last three values may differ by a full turn; the first three must match directly.
    for (std::size_t i = 3; i < 6; ++i) {
        if (!angle_matches(reading[i], target[i])) return false;
    }
    return true;
}

bool joints_match(const std::array<double, 6>& reading, const std::array<double, 6>& target) {
    // The wrist joints J4 to J6 turn like the three angles of a pose.
    return cartesian_matches(reading, target);
}

// Rounds to a multiple of 90 and keeps the sign. The magnitude is first raised to a whole degree,
// so 45 gives 0, but 45.2 becomes 46 and gives 90; -134 gives -90.
int align_val(double angle) {
    const int magnitude = static_cast<int>(std::ceil(std::abs(angle)));
    int aligned = magnitude / 90 * 90;
    if (magnitude % 90 > 45) aligned += 90;
    return angle < 0 ? -aligned : aligned;
}

std::string multiturn_text(std::int64_t value) {
    char buffer[32];
    // Six digits are a minimum width: 1 gives 0x000001, while a negative value prints as 16 digits
    // in two's complement.
    std::snprintf(buffer, sizeof buffer, "0x%06llX", static_cast<unsigned long long>(value));
    return buffer;
}

// Splits a text such as 0x00F001 into joint order: J1 gets 1, J4 gets F and the rest 0. A missing
// or different character, a lowercase f included, leaves a null character, which
// multiturn_from_digits refuses.
std::array<char, 6> multiturn_digits(std::string_view text) {
    std::array<char, 6> digits{};
    for (std::size_t joint = 0; joint < 6; ++joint) {
        // J1 is the 8th character, J6 the 3rd.
        const std::size_t place = 7 - joint;
        if (place < text.size()) {
            const char c = text[place];
            if (c == 'F' || c == '0' || c == '1') digits[joint] = c;
        }
    }
    return digits;
}

std::optional<std::string> multiturn_from_digits(const std::array<char, 6>& digits) {
    std::string text = "0x";
    // Counts from J6 down to J1, since J6 is written first. The decrement inside the condition
    // lets the unsigned index reach 0 without wrapping in the body.
    for (std::size_t joint = 6; joint-- > 0;) {
        if (digits[joint] != 'F' && digits[joint] != '0' && digits[joint] != '1') return std::nullopt;
        text += digits[joint];
    }
    return text;
}

std::string fixed3(double value) {
    char buffer[400];
    std::snprintf(buffer, sizeof buffer, "%0.3f", value);
    return buffer;
}

}  // namespace pendant
