/*
 * Turns a double into the text Python's repr gives, or into a JSON token for NaN and infinities.
 * std::to_chars supplies the shortest digits, which are separated from their exponent and laid out
 * again by Python's rules. The text gets no terminating null; the returned end pointer marks its
 * length.
 */
#include "python_float.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace pendant {
namespace {

char* copy_text(char* out, const char* text) {
    const std::size_t length = std::strlen(text);
    std::memcpy(out, text, length);
    return out + length;
}

}  // namespace

char* python_float_repr_to(char* out, double value) {
    if (std::isnan(value)) return copy_text(out, "NaN");
    if (std::isinf(value)) return copy_text(out, value > 0 ? "Infinity" : "-Infinity");

    // The shortest round-trip digits, in scientific form [-]d[.ddd]e±x.
    char sci[PYTHON_FLOAT_REPR_MAX];
    const auto result = std::to_chars(sci, sci + sizeof sci, value, std::chars_format::scientific);
    const char* p = sci;
    if (*p == '-') {
        *out++ = '-';
        ++p;
    }
    // A double's shortest form has at most 17 digits. 1234.5 arrives as 1.2345e+03 and leaves
    // digits 12345 with n = 5.
    char digits[24];
    int n = 0;
    for (; *p != 'e'; ++p) {
        if (*p != '.') digits[n++] = *p;
    }
    ++p;
    const bool negative_exponent = *p == '-';
    int exponent = 0;
    // Starts after the sign, because from_chars does not accept a plus.
    std::from_chars(p + 1, result.ptr, exponent);
    if (negative_exponent) exponent = -exponent;

    // Python's position of the decimal point: value = 0.d1d2... x 10^point.
    const int point = exponent + 1;
    // 0.0001 has point -3 and stays plain; 1e-05 (point -4) and 1e+16 (point 17) take the exponent
    // form.
    if (point > -4 && point <= 16) {
        if (point <= 0) {
            *out++ = '0';
            *out++ = '.';
            for (int i = 0; i < -point; ++i) *out++ = '0';
            std::memcpy(out, digits, static_cast<std::size_t>(n));
            return out + n;
        }
        // For 100000.0 the only digit is 1 and point is 6, so five zeros follow, then ".0".
        if (point >= n) {
            std::memcpy(out, digits, static_cast<std::size_t>(n));
            out += n;
            for (int i = n; i < point; ++i) *out++ = '0';
            *out++ = '.';
            *out++ = '0';
            return out;
        }
        std::memcpy(out, digits, static_cast<std::size_t>(point));
        out += point;
        *out++ = '.';
        std::memcpy(out, digits + point, static_cast<std::size_t>(n - point));
        return out + (n - point);
    }
    *out++ = digits[0];
    if (n > 1) {
        *out++ = '.';
        std::memcpy(out, digits + 1, static_cast<std::size_t>(n - 1));
        out += n - 1;
    }
    const int shown_exponent = point - 1;
    *out++ = 'e';
    *out++ = shown_exponent < 0 ? '-' : '+';
    const int magnitude = shown_exponent < 0 ? -shown_exponent : shown_exponent;
    // Python shows at least two exponent digits, as in 1e-05.
    if (magnitude < 10) *out++ = '0';
    return std::to_chars(out, out + 4, magnitude).ptr;
}

std::string python_float_repr(double value) {
    char buffer[PYTHON_FLOAT_REPR_MAX];
    return {buffer, python_float_repr_to(buffer, value)};
}

}  // namespace pendant
