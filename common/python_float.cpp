#include "python_float.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string_view>

namespace pendant {

std::string python_float_repr(double value) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";

    // The shortest round-trip digits, in scientific form d.ddde±x.
    char buf[64];
    const auto result = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
    const std::string_view sci(buf, static_cast<std::size_t>(result.ptr - buf));

    const bool negative = sci.front() == '-';
    const std::size_t e_pos = sci.find('e');
    const std::string_view mantissa = sci.substr(negative ? 1 : 0, e_pos - (negative ? 1 : 0));
    const int exponent = std::atoi(std::string(sci.substr(e_pos + 1)).c_str());

    std::string digits;
    for (char c : mantissa) {
        if (c != '.') digits.push_back(c);
    }
    // Python's position of the decimal point: value = 0.d1d2... x 10^point.
    const int point = exponent + 1;
    const int n = static_cast<int>(digits.size());

    std::string out = negative ? "-" : "";
    if (point > -4 && point <= 16) {
        if (point <= 0) {
            out += "0.";
            out.append(static_cast<std::size_t>(-point), '0');
            out += digits;
        } else if (point >= n) {
            out += digits;
            out.append(static_cast<std::size_t>(point - n), '0');
            out += ".0";
        } else {
            out += digits.substr(0, static_cast<std::size_t>(point));
            out += '.';
            out += digits.substr(static_cast<std::size_t>(point));
        }
        return out;
    }
    out += digits.front();
    if (n > 1) {
        out += '.';
        out += digits.substr(1);
    }
    const int shown_exponent = point - 1;
    out += shown_exponent < 0 ? "e-" : "e+";
    const int magnitude = std::abs(shown_exponent);
    if (magnitude < 10) out += '0';
    out += std::to_string(magnitude);
    return out;
}

}  // namespace pendant
