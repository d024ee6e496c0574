/*
 * Turns number texts into values and values into fixed-point texts. Both parsers work in the same
 * steps: trim blanks, take off one sign, drop digit separators, then let std::from_chars read the
 * rest, which must be used up to its last character. Text that fails a step gives an empty
 * optional, not an exception, so callers must test the result. The functions share no state.
 */
#include "teach/number_text.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <limits>

namespace pendant::teach {
namespace {

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// Only narrows the view, so the result still points into the caller's text. A text of nothing but
// blanks ends up empty.
std::string_view trim(std::string_view text) {
    while (!text.empty() && is_blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && is_blank(text.back())) text.remove_suffix(1);
    return text;
}

// Only `a` is lowered, so `b` must already be lower case, as the literals passed here are.
bool equals_ignoring_case(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        // std::tolower is undefined for negative values, so a char above 0x7F must pass through
        // unsigned char first.
        if (std::tolower(static_cast<unsigned char>(a[i])) != b[i]) return false;
    }
    return true;
}

// Python allows one "_" between two digits; everything else about the text stays as it was.
std::optional<std::string> without_digit_separators(std::string_view text, int base) {
    // In base 16 the letters a to f count as digits, so "A_F" is accepted there while base 10
    // refuses it.
    auto is_digit = [base](char c) {
        return base == 16 ? std::isxdigit(static_cast<unsigned char>(c)) != 0
                          : std::isdigit(static_cast<unsigned char>(c)) != 0;
    };
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '_') {
            // The first two tests also keep text[i - 1] and text[i + 1] inside the text. "1_000"
            // becomes "1000"; "_1", "1_", "1__0" and "1_.5" give nothing.
            if (i == 0 || i + 1 == text.size() || !is_digit(text[i - 1]) || !is_digit(text[i + 1])) {
                return std::nullopt;
            }
            continue;
        }
        out.push_back(text[i]);
    }
    return out;
}

}  // namespace

std::optional<double> parse_decimal_text(std::string_view text) {
    text = trim(text);
    bool negative = false;
    // The sign comes off first because std::from_chars takes no leading "+", and because "-inf"
    // must reach the word comparisons below as "inf".
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty()) return std::nullopt;
    // The words are matched before the character filter, which would refuse their letters. A sign
    // before "nan" has no effect.
    if (equals_ignoring_case(text, "nan")) return std::numeric_limits<double>::quiet_NaN();
    if (equals_ignoring_case(text, "inf") || equals_ignoring_case(text, "infinity")) {
        return negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
    }
    // from_chars would also take "nan(...)" and hexadecimal floats' cousins; only plain
    // decimal digits, a point and an exponent are allowed here.
    for (char c : text) {
        if (!std::isdigit(static_cast<unsigned char>(c)) && c != '.' && c != 'e' && c != 'E' && c != '+' && c != '-' &&
            c != '_') {
            return std::nullopt;
        }
    }
    const auto digits = without_digit_separators(text, 10);
    // One sign is already gone, so another one here means a text like "+-5". Without this test
    // from_chars would accept the "-" and "--5" would come out as 5.
    if (!digits || digits->empty() || digits->front() == '+' || digits->front() == '-') return std::nullopt;
    double value = 0.0;
    const char* end = digits->data() + digits->size();
    const auto result = std::from_chars(digits->data(), end, value, std::chars_format::general);
    if (result.ec == std::errc::result_out_of_range) {
        // Python gives inf for overflow and 0.0 for underflow; from_chars refuses both.
        const bool tiny = digits->find("e-") != std::string::npos || digits->find("E-") != std::string::npos;
        // "1e400" ends here as infinity and "1e-400" as 0.0; the sign is put back at the end.
        value = tiny ? 0.0 : std::numeric_limits<double>::infinity();
    } else if (result.ec != std::errc() || result.ptr != end) {
        // A leftover means the text is no single number: "1.2.3" stops at the second point and is
        // refused.
        return std::nullopt;
    }
    // Negating the double keeps the sign of zero, so "-0" gives -0.0.
    return negative ? -value : value;
}

std::optional<std::int64_t> parse_integer_text(std::string_view text, int base) {
    text = trim(text);
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    // The prefix is optional, so "1F" and "0x1F" both give 31. In base 10 the "0" is read, the "x"
    // is left over and the text is refused.
    if (base == 16 && text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        text.remove_prefix(2);
        // Python allows one "_" right after the prefix. The separator check would refuse it as a
        // leading "_", so it is removed here; "0x__1" is still refused.
        if (!text.empty() && text.front() == '_') text.remove_prefix(1);
    }
    const auto digits = without_digit_separators(text, base);
    if (!digits || digits->empty()) return std::nullopt;
    // The magnitude is read unsigned so that 9223372036854775808, one more than the largest int64,
    // can still be held for the negative case. Reading into an unsigned type also makes from_chars
    // refuse a second "-".
    std::uint64_t magnitude = 0;
    const char* end = digits->data() + digits->size();
    const auto result = std::from_chars(digits->data(), end, magnitude, base);
    if (result.ec != std::errc() || result.ptr != end) return std::nullopt;
    constexpr auto max_positive = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    if (negative) {
        if (magnitude > max_positive + 1) return std::nullopt;
        // The smallest int64 has no positive counterpart, so it is returned directly instead of
        // being made by negation, which would overflow.
        return magnitude == max_positive + 1 ? std::numeric_limits<std::int64_t>::min()
                                             : -static_cast<std::int64_t>(magnitude);
    }
    if (magnitude > max_positive) return std::nullopt;
    return static_cast<std::int64_t>(magnitude);
}

std::string fixed_point_text(double value, int decimals) {
    // Handled before to_chars so that a NaN with its sign bit set still gives plain "nan".
    if (std::isnan(value)) return "nan";
    if (std::isinf(value)) return value > 0 ? "inf" : "-inf";
    // to_chars with a precision rounds the exact binary value correctly, as Python's
    // "%.Nf" % round(value, N) does.
    char buffer[400];
    // The largest double has 309 digits before the point. With sign and point that leaves room for
    // 89 decimals in the 400 characters, so `decimals` must not exceed that.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    return std::string(buffer, result.ptr);
}

}  // namespace pendant::teach
